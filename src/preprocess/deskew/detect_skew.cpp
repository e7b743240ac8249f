/*
 * Finds the turn and the slope that would set a page upright. The first ImgDetectSkew obtains a
 * black-and-white image and passes it to the second, which chooses between the Asian engine and
 * the general detectors by language, script and deskew mode. For PDF pages, the functions at the
 * end judge the turn from the directions of the letters instead of from pixels.
 */
#include "preprocess/deskew/page_deskew.h"

#include <array>
#include "core/settings/keys/image.h"
#include "image/image.h"
#include "image/image_error.h"
#include "image/image_rows.h"
#include "image/image_settings.h"
#include "page/characters/page_languages.h"
#include "page/characters/page_scripts.h"
#include "page/images/page_image_settings.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "preprocess/derived_images.h"
#include "preprocess/driver/ports.h"
#include "preprocess/preprocess.h"
#include "preprocess/skew/skew_detection.h"

namespace velmora {

RECERR ImgDetectSkew(CPage& page, int* slope, IMG_ROTATE* rotation) {
  *slope = 0;
  *rotation = ROT_NO;
  if (page.isTextualPdf()) return REC_OK;
  CImage* image = nullptr;
  ImagePtr temporary;
  RETURN_IF_FAILED(GetBWImgForDetect(&page, &image, &temporary));
  // This must be noted before the move below, which empties `temporary`.
  const bool is_temporary = temporary != nullptr;
  if (is_temporary && !page.Attach(II_BW, std::move(temporary))) return LastError();

  const RECERR result = ImgDetectSkew(page, image, slope, rotation);
  // The borrowed image leaves the page after a failed detection too, which is why `result` is
  // returned only at the end.
  if (is_temporary) page.DropImage(II_BW);
  page.SetActSlope(*slope);
  return result;
}

INT_THRESHOLD img_deskew_Asian_Tsinghua("img_deskew_Asian_Tsinghua", 0);

namespace {

const PreprocessEnginePort& Engines() { return *preprocess_engine_port; }

// On an Asian page the turn may be known already: from the language detection, or from the shapes of its script.
// Shapes that show no Asian script at all keep the detectors from treating the page as Asian.
int SettleAsianTurn(CPage& page, IMG_ROTATE inherited, IMG_ROTATE& turn) {
  // Returns extra detector flags. A turn that the settings have already fixed is left alone.
  if (!sts_ImgRotationFastAsian || turn != ROT_AUTO || !Engines().IsAsianPageForPreprocess(page)) return 0;
  if (inherited != ROT_AUTO) {
    turn = inherited;
    return 0;
  }
  IMG_ROTATE shown = ROT_AUTO;
  if (!Engines().DetectPageAsianScript(page, &shown)) return kSkewIgnoreAsian;
  if (shown != ROT_AUTO) turn = shown;
  return 0;
}

}  // namespace

RECERR ImgDetectSkew(CPage& page, CImage* image, int* slope, IMG_ROTATE* rotation) {
  *slope = 0;
  *rotation = ROT_NO;
  if (!image || image->GetBitsPerPixel() != 1) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  IMG_DESKEW deskew = GetPageDeskewMode(page);
  IMG_ROTATE turn = ImgGetRotation(&page);
  IMG_ROTATE inherited = ROT_AUTO;
  RETURN_IF_FAILED(FillPageLanguage(page, LanguageLevel::kOrientation, false, &inherited));
  ApplyScriptPreprocSwitches(page, turn, deskew);
  // SettleAsianTurn may replace `turn`, so the branches below must read it only after this line.
  const int flags = kSkewSilent | SettleAsianTurn(page, inherited, turn);

  if (IsAsianOrArabicPage(page) && !(flags & kSkewIgnoreAsian)) {
    if (deskew == DSK_2D && (img_deskew_Asian_Tsinghua || IsArabicPage(page))) {
      *rotation = turn;
      // When the turn is known the engine gets null for it and measures only the slope;
      // `*rotation` then keeps `turn`.
      const RECERR result =
          Engines().AsianDetectSkewAndOrientation(*image, slope, turn == ROT_AUTO ? rotation : nullptr);
      ResetPageLanguageData(page);
      return result;
    }
    // Here the engine supplies only the turn, and any slope comes from the general steps below.
    if (turn == ROT_AUTO) RETURN_IF_FAILED(Engines().AsianDetectSkewAndOrientation(*image, nullptr, &turn));
  }

  if (deskew == DSK_2D) {
    POINT direction;
    if (!ImageSkewDetect(&page, image, turn, &direction, nullptr, flags)) return GetImgErrorCode();
    // The detector returns turn and skew as one direction, which is split into a quarter turn and
    // the remaining slope.
    turn = SlopeToRotation(direction).turn;
    *slope = static_cast<int>(SlopeToRotation(direction).dy);
  } else {
    if (deskew == DSK_SET) *slope = ImgGetSlope();
    // A slope fixed by the settings is passed on to the orientation detector. In modes other than
    // DSK_SET `*slope` stays 0, whatever the detector measures for itself.
    const int known = deskew == DSK_SET ? *slope : kMeasureSlope;
    if (turn == ROT_AUTO && !ImageOrientDetect(&page, image, known, &turn, flags)) return GetImgErrorCode();
  }
  *rotation = turn;
  ResetPageLanguageData(page);
  return REC_OK;
}

namespace {

IMG_ROTATE RotationOfLetters(const CLetterCont& letters, IMG_ROTATE page_rotation) {
  constexpr IMG_ROTATE kUndoing[] = {ROT_NO, ROT_LEFT, ROT_DOWN, ROT_RIGHT};
  std::array<int, 8> counts{};
  for (const LETTER& letter : letters) ++counts[DirectionCode(letter)];
  const int level = counts[0], in_columns = counts[1], upward = counts[2], downward = counts[3];
  const int upside_down = counts[POS_DIR_UPSIDE_DOWN >> POS_DIR_SHIFT];

  // A single letter set in columns keeps this at 0. Sideways text must outnumber level text and
  // have no letter running the opposite way.
  int quarters = 0;
  if (in_columns == 0 && upward > level && downward == 0) quarters = 3;
  if (in_columns == 0 && downward > level && upward == 0) quarters = 1;
  // More of the text stands on its head than in any other way: the page is shown upside down.
  if (in_columns == 0 && upside_down > level && upside_down > upward + downward) quarters = 2;
  // The page's own quarters are added and wrapped at four: upward text on an unturned page gives
  // index 3, ROT_RIGHT; on a page already turned by one quarter the sum is 4, so index 0, ROT_NO.
  return kUndoing[(page_rotation - ROT_NO + quarters) & 3];
}

}  // namespace

// On false `*rotation` is left unset.
bool GetPdfTextRotation(const CPage& page, IMG_ROTATE* rotation) {
  const CLetterCont* letters = page.GetPdfLetters();
  if (!letters || letters->Empty()) return false;
  *rotation = RotationOfLetters(*letters, page.GetRotation());
  return true;
}

bool IsPdfTextUpsideDown(const CPage& page) {
  PDFINFO* info = page.isPdfInfo() ? page.GetPdfInfo() : nullptr;
  CLetterCont* letters = nullptr;
  if (!info) return false;
  // The hidden text is asked for only when getting the visible text fails, not when that succeeds
  // without letters.
  if (GetTextFromPdfInfo(info, PDF_GTLAYER::kVisible, &letters, true) != REC_OK) {
    GetTextFromPdfInfo(info, PDF_GTLAYER::kHidden, &letters, true);
  }
  // ROT_NO leaves the page's own rotation out, so only the letters' directions count.
  return letters && !letters->Empty() && RotationOfLetters(*letters, ROT_NO) == ROT_DOWN;
}

}  // namespace velmora
