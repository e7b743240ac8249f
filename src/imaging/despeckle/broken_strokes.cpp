#include "imaging/despeckle/broken_strokes.h"

#include <algorithm>
#include <vector>

#include "image/combine/bitmap_logic.h"
#include "image/components/segmentation.h"
#include "image/image_rows.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/morphology.h"

namespace velmora {
namespace {

// The thin strokes of light print come out of a bilevel scan as rows of specks a pixel apart. Each speck is alone in
// the windows of the speck filters, which take it with the pepper; but a closing of one pixel joins the specks of a
// character again into a shape as high as a letter, which a speck of pepper, a cloud of them or the specks of a broken
// rule never make. Of such a shape the filters take a good part and leave the strokes of two pixels; of a whole letter
// they take only a pixel here and there at its edges, and of a cloud of pepper everything. The dots of a light tint
// behind a box of text join into one shape with its letters and its frame, of which the filters take the dots and
// leave the letters in about those parts: but the box is wider than any letter, and given back whole, its dots stayed
// among the words to be read as junk.
constexpr int kLetterHeightsPerInch = 36;  // the smallest letter read is an inch by this high
constexpr int kLargestLetterInInches = 1;  // letters as high or as wide as this have no strokes that thin
constexpr int kLostPart = 4;               // the filters took at least one in this many of its pixels
constexpr int kKeptPart = 5;               // and left at least one in this many
// A gray rule that a bilevel print dithered into dots a pixel apart is joined by the same closing into a band a few
// pixels thick that runs the whole length or height of the shape, and the dots of a table's rules meeting at a
// crossing into bands along its rows and columns: a shape all of whose pixels lie in such bands is a piece of rule.
constexpr int kRuleThicknessPerInch = 64;  // a dithered rule is at most an inch by this thick
constexpr int kRuleGapPart = 8;            // a band runs the shape's length but for one part in this many

// The lines of a box, seen along rows or along columns, that lie in a band of `thickness` lines in which nearly
// every point along has a black pixel: `black(line, along)` tells whether one is.
template <typename IsBlack>
std::vector<bool> BandLines(int lines, int length, int thickness, IsBlack black) {
  std::vector<bool> in_band(static_cast<size_t>(lines));
  for (int first = 0; first < lines; ++first) {
    const int end = std::min(first + thickness, lines);
    int reached = 0;
    for (int along = 0; along < length; ++along) {
      for (int line = first; line < end; ++line) {
        if (black(line, along)) {
          ++reached;
          break;
        }
      }
    }
    if (reached * kRuleGapPart < length * (kRuleGapPart - 1)) continue;
    for (int line = first; line < end; ++line) in_band[static_cast<size_t>(line)] = true;
  }
  return in_band;
}

int Runs(const std::vector<bool>& marked) {
  int runs = 0;
  for (size_t i = 0; i < marked.size(); ++i) runs += marked[i] && (i == 0 || !marked[i - 1]);
  return runs;
}

// Whether the shape in `box` of `joined` is one band along a row, one along a column, or one of each where they
// meet, with no pixel outside them: the strokes of a character that span their box make more bands, or leave pixels
// outside them.
bool IsRulePiece(const CImage& joined, const RECT& box, int thickness) {
  const int height = Height(box), width = Width(box);
  const auto black = [&](int x, int y) { return IsBitSet(joined.Row(box.top + y), box.left + x); };
  const std::vector<bool> rows = BandLines(height, width, thickness, [&](int y, int x) { return black(x, y); });
  const std::vector<bool> columns = BandLines(width, height, thickness, black);
  if (Runs(rows) > 1 || Runs(columns) > 1) return false;
  for (int y = 0; y < height; ++y) {
    if (rows[static_cast<size_t>(y)]) continue;
    for (int x = 0; x < width; ++x) {
      if (!columns[static_cast<size_t>(x)] && black(x, y)) return false;
    }
  }
  return true;
}

void RestoreInBox(const CImage& removed, CImage& filtered, const RECT& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    const uint8_t* lost = removed.Row(y);
    uint8_t* row = filtered.Row(y);
    for (int x = box.left; x < box.right; ++x) {
      if (IsBitSet(lost, x)) SetRowBit(row, x);
    }
  }
}

}  // namespace

void KeepBrokenStrokes(const CImage& original, CImage& filtered, std::span<const RECT> screens) {
  if (original.Width() != filtered.Width() || original.Height() != filtered.Height() ||
      original.GetBitsPerPixel() != 1 || filtered.GetBitsPerPixel() != 1)
    return;
  const ImagePtr removed = PrivateCopy(original);
  if (!NandImgs(removed.get(), &filtered)) return;
  const ImagePtr joined = PrivateCopy(original);
  if (ImgDilatation8(joined.get()) != REC_OK || ImgErosion8(joined.get()) != REC_OK) return;
  const int resolution = original.GetResolution().cy;
  const int shortest = std::max(resolution / kLetterHeightsPerInch, 3), highest = kLargestLetterInInches * resolution;
  const int thickness = std::max(resolution / kRuleThicknessPerInch, 2);
  std::vector<RECT> broken;
  ImageSegmentation(joined.get(), nullptr, [&](const ImageObject& shape) {
    if (Height(shape.box) < shortest || Height(shape.box) > highest || Width(shape.box) > highest) return true;
    const POINT centre{(shape.box.left + shape.box.right) / 2, (shape.box.top + shape.box.bottom) / 2};
    if (std::ranges::any_of(screens, [&](const RECT& screen) { return Contains(screen, centre); })) return true;
    const int lost = CountBlack(*removed, shape.box);
    if (lost == 0) return true;
    const int kept = CountBlack(filtered, shape.box);
    if (lost * kLostPart < lost + kept || kept * kKeptPart < lost + kept) return true;
    if (!IsRulePiece(*joined, shape.box, thickness)) broken.push_back(shape.box);
    return true;
  });
  for (const RECT& box : broken) RestoreInBox(*removed, filtered, box);
}

}  // namespace velmora
