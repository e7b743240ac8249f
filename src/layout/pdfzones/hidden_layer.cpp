// Text that a PDF draws where nothing shows (white on white, or over no ink at all) belongs to the hidden layer: it is
// moved there run by run, and both layers keep their lines.
#include <velmora/letters.h>

#include "core/settings/keys/recognition.h"
#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "imaging/binarize/histograms.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "layout/pdfzones/pdf_records.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "page/pdf/pdf_settings.h"

namespace velmora {
namespace {

// The colour that a PDF module gives letters drawn in no colour that shows.
constexpr COLORREF kInvisibleColour = 0x02000000;
// Ink of less than a sixth of an area across and along it is no letter.
constexpr int kInkShare = 6;
constexpr int kThinArea = 2;  // pixels: thinner areas are measured one pixel wider on both sides
constexpr int kWhiteBin8 = 255, kWhiteBin1 = 0, kBlackBin1 = 1;

RECT Widened(const RECT& rect, SIZE image) {
  RECT wide = rect;
  if (rect.left + kThinArea >= rect.right) {
    if (wide.left > 0) --wide.left;
    if (wide.right < image.cx) ++wide.right;
  } else if (rect.top + kThinArea >= rect.bottom) {
    if (wide.top > 0) --wide.top;
    if (wide.bottom < image.cy) ++wide.bottom;
  }
  return wide;
}

// The form fields whose values stand in the text layer, as ranges of its letters; none when the loader put them
// elsewhere.
std::span<PDACROFORMFIELD> FieldsWithValuesInText(PDFINFO* info) {
  unsigned flags = 0;
  if (Failed(GetLoadFlagsFromPdfInfo(info, &flags)) || !(flags & PDFINFO::kFieldValuesInText)) return {};
  PDACROFORMFIELD* fields = nullptr;
  unsigned count = 0;
  if (Failed(GetAcroFormFieldsFromPdfInfo(info, &fields, &count)) || !fields) return {};
  return {fields, count};
}

class WhiteTextMover {
 public:
  WhiteTextMover(CPage& page, CLetterCont& text, CLetterCont& hidden, const CImage& bw, const CImage& background,
                 std::span<PDACROFORMFIELD> fields)
      : page_(page), text_(text), hidden_(hidden), bw_(bw), background_(background), fields_(fields), lines_(page) {}

  void Run() {
    int start = 0;
    bool line_end_pending = true;
    for (int i = 0; i < text_.Count();) {
      const LETTER& letter = text_[i];
      if (!HasArea(letter)) {
        ++i;
        continue;
      }
      if (IsVisible(letter) || StaysOnRule(i)) {
        if (EndsLine(letter)) line_end_pending = true;
        ++i;
        continue;
      }
      if (start < i && AllWithoutArea(start, i)) {
        hidden_.CopyItem(text_, start, i - start);
        Remove(start, i);
      } else {
        start = i;
      }
      if (line_end_pending) hidden_.AddLineEnd();
      hidden_.CopyItem(text_, start, 1);
      if (start > 0) HandOverEnds(text_[start - 1], text_[start]);
      Remove(start, start + 1);
      line_end_pending = false;
      i = start;
    }
  }

 private:
  static bool HasArea(const LETTER& letter) { return letter.width != 0 && letter.height != 0; }

  // Takes the letters [first, end) out of the text layer; the fields keep pointing at the letters that stay.
  void Remove(int first, int end) {
    const auto kept_place = [&](uint32_t place) {
      return place - std::min(place, static_cast<uint32_t>(end)) + static_cast<uint32_t>(first);
    };
    for (PDACROFORMFIELD& field : fields_) {
      if (static_cast<uint32_t>(first) <= field.letterStart) field.letterStart = kept_place(field.letterStart);
      if (static_cast<uint32_t>(first) < field.letterEnd) field.letterEnd = kept_place(field.letterEnd);
    }
    text_.DeleteLetters(first, end - first);
  }

  bool AllWithoutArea(int first, int end) const {
    for (int k = first; k < end; ++k) {
      if (HasArea(text_[k])) return false;
    }
    return true;
  }

  RECT OnImage(const LETTER& letter) const {
    RECT box = Box(letter);
    if (page_.NeedTransfrom(II_ORIGINAL, II_CURRENT)) {
      RECT mapped{};
      if (!Failed(page_.TransOr2Pre(box, mapped))) box = mapped;
    }
    return box;
  }

  // Whether no ink of the page lies under a box.
  bool IsBlank(const RECT& box) const {
    const RECT area = ClippedTo(box, RectOfSize(bw_.GetSize()));
    if (IsEmpty(area)) return true;
    RECT ink{area.right, area.bottom, area.left, area.top};
    ImageSegmentation(&bw_, &area, [&](const ImageObject& object) {
      ink = BoundingBox(ink, object.box);
      return true;
    });
    if (kInkShare * Height(ink) >= Height(area) && kInkShare * Width(ink) >= Width(area)) return false;
    const RECT measured = Widened(area, bw_.GetSize());
    uint32_t bins[256] = {};
    return ImageHistogram(&bw_, &measured, bins) && bins[kBlackBin1] == 0;
  }

  bool IsVisible(const LETTER& letter) const {
    const RECT box = OnImage(letter);
    if (IsBlank(box)) return false;
    const COLORREF colour = text_.GetColour(letter.fgColour);
    if (letter.fgColour == 0 || colour == LETTER_NO_COLOUR) return true;
    if (colour == kInvisibleColour) return false;
    const RECT area = ClippedTo(box, RectOfSize(background_.GetSize()));
    if (IsEmpty(area)) return true;
    uint32_t bins[256] = {};
    const int white = background_.GetBitsPerPixel() == 1 ? kWhiteBin1 : kWhiteBin8;
    return !(ImageHistogram(&background_, &area, bins) && bins[white] == Area(area));
  }

  // A single letter inside a word that lies wholly on a rule is the rule's, drawn as text: it stays.
  bool StaysOnRule(int i) const {
    if (i < 1 || lines_.Horizontal().empty() || i + 1 >= text_.Count()) return false;
    const LETTER& letter = text_[i];
    const LETTER& before = text_[i - 1];
    const LETTER& after = text_[i + 1];
    constexpr unsigned kEnds = POS_LINE_END | POS_WORD_END;
    if (HasLayout(letter, kEnds) || HasLayout(before, kEnds) || !HasArea(after) || !IsVisible(after)) return false;
    for (const RLINE* line : lines_.Horizontal()) {
      const int half = (line->width + 1) / 2;
      if (line->y1 - half <= letter.top && line->y1 + half >= Bottom(letter) && line->x1 <= letter.left &&
          line->x2 >= Right(letter)) {
        return true;
      }
    }
    return false;
  }

  // The letter before a moved one ends the word, and the line, that the moved one ended.
  static void HandOverEnds(LETTER& before, const LETTER& moved) {
    constexpr unsigned kEnds = POS_LINE_END | POS_WORD_END;
    if (!HasLayout(before, kEnds) && !EndsLine(moved)) {
      SetLayout(before, POS_WORD_END);
      SetStyle(before, STY_UPRIGHT, false);
    }
    SetLayout(before, moved.layout & kEnds);
  }

  CPage& page_;
  CLetterCont& text_;
  CLetterCont& hidden_;
  const CImage& bw_;
  const CImage& background_;
  std::span<PDACROFORMFIELD> fields_;
  const PdfRuleLines lines_;
};

}  // namespace

RECERR Send_Whites_2_Pdf_hiddenlayer(CPage& page) {
  PDFINFO* info = page.GetPdfInfo();
  if (!info) return REC_OK;
  CLetterCont* text = nullptr;
  if (const RECERR code = GetTextFromPdfInfo(info, PDF_GTLAYER::kVisible, &text, true)) {
    const bool take_hidden =
        sts_PdfProcMode.As<PdfProcessingMode>() == PdfProcessingMode::kTextOnlyExt || sts_OcrMgrPDFGetHiddenText;
    if (!(code == NO_TXT_WARN && take_hidden)) return code;
  }
  CLetterCont* hidden = nullptr;
  GetTextFromPdfInfo(info, PDF_GTLAYER::kHidden, &hidden, true);
  const CImage* background = page.GetImage(II_BGLAYER);
  const CImage* bw = background ? page.CreateImage(II_BW) : nullptr;
  if (!text || !hidden || !background || !bw || !background->HasPixels() || !bw->HasPixels() || text->Empty()) {
    return REC_OK;
  }
  WhiteTextMover(page, *text, *hidden, *bw, *background, FieldsWithValuesInText(info)).Run();
  return REC_OK;
}

}  // namespace velmora
