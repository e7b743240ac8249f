#include "imagefile/render/glyph_letters.h"

#include <cmath>

#include "page/letters/letter.h"

namespace velmora {
namespace {

// A glyph counts as upright or turned when the direction of its base line stays within this angle of an axis, in
// radians (0.3 degrees).
constexpr double kAxisTolerance = 0.005236;
// Below this size in points a font's word gaps are measured against a wider threshold.
constexpr double kSmallFontPoints = 30;
constexpr double kSmallFontGap = 265, kLargeFontGap = 160;
constexpr double kTextLayerGap = 100;
constexpr double kPointsPerInch = 72;
// What letters of recognised text from a PDF carry as their uncertainty.
constexpr uint8_t kPdfLetterUncertainty = 8;

double GlyphSize(const VORN_CHAR& glyph) { return std::sqrt(std::abs(glyph.a * glyph.d - glyph.c * glyph.b)); }

void MarkLineEnd(CLetterCont& letters) { letters.Last().layout |= POS_LINE_END; }

// How a glyph's text runs on the page.
enum class Run { kUpright, kUpward, kDownward };

// How far the base line's direction may stray across an axis: its share of the length of the glyph's axis along the
// line. The size of the em square does not serve: a font scaled wider or narrower, as the hidden words of a scanned
// page are to fit their boxes, would then keep or drop lines of one slant as their words happen to be scaled.
double AxisTolerance(const VORN_CHAR& glyph) { return std::hypot(glyph.a, glyph.b) * kAxisTolerance; }

Run RunOf(const VORN_CHAR& glyph) {
  const double tolerance = AxisTolerance(glyph);
  if (std::abs(glyph.b) <= tolerance) return Run::kUpright;
  return glyph.b < 0 ? Run::kUpward : Run::kDownward;
}

// A glyph's pen position and extent in the frame of its own text: along the line, and across it downward.
struct TextFrame {
  double along, across, extent;
};

TextFrame FrameOf(const VORN_CHAR& glyph, Run run) {
  switch (run) {
    case Run::kUpward: return {-glyph.originY, glyph.originX, glyph.bottom - glyph.top};
    case Run::kDownward: return {glyph.originY, -glyph.originX, glyph.bottom - glyph.top};
    case Run::kUpright: break;
  }
  return {glyph.originX, glyph.originY, glyph.right - glyph.left};
}

void MarkWordEnd(CLetterCont& letters) {
  for (int i = letters.Count() - 1; i >= 0; --i) {
    if (letters[i].code != u' ') {
      letters[i].layout |= POS_WORD_END;
      return;
    }
  }
}

}  // namespace

bool IsReadableGlyph(const VORN_CHAR& glyph) {
  const double tolerance = AxisTolerance(glyph);
  const bool upright = glyph.a > tolerance && std::abs(glyph.b) < tolerance;
  const bool turned = std::abs(glyph.b) > tolerance && std::abs(glyph.a) < tolerance;
  return upright || turned;
}

RECT GlyphBox(const VORN_CHAR& glyph) {
  const auto left = static_cast<int32_t>(std::floor(glyph.left));
  const auto top = static_cast<int32_t>(std::floor(glyph.top));
  return {left, top, left + static_cast<int32_t>(std::ceil(glyph.right - glyph.left)),
          top + static_cast<int32_t>(std::ceil(glyph.bottom - glyph.top))};
}

void MarkPdfWordEnds(CLetterCont& letters) {
  const int count = letters.Count();
  for (int i = 0; i < count; ++i) {
    LETTER& letter = letters[i];
    if (letter.code == u' ') continue;
    const bool space_follows = i + 1 < count && letters[i + 1].code == u' ';
    if (EndsWord(letter) || space_follows) letter.charInfo |= kInfoPdfWordEnd;
  }
}

void GlyphLetterBuilder::MarkEnds(const VORN_CHAR& glyph, CLetterCont& letters) const {
  if (letters.Empty()) return;
  const double previous = GlyphSize(last_), current = GlyphSize(glyph);
  const double size = std::max(previous, current);
  const Run run = RunOf(glyph);
  if (run != RunOf(last_)) {
    MarkWordEnd(letters);
    MarkLineEnd(letters);
    return;
  }
  const TextFrame now = FrameOf(glyph, run), before = FrameOf(last_, run);
  const double dy = now.across - before.across;
  const double gap = now.along - (before.along + before.extent);
  if (size == 0) {
    if (dy != 0) MarkLineEnd(letters);
    return;
  }
  const double reach = 10 * std::abs(current - previous) > 8 * size ? std::min(previous, current) : size;
  if (6 * std::abs(dy) >= 5 * size || (3 * std::abs(dy) >= reach && 2 * gap < -size)) MarkLineEnd(letters);
  if (1000 * gap > WordGapThreshold(size) * size) {
    MarkWordEnd(letters);
    if (gap > 10 * size) MarkLineEnd(letters);
  } else if (-gap > 2 * size) {
    MarkWordEnd(letters);
  } else if ((gap < 0 && -100 * gap < 4 * size) || (gap >= 0 && 100 * gap < 10 * size)) {
    letters.Last().layout &= ~POS_WORD_END;
  }
}

double GlyphLetterBuilder::WordGapThreshold(double size) const {
  if (gaps_ == WordGaps::kTextLayer) return kTextLayerGap;
  return size * kPointsPerInch / resolution_y_ < kSmallFontPoints ? kSmallFontGap : kLargeFontGap;
}

void GlyphLetterBuilder::Add(const VORN_CHAR& glyph, CLetterCont& letters, std::string_view font_face,
                             uint8_t uncertainty) {
  const RECT box = GlyphBox(glyph);
  const double size = GlyphSize(glyph);
  LETTER letter = MakeLetter(0);
  letter.left = static_cast<uint16_t>(std::clamp(box.left, 0, 0xFFFF));
  letter.top = static_cast<uint16_t>(std::clamp(box.top, 0, 0xFFFF));
  letter.width = static_cast<uint16_t>(std::clamp(box.right - box.left, 0, 0xFFFF));
  letter.height = static_cast<uint16_t>(std::clamp(box.bottom - box.top, 0, 0xFFFF));
  letter.fontSize = static_cast<float>(size * kPointsPerInch / resolution_y_);
  letter.textSize = static_cast<uint16_t>(size * kPointsPerInch / 100);
  // Turned text has its base line across the page.
  const Run run = RunOf(glyph);
  const double baseline = run == Run::kUpright ? glyph.originY : glyph.originX;
  letter.baseLine = static_cast<uint16_t>(std::clamp<long>(std::lround(baseline), 0, 0xFFFF));
  if (run == Run::kUpward) SetDirectionCode(letter, POS_DIR_UPWARD >> POS_DIR_SHIFT);
  if (run == Run::kDownward) SetDirectionCode(letter, POS_DIR_DOWNWARD >> POS_DIR_SHIFT);
  letter.uncertainty = uncertainty ? uncertainty : kPdfLetterUncertainty;
  if (!font_face.empty()) letters.AddFontFace(letter, font_face);

  const int count = glyph.count & kVornUnitCountMask;
  const bool alternative = (glyph.count & kVornAlternativeFollows) != 0;
  const char16_t first = count > 0 ? glyph.units[0] : 0;
  const char16_t choice = alternative && count < kVornMaxUnits ? glyph.units[count] : first;
  letters.insertAltern(CLetterCont::Alternatives::kChoices, letter, 0, std::u16string_view(&choice, 1));
  if (count == 0) {
    letters.AddLetter(letter);
    return;
  }
  for (int i = 0; i < count; ++i) {
    letter.code = glyph.units[i];
    letters.AddLetter(letter);
    letter.choiceOffset = 0;
    letter.cntChoices = 0;
  }
}

}  // namespace velmora
