#include "layout/decomp/refine/white_print_bars.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image/components/segmentation.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "image/kernels/bit_rects.h"

namespace velmora {
namespace {

// Of an inch: the least height of a letter, and the most size of a speck.
constexpr int kSmallestLetterParts = 30;
// The bar is inked over more than three quarters of its box around the letters.
constexpr int kInkedParts = 4, kInkedShare = 3;
// At most one speck for every two letters: pinholes and the dots of an "i" or a full stop, not the holes of a screen.
constexpr int kLettersPerSpeck = 2;
constexpr size_t kFewestLetters = 2;
// Three letters in five stand on the baseline, to a quarter of the letters' height: descenders and marks leave it.
constexpr int kOnBaselineParts = 5, kOnBaselineShare = 3, kBaselineSlackParts = 4;
// Half the letters stand closer to the next one than half the letters' height, as within a word. Ornaments in a row,
// each alone, stand apart.
constexpr int kSetCloseParts = 2;
// The taller letters, the quarter of them that stand highest, reach a fifth of the bar's height at least, as the
// capitals and ascenders of a line or two of print do; a small mark in a corner of a dark photograph does not.
constexpr int kLeastFillParts = 5;
constexpr int kTallerParts = 4, kTallerShare = 3;
// The columns at either end of the bar, a twentieth of its length each, may be rounded or worn; of the others, at most
// one in eight may step by more than a pixel along the edge, as a slight slant does not and a screened edge does.
constexpr int kEndParts = 20, kMostSteppedParts = 8, kLargestStep = 1;

struct WhiteInBar {
  std::vector<RECT> letters;
  int specks = 0;
};

int Resolution(int dpi) { return dpi > 0 ? dpi : kDefaultResolution.cy; }

bool IsInked(const CImage& image, const RECT& bar) {
  const int64_t ink = CountBitsInRect(image.Row(0), image.Stride(), bar.left, bar.top, Width(bar), Height(bar));
  return kInkedParts * ink > kInkedShare * Area(bar);
}

// Whether the edge of the bar seen from its top (or its bottom) runs straight: the depth of the first black pixel in
// each column, down to the middle of the bar, moves by a pixel at most from a column to the next.
bool EdgeIsStraight(const CImage& image, const RECT& bar, bool from_top) {
  const int reach = Height(bar) / 2, end = Width(bar) / kEndParts;
  int columns = 0, stepped = 0, last = -1;
  for (int x = bar.left + end; x < bar.right - end; ++x) {
    int depth = 0;
    while (depth < reach && !IsBlackPixel(image, x, from_top ? bar.top + depth : bar.bottom - 1 - depth)) ++depth;
    if (last >= 0) stepped += std::abs(depth - last) > kLargestStep;
    last = depth;
    ++columns;
  }
  return kMostSteppedParts * stepped <= columns;
}

bool TouchesEdge(const RECT& box, const RECT& bar) {
  return box.left <= bar.left || box.top <= bar.top || box.right >= bar.right || box.bottom >= bar.bottom;
}

// The white regions that lie within the bar: letters, and specks smaller than any letter. The white that the edge of
// the bar cuts is page ground, and a region larger than a letter is no letter.
bool FindWhite(const CImage& image, const RECT& bar, WhiteInBar& white) {
  const int least_x = Resolution(image.GetResolution().cx) / kSmallestLetterParts;
  const int least_y = Resolution(image.GetResolution().cy) / kSmallestLetterParts;
  return ImageSegmentation0(&image, &bar, [&](const ImageObject& region) {
    const RECT& box = region.box;
    if (TouchesEdge(box, bar)) return true;
    if (Width(box) < least_x && Height(box) < least_y) {
      ++white.specks;
    } else if (Height(box) >= least_y) {
      white.letters.push_back(box);
    }
    return true;
  });
}

std::vector<int> HeightsOf(const std::vector<RECT>& letters) {
  std::vector<int> heights;
  for (const RECT& letter : letters) heights.push_back(Height(letter));
  return heights;
}

int MedianOf(std::vector<int> values) {
  const auto middle = values.begin() + static_cast<ptrdiff_t>(values.size() / 2);
  std::ranges::nth_element(values, middle);
  return *middle;
}

bool StandOnABaseline(const std::vector<RECT>& letters) {
  std::vector<int> bottoms;
  for (const RECT& letter : letters) bottoms.push_back(letter.bottom);
  const int baseline = MedianOf(bottoms);
  const int slack = std::max(MedianOf(HeightsOf(letters)) / kBaselineSlackParts, kLargestStep + 1);
  const auto on = std::ranges::count_if(bottoms, [&](int bottom) { return std::abs(bottom - baseline) <= slack; });
  return kOnBaselineParts * on >= kOnBaselineShare * static_cast<int64_t>(letters.size());
}

bool FillTheBar(const std::vector<RECT>& letters, const RECT& bar) {
  std::vector<int> heights = HeightsOf(letters);
  const auto taller = heights.begin() + static_cast<ptrdiff_t>(kTallerShare * heights.size() / kTallerParts);
  std::ranges::nth_element(heights, taller);
  return kLeastFillParts * *taller >= Height(bar);
}

bool AreSetClose(std::vector<RECT> letters) {
  const int close = MedianOf(HeightsOf(letters)) / kSetCloseParts;
  std::ranges::sort(letters, {}, &RECT::left);
  int64_t near = 0;
  for (size_t k = 1; k < letters.size(); ++k) near += letters[k].left - letters[k - 1].right < close;
  return kSetCloseParts * near >= static_cast<int64_t>(letters.size() - 1);
}

}  // namespace

bool IsBarOfWhitePrint(const CImage& image, const RECT& bar) {
  const RECT band = Intersection(bar, image.Bounds());
  if (IsEmpty(band) || image.GetBitsPerPixel() != 1 || !IsInked(image, band)) return false;
  if (!EdgeIsStraight(image, band, true) || !EdgeIsStraight(image, band, false)) return false;
  WhiteInBar white;
  if (!FindWhite(image, band, white) || white.letters.size() < kFewestLetters) return false;
  if (kLettersPerSpeck * white.specks > static_cast<int>(white.letters.size())) return false;
  return FillTheBar(white.letters, band) && StandOnABaseline(white.letters) && AreSetClose(white.letters);
}

}  // namespace velmora
