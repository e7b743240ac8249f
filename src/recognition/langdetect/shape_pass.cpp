/*
 * Finds a page's script, language and rotation from the shapes of its glyphs, working on a
 * separate detection page. MakeShapeDetectPage builds that page from the source bitmap and locates
 * zones on it. DetectScriptByShape first settles the cases that need no glyphs, for a textual PDF
 * from stats that must already be collected, and otherwise runs the shape detector up to three
 * times. Before each repeat the detection page's bitmap is filtered, and the answer of the latest
 * pass replaces the earlier one.
 */
#include "recognition/langdetect/shape_pass.h"

#include <velmora/errors.h>
#include <velmora/zoning.h>

#include <array>

#include "core/settings/keys/language.h"
#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "imagefile/saving.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/median.h"
#include "imaging/filters/table3x3.h"
#include "imaging/script/shape_pass.h"
#include "page/characters/page_languages.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "recognition/dumps.h"
#include "recognition/langdetect/chinese_variant.h"
#include "recognition/langdetect/language_detection.h"
#include "recognition/langdetect/pdf_text_scripts.h"
#include "recognition/langdetect/shape_dump.h"
#include "recognition/zoning/zone_locate.h"
#include "support/error.h"

namespace velmora {
namespace {

DumpSwitch langdetect_saveimg("_langdetect_saveimg");

constexpr unsigned kFlowOnly = LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO;
// Runs longer than this, measured per side of a glyph outline, mean the strokes are broken into specks.
constexpr double kMostRunsPerSegment = 3.0;

// Removes single-pixel noise and fills single-pixel gaps before the glyphs are traced.
constexpr Table3x3 MakeCleaningTable() {
  Table3x3 table{};
  // The index holds one bit for each pixel of the window, 0x10 being the centre.
  for (unsigned i = 0; i < table.size(); ++i) {
    // A set centre with no neighbour at its sides and exactly one at a corner is cleared. For
    // 0x11, the mask 0xBA leaves 0x10 and the corner mask 0x145 leaves a single bit.
    const bool lone_on_a_line = (i & 0xBA) == 0x10 && std::popcount(i & 0x145u) == 1;
    // The centre hangs on one side neighbour and a corner next to it: 0x16 is the centre with bits
    // 1 and 2.
    const bool spur = i == 0x16 || i == 0x34 || i == 0x58 || i == 0x190;
    // The first four tests find a clear centre with three sides and the two corners between them
    // set and the fourth side clear, once for each direction. The last, 0x1EF, is a clear centre
    // with all eight neighbours set.
    const bool hole =
        (i & 0x1FA) == 0x1E8 || (i & 0xFB) == 0xCB || (i & 0x1BE) == 0x1A6 || (i & 0xBF) == 0x2F || i == 0x1EF;
    if (lone_on_a_line || spur) {
      table[i] = 0;
    } else {
      table[i] = hole || (i & Window3x3::kCentre) ? 255 : 0;
    }
  }
  return table;
}
constexpr Table3x3 kCleaningTable = MakeCleaningTable();

// Thickens strokes by a pixel: to the left and right, or up and down.
constexpr Table3x3 MakeStrokeTable(unsigned neighbours) {
  Table3x3 table{};
  for (unsigned i = 0; i < table.size(); ++i) table[i] = (i & neighbours) != 0;
  return table;
}
constexpr Table3x3 kWidenStrokes = MakeStrokeTable(Window3x3::kLeft | Window3x3::kCentre | Window3x3::kRight);
constexpr Table3x3 kHeightenStrokes = MakeStrokeTable(Window3x3::kTop | Window3x3::kCentre | Window3x3::kBottom);

// The current image is used only for a script-only request on a bilevel image whose enhancement
// rate is not 1. `may_invert` is true exactly then, and tells the caller that it has to apply a
// recorded inversion itself.
CImage* SourceImage(CPage& page, int level, bool* may_invert) {
  CImage* current = page.GetImage(II_CURRENT);
  *may_invert = page.GetEnhRatePre2Ocr() != 1.0F && level == 1 && current && current->GetBitsPerPixel() == 1;
  return *may_invert ? current : page.CreateImage(II_BW);
}

// Tells whether locating may start from the zones now on the detection page. OCR zones win over
// user zones, and a page with neither is located from nothing. False may leave some zones already
// copied; the caller deletes them.
bool LocateAfterZoneCopy(CPage& page, CPage& detection) {
  if (page.OCRZoneCount() > 0) {
    for (int i = 0; i < page.OCRZoneCount(); ++i) {
      if (!detection.InsertUserZone(i, *page.OCRZone(i))) return false;
    }
    sts_DecompPageDesc = kFlowOnly;
    return true;
  }
  if (PageUsesFormZones(page)) return false;
  if (page.UserZoneCount() > 0) return detection.CopyUserZones(&page, false);
  return true;
}

RECERR LocateDetectionZones(CPage& page, CPage& detection) {
  sts_OcrMgrDetectSingleLanguage = false;
  // The selection is saved because locating runs with English alone. It is put back before
  // returning, whether or not locating succeeded; the other settings written here keep their new
  // values.
  const std::array<int, LANG_SIZE> selection = LanguagesOfSettings();
  const bool locate = LocateAfterZoneCopy(page, detection);
  std::array<int, LANG_SIZE> english{};
  english[LANG_ENG] = 1;
  sts_Languages = std::span<const int>(english);
  sts_DecompMethod = DCM_FAST;
  RECERR result = REC_OK;
  if (locate) {
    const SavedError saved;
    result = ZoneLocate(detection);
  }
  // The second attempt starts without any zones and with the page description reset, so neither
  // the copied zones nor kFlowOnly affect it. Its result is the one returned.
  if (!locate || Failed(result)) {
    while (detection.UserZoneCount() > 0) detection.DeleteUserZone(detection.UserZoneCount() - 1);
    sts_DecompPageDesc = 0;
    result = ZoneLocate(detection);
  }
  sts_Languages = std::span<const int>(selection);
  return result;
}

std::vector<ShapeZone> ZonesOf(const CPage& page) {
  // User zones take precedence and the two lists are never mixed. Graphic zones are passed on with
  // a mark instead of being dropped.
  const bool user = page.UserZoneCount() > 0;
  const int count = user ? page.UserZoneCount() : page.OCRZoneCount();
  std::vector<ShapeZone> zones;
  for (int i = 0; i < count; ++i) {
    const CZone* zone = user ? page.UserZone(i) : page.OCRZone(i);
    const std::span<const RECT> rects = zone->Rects();
    zones.push_back({{rects.begin(), rects.end()}, zone->type == ZT_GRAPHIC});
  }
  return zones;
}

// With both forms enabled `language` is left alone and a vote has to decide. Otherwise the enabled
// form is taken, and Simplified when neither is.
bool OnlyOneChinese(const LANG_ENA candidates, int* language) {
  if (candidates[LANG_CHS] && candidates[LANG_CHT]) return false;
  *language = candidates[LANG_CHT] ? LANG_CHT : LANG_CHS;
  return true;
}

// A pass, and for a Chinese answer the choice between the two written forms.
void RunPass(ShapeDetector& detector, CPage& detection, const LANG_ENA candidates, bool decision_flag,
             ShapePassResult& pass, int* language, int* second_language) {
  const CImage* image = detection.CreateImage(II_BW);
  if (!image) {
    pass.language = LANG_NO;
    pass.direction = 0;
    return;
  }
  if (const std::string name = langdetect_saveimg.FileFor(detection); !name.empty()) {
    SaveImageFile(name, FF_TIFG4, image);
    OCRZoneSaveZones(detection, (name + ".zon").c_str());
  }
  const std::vector<ShapeZone> zones = ZonesOf(detection);
  detector.AnalyzePageShapes(*image, zones, decision_flag, pass);
  SaveShapeDump(detection, detection, *image, detector.ChineseLines());

  *language = pass.language;
  *second_language = LANG_NO;
  if (pass.language != LANG_CHS || OnlyOneChinese(candidates, language)) return;
  // The vote needs both a known direction and the lines the detector found Chinese. If either is
  // missing, or the vote ends with LANG_NO, the answer is Simplified with Traditional as the
  // second language.
  if (pass.direction != 0 && !detector.ChineseLines().empty()) {
    *language = VoteChineseVariant(detection, *image, detector.ChineseLines(), pass.direction);
  } else {
    *language = LANG_NO;
  }
  if (*language == LANG_NO) {
    *language = LANG_CHS;
    *second_language = LANG_CHT;
  }
}

}  // namespace

// `out` is left untouched if there is no source image, but later failures leave a partly built
// page in it, so the result code has to be checked before the page is used.
RECERR MakeShapeDetectPage(CPage& page, int level, DetectImage image, std::unique_ptr<CPage>& out) {
  bool may_invert = false;
  const CImage* source = SourceImage(page, level, &may_invert);
  if (!source) return SetError(IMG_LOCKED_ERR);
  out = std::make_unique<CPage>();
  ImagePtr copy;
  if (image == DetectImage::kCleanCopy) {
    copy = source->Copy();
  } else {
    copy = std::make_unique<CImage>();
    if (!copy->MapImg(source, nullptr)) copy.reset();
  }
  if (!copy) return SetError(IMG_LOCKED_ERR);
  if (may_invert && page.GetPreprocFlags(Preproc::kAutoInversionMask) == Preproc::kAutoInversionApplied) {
    copy->InvertRect(nullptr);
  }
  // Taken before the move, which empties `copy`. The one image is then attached both as the
  // current and as the black-and-white image, so a filter on one changes the other.
  CImage* shown = copy.get();
  if (!out->Attach(II_CURRENT, std::move(copy)) || !out->Attach(II_BW, shown)) return SetError(IMG_LOCKED_ERR);
  if (const char* path = page.GetPathName()) out->SetPathName(path, page.GetPage());
  out->ChrStrucInit();
  // Done before locating, so that the zones are found on the cleaned bitmap.
  if (image == DetectImage::kCleanCopy) ImgCustomFilt9(out->GetImage(II_BW), kCleaningTable.data());
  return LocateDetectionZones(page, *out);
}

// On the early returns the direction stays ROT_AUTO and the published info_rotation values are not
// touched.
RECERR DetectScriptByShape(CPage& page, int* language, int* second_language, IMG_ROTATE* direction,
                           CPage* detection_page, const LANG_ENA candidates, int script_mask, bool decision_flag,
                           const PdfTextScriptStats& stats) {
  *language = *second_language = LANG_NO;
  *direction = ROT_AUTO;
  constexpr int kOtherThanLatin = SCRIPT_GREEK | SCRIPT_CYRILLIC | SCRIPT_ASIAN | SCRIPT_RIGHT_TO_LEFT;
  if (!(script_mask & kOtherThanLatin)) {
    *language = script_mask & SCRIPT_LATIN ? LANG_ENG : LANG_NO;
    return REC_OK;
  }
  if (page.isTextualPdf()) return DetectPdfTextLanguage(language, stats, candidates, script_mask);
  // Holds only when the mask is exactly one of these scripts. Greek together with Latin goes on to
  // the shapes.
  if (script_mask == SCRIPT_GREEK || script_mask == SCRIPT_CYRILLIC) {
    *language = script_mask == SCRIPT_GREEK ? LANG_GRE : LANG_RUS;
    return REC_OK;
  }
  // Without a detection page the call succeeds with LANG_NO, so callers cannot take REC_OK for a
  // found language.
  if (!detection_page) return REC_OK;

  ShapeDetector detector(candidates, script_mask);
  ShapePassResult pass;
  RunPass(detector, *detection_page, candidates, decision_flag, pass, language, second_language);
  CImage* image = detection_page->GetImage(II_BW);
  // If the filter fails, the answer of the first pass stands.
  if (pass.stroke_mode != StrokeMode::kNone && image) {
    const Table3x3& table = pass.stroke_mode == StrokeMode::kWiden ? kWidenStrokes : kHeightenStrokes;
    if (ImgCustomFilt9(image, table.data()) == REC_OK) {
      RunPass(detector, *detection_page, candidates, decision_flag, pass, language, second_language);
    }
  }
  // Looks at the latest pass, so after thickening it is the thickened bitmap that is judged and
  // smoothed. The limit itself does not trigger it: 3.0 runs per segment pass, 3.1 do not.
  if ((pass.noisy || pass.runs_per_segment > kMostRunsPerSegment) && image && Median(image) == REC_OK) {
    RunPass(detector, *detection_page, candidates, decision_flag, pass, language, second_language);
  }

  info_rotation_detected_lang = *language;
  info_rotation_detected_lang2 = *second_language;
  // The pass tells the side the text leans to; the caller wants the rotation that corrects it.
  int turn = pass.direction;
  // Only the two sideways turns change places; any other value is its own correction or no turn at
  // all and goes through unchanged.
  if (turn == ROT_RIGHT) {
    turn = ROT_LEFT;
  } else if (turn == ROT_LEFT) {
    turn = ROT_RIGHT;
  }
  *direction = static_cast<IMG_ROTATE>(turn);
  info_rotation_detected_dir = turn;
  return REC_OK;
}

}  // namespace velmora
