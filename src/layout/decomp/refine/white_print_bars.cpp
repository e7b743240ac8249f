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
// A speck beside a letter, within half the letters' height of its box, is a piece of it: blur on a gray scan thins
// white strokes on black until some break. A screen's holes lie all over the bar, between the lines and words too.
constexpr int kLettersPerSpeck = 2;
constexpr int kBesideLetterParts = 2;
// Past this many specks for every letter the white is a screen's, without looking where they lie.
constexpr int kMostSpecksPerLetter = 8;
constexpr size_t kFewestLetters = 2;
// Three letters in five stand on the baseline of their line, to a quarter of the letters' height: descenders and marks
// leave it. A line is a run of letters whose middles stand less than a letter's height apart, one over the next; the
// letters of a line of print stand within that of one another, and two lines of a bar stand further apart than that.
// A line of a single letter has no baseline to show.
constexpr int kOnBaselineParts = 5, kOnBaselineShare = 3, kBaselineSlackParts = 4;
// Half the letters of a line stand closer to the next one than half the letters' height, or no further from it, middle
// to middle, than the letters' height, as within a word: blur thins white strokes on black, which widens the black
// between them. Ornaments in a row, each alone, stand apart.
constexpr int kSetCloseParts = 2;
// The taller letters, the quarter of them that stand highest, reach a fifth of the height that each line has of the
// bar at least, as capitals and ascenders do; a small mark in a corner of a dark photograph does not.
constexpr int kLeastFillParts = 5;
constexpr int kTallerParts = 4, kTallerShare = 3;
// The columns at either end of the bar, a twentieth of its length each, may be rounded or worn; of the others, at most
// one in eight may step by more than a pixel along the edge, as a slight slant does not and a screened edge does.
constexpr int kEndParts = 20, kMostSteppedParts = 8, kLargestStep = 1;

struct WhiteInBar {
  std::vector<RECT> letters;
  std::vector<RECT> specks;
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
      white.specks.push_back(box);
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

// The letters in lines, each line from left to right.
using Lines = std::vector<std::vector<RECT>>;

Lines LinesOf(std::vector<RECT> letters) {
  const int apart = MedianOf(HeightsOf(letters));
  const auto middle = [](const RECT& letter) { return letter.top + letter.bottom; };  // twice the middle
  std::ranges::sort(letters, {}, middle);
  Lines lines;
  for (size_t k = 0; k < letters.size(); ++k) {
    if (k == 0 || middle(letters[k]) - middle(letters[k - 1]) >= 2 * apart) lines.emplace_back();
    lines.back().push_back(letters[k]);
  }
  for (std::vector<RECT>& line : lines) std::ranges::sort(line, {}, &RECT::left);
  return lines;
}

bool StandOnABaseline(const Lines& lines, size_t letters, int height) {
  const int slack = std::max(height / kBaselineSlackParts, kLargestStep + 1);
  int64_t on = 0;
  for (const std::vector<RECT>& line : lines) {
    if (line.size() < kFewestLetters) continue;
    std::vector<int> bottoms;
    for (const RECT& letter : line) bottoms.push_back(letter.bottom);
    const int baseline = MedianOf(bottoms);
    on += std::ranges::count_if(bottoms, [&](int bottom) { return std::abs(bottom - baseline) <= slack; });
  }
  return kOnBaselineParts * on >= kOnBaselineShare * static_cast<int64_t>(letters);
}

bool FillTheBar(const std::vector<RECT>& letters, size_t lines, const RECT& bar) {
  std::vector<int> heights = HeightsOf(letters);
  const auto taller = heights.begin() + static_cast<ptrdiff_t>(kTallerShare * heights.size() / kTallerParts);
  std::ranges::nth_element(heights, taller);
  return kLeastFillParts * static_cast<int64_t>(lines) * *taller >= Height(bar);
}

bool AreSetClose(const Lines& lines, size_t letters, int height) {
  const int close = height / kSetCloseParts;
  int64_t near = 0;
  for (const std::vector<RECT>& line : lines) {
    for (size_t k = 1; k < line.size(); ++k) {
      const RECT &last = line[k - 1], &next = line[k];
      near += next.left - last.right < close || (next.left + next.right) - (last.left + last.right) <= 2 * height;
    }
  }
  return kSetCloseParts * near >= static_cast<int64_t>(letters - 1);
}

// Whether the specks away from the letters are few.
bool HaveFewSpecks(const WhiteInBar& white) {
  const auto letters = static_cast<int64_t>(white.letters.size());
  const auto specks = static_cast<int64_t>(white.specks.size());
  if (kLettersPerSpeck * specks <= letters) return true;
  if (specks > kMostSpecksPerLetter * letters) return false;
  const int reach = MedianOf(HeightsOf(white.letters)) / kBesideLetterParts;
  const auto apart = std::ranges::count_if(white.specks, [&](const RECT& speck) {
    return std::ranges::none_of(
        white.letters, [&](const RECT& letter) { return IsOverlapRects(Inflate(letter, reach, reach), speck); });
  });
  return kLettersPerSpeck * apart <= letters;
}

}  // namespace

bool IsBarOfWhitePrint(const CImage& image, const RECT& bar) {
  const RECT band = Intersection(bar, image.Bounds());
  if (IsEmpty(band) || image.GetBitsPerPixel() != 1 || !IsInked(image, band)) return false;
  if (!EdgeIsStraight(image, band, true) || !EdgeIsStraight(image, band, false)) return false;
  WhiteInBar white;
  if (!FindWhite(image, band, white) || white.letters.size() < kFewestLetters) return false;
  if (!HaveFewSpecks(white)) return false;
  const Lines lines = LinesOf(white.letters);
  const int height = MedianOf(HeightsOf(white.letters));
  const size_t count = white.letters.size();
  const auto printed = std::ranges::count_if(lines, [](const auto& line) { return line.size() >= kFewestLetters; });
  return FillTheBar(white.letters, std::max<size_t>(printed, 1), band) && StandOnABaseline(lines, count, height) &&
         AreSetClose(lines, count, height);
}

}  // namespace velmora
