// How much of a PDF page's text is in its text layer, and how much is drawn as shapes.
#include <algorithm>
#include <tuple>

#include "geometry/rect.h"
#include "page/page_tunables.h"
#include "page/pdf/page_content.h"
#include "page/pdf/pdf_settings.h"

namespace velmora {
namespace {

constexpr size_t kFewestShapesInBand = 4;
constexpr size_t kMostShapesInBand = 127;
constexpr int kFewestClosePairs = 3;
constexpr int kBandsOfDrawnText = 3;
constexpr size_t kMostMarginLetters = 200;  // of one direction
constexpr size_t kFewestLettersOnBitmap = 100;
constexpr int kLineMargin = 5;  // pixels
constexpr int kLinesOfBodyText = 5;
constexpr int kUpright = 0, kUpsideDown = POS_DIR_UPSIDE_DOWN >> POS_DIR_SHIFT;
constexpr std::array<int, 4> kDirections = {kUpright, POS_DIR_UPWARD >> POS_DIR_SHIFT,
                                            POS_DIR_DOWNWARD >> POS_DIR_SHIFT, kUpsideDown};

// The runs of rows that some shape covers, as the tops and bottoms of rectangles.
std::vector<RECT> BandsOf(std::span<const RECT> shapes) {
  std::vector<RECT> sorted(shapes.begin(), shapes.end());
  std::erase_if(sorted, [](const RECT& shape) { return IsEmpty(shape); });
  std::ranges::sort(sorted, {}, &RECT::top);
  std::vector<RECT> bands;
  for (const RECT& shape : sorted) {
    if (bands.empty() || shape.top > bands.back().bottom) bands.push_back(shape);
    bands.back() = BoundingBox(bands.back(), shape);
  }
  return bands;
}

bool MostlyOverlap(const RECT& a, const RECT& b) {
  return 2 * OverlapWidth(a, b) > std::min(Width(a), Width(b)) &&
         2 * OverlapHeight(a, b) > std::min(Height(a), Height(b));
}

// Joins the strokes of each glyph. False when so few shapes remain that they were rather a drawing.
bool MergeStrokes(std::vector<RECT>& shapes) {
  const size_t at_first = shapes.size();
  for (size_t k = at_first - 1; k > 0; --k) {
    const auto stroke = shapes.begin() + k;
    const auto host = std::find_if(shapes.begin(), stroke, [&](const RECT& r) { return MostlyOverlap(r, *stroke); });
    if (host == stroke) continue;
    *host = BoundingBox(*host, *stroke);
    shapes.erase(stroke);
    if (shapes.size() < kFewestShapesInBand || at_first > 2 * shapes.size()) return false;
  }
  return true;
}

// The gap runs from the right edge of the shape whose centre lies further left to the left edge of the other; of a
// shape within another's columns, that is a negative gap even when the inner one has no width.
bool AreClose(const RECT& a, const RECT& b) {
  if (VerticalMatch(a, b)) return true;
  const int a_centre = a.left + a.right, b_centre = b.left + b.right;
  if (a_centre == b_centre) return false;
  const auto& [left, right] = a_centre < b_centre ? std::tie(a, b) : std::tie(b, a);
  return 2 * (right.left - left.right) < std::min(Width(a), Width(b));
}

bool LooksLikeText(const RECT& band, std::span<const RECT> shapes) {
  std::vector<RECT> members;
  std::ranges::copy_if(shapes, std::back_inserter(members),
                       [&](const RECT& shape) { return shape.top >= band.top && shape.bottom <= band.bottom; });
  if (members.size() < kFewestShapesInBand || members.size() > kMostShapesInBand || !MergeStrokes(members)) {
    return false;
  }
  int64_t heights = 0;
  int close_pairs = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    heights += Height(members[i]);
    for (size_t j = 0; j < i; ++j) close_pairs += AreClose(members[i], members[j]);
  }
  return 2 * heights > Height(band) * std::ssize(members) && close_pairs >= kFewestClosePairs;
}

bool IsDrawnText(const PDFINFO& info, int bands) {
  return bands >= kBandsOfDrawnText && std::ssize(info.filled_shapes) > pdfinfo_numberof_filled_shapes_max_to_text;
}

bool IsVisible(const LETTER& letter) {
  const char16_t code = letter.code;
  const bool blank = code == u'\u00A0' || (code >= u'\u2000' && code <= u'\u200D') || code == u'\u2060' ||
                     code == u'\u3000' || code == u'\uFEFF';
  return code > u' ' && !blank;
}

bool LiesOn(const RECT& box, const LETTER& letter) {
  const bool is_mark = !IsVisible(letter) && letter.width == 0 && letter.height == 0;
  return is_mark ? Contains(box, POINT{letter.left, letter.top}) : IsOverlapRects(box, Box(letter));
}

// The letters of one direction.
struct Tally {
  size_t on_bitmap = 0, beside_bitmap = 0;
  // The boxes of the visible ones, turned a quarter where their lines run up or down the page.
  std::vector<RECT> boxes, boxes_beside_bitmap;
};

Tally TallyOf(const CLetterCont& letters, int direction, const RECT& bitmap) {
  Tally tally;
  for (const LETTER& letter : letters) {
    if (DirectionCode(letter) != direction) continue;
    const bool on_bitmap = LiesOn(bitmap, letter);
    ++(on_bitmap ? tally.on_bitmap : tally.beside_bitmap);
    if (!IsVisible(letter)) continue;
    const bool across = direction == kUpright || direction == kUpsideDown;
    tally.boxes.push_back(across ? Box(letter) : Transposed(Box(letter)));
    if (!on_bitmap) tally.boxes_beside_bitmap.push_back(tally.boxes.back());
  }
  return tally;
}

// Boxes whose widened rows overlap, directly or through others, form a line.
int CountTextLines(const Tally& tally) {
  std::vector<RECT> boxes = tally.on_bitmap < kFewestLettersOnBitmap ? tally.boxes : tally.boxes_beside_bitmap;
  std::ranges::sort(boxes, {}, &RECT::top);
  std::vector<RECT> lines;
  for (const RECT& box : boxes) {
    const int widened_top = box.top > kLineMargin ? box.top - kLineMargin : box.top;
    if (lines.empty() || widened_top >= lines.back().bottom + kLineMargin) lines.push_back(box);
    lines.back() = BoundingBox(lines.back(), box);
  }
  return static_cast<int>(std::ranges::count_if(lines, [&](const RECT& line) {
    return std::ranges::count_if(tally.boxes, [&](const RECT& box) { return IsOverlapRects(line, box); }) >= 2;
  }));
}

}  // namespace

int CountShapeTextBands(std::span<const RECT> shapes) {
  return static_cast<int>(
      std::ranges::count_if(BandsOf(shapes), [&](const RECT& band) { return LooksLikeText(band, shapes); }));
}

bool PdfInfoOnlyHeaderFooterTxt(const PDFINFO& info, const CLetterCont& letters, bool exclude_bitmap) {
  const int bands = CountShapeTextBands(info.filled_shapes);
  if (IsDrawnText(info, bands)) return true;

  const RECT bitmap = exclude_bitmap && info.bitmaps.size() == 1 ? info.bitmaps.front().Box() : RECT{};
  std::vector<Tally> tallies;
  for (const int direction : kDirections) {
    if (tallies.emplace_back(TallyOf(letters, direction, bitmap)).beside_bitmap > kMostMarginLetters) return false;
  }
  if (bands > 0 && std::ssize(info.filled_shapes) > pdfinfo_numberof_filled_shapes_min_to_text) return true;
  return std::ranges::all_of(tallies, [](const Tally& tally) { return CountTextLines(tally) < kLinesOfBodyText; });
}

bool PdfInfoIsTextual(const PDFINFO& info) {
  return IsDrawnText(info, CountShapeTextBands(info.filled_shapes)) ||
         std::ranges::any_of(kDirections, [&](int direction) {
           return TallyOf(info.Layer(PDF_GTLAYER::kVisible), direction, {}).beside_bitmap > kMostMarginLetters;
         });
}

}  // namespace velmora
