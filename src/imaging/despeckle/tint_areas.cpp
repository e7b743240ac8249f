// A fine screen that the pixels sample near their own pitch, as one of 150 lines at 0 or 15 degrees or of 175 lines at
// 45 degrees at 200 dpi, shows its tint as a lattice of small dots whose patterns of 4 x 4 pixels are those of print
// in most places: the halftone check marks only patches of a box, a sidebar or a table head, and the filters of the
// blocks around them leave the dots, which reading takes for rows of letters. The whole tint is found from those
// patches: a tint leaves no square of paper anywhere in it, where paper lies between the lines and words of print.
#include "imaging/despeckle/tint_areas.h"

#include <algorithm>

#include "image/image_rows.h"
#include "image/kernels/bit_words.h"
#include "imaging/despeckle/halftone.h"
#include "imaging/despeckle/work_images.h"

namespace velmora {
namespace {

// The side of the least square of paper: a screen of 150 lines leaves none at 200 dpi, the white between two lines of
// print or two words holds many.
constexpr int kPaperSide = 4;
// A block with more black pixels than this is solid print, no tint's.
constexpr int kMostTintPixels = kBlockSide * kBlockSide * 3 / 4;
// A tint is a box as large as a word at least: fewer blocks are print that the check took for a screen.
constexpr int kFewestTintBlocks = 12;
// A tint spreads both ways, and holds somewhere a square of blocks of this side that are tint all over; the dots of a
// light gray rule dithered thin leave no paper in the blocks that they run through, but only in a strip one block wide.
constexpr int kTintCoreSide = 2;
// The longest white run along a line of a tint's rim, where the lattice is cut: a screen of 150 lines at 200 dpi leaves
// three or four pixels between its dots; paper beside a box leaves runs as long as the box.
constexpr int kLongestTintGap = 6;
// The share of black pixels above which a line beside a tint is a rule or a stroke, not the tint's: in sixteenths.
constexpr int kMostTintLineSixteenths = 12;

// Whether the pixels of a line from `from` to `to` (one of them fixed) are a tint's: no long white run, and not black
// throughout as a rule.
template <typename Black>
bool IsTintLine(int from, int to, Black black) {
  int run = 0, longest = 0, count = 0;
  for (int at = from; at < to; ++at) {
    const bool set = black(at);
    count += set;
    run = set ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest <= kLongestTintGap && 16 * count <= kMostTintLineSixteenths * (to - from);
}

// Grows a box of tint blocks, in pixels, over the lines of tint beyond it: the blocks of the tint's rim also hold
// paper, and are no tint blocks.
RECT WithRim(const CImage& image, RECT box) {
  const auto black = [&](int x, int y) { return IsBitSet(image.Row(y), x); };
  for (int step = 0; step < kBlockSide - 1 && box.top > 0; ++step) {
    if (!IsTintLine(box.left, box.right, [&](int x) { return black(x, box.top - 1); })) break;
    --box.top;
  }
  for (int step = 0; step < kBlockSide - 1 && box.bottom < image.Height(); ++step) {
    if (!IsTintLine(box.left, box.right, [&](int x) { return black(x, box.bottom); })) break;
    ++box.bottom;
  }
  for (int step = 0; step < kBlockSide - 1 && box.left > 0; ++step) {
    if (!IsTintLine(box.top, box.bottom, [&](int y) { return black(box.left - 1, y); })) break;
    --box.left;
  }
  for (int step = 0; step < kBlockSide - 1 && box.right < image.Width(); ++step) {
    if (!IsTintLine(box.top, box.bottom, [&](int y) { return black(box.right, y); })) break;
    ++box.right;
  }
  return box;
}

// Whether each block of the page is tint all over: it holds no square of paper whose corner lies in it and whose
// pixels lie in it, and it is not solid black.
std::vector<uint8_t> TintedBlocks(const CImage& image, SIZE blocks, const RECT& within) {
  const int width = image.Width(), height = image.Height();
  std::vector<uint8_t> tinted(static_cast<size_t>(blocks.cx) * blocks.cy);
  std::vector<uint8_t> down(static_cast<size_t>(width) * kBlockSide);  // any black in kPaperSide rows from y down
  for (int by = within.top; by < within.bottom; ++by) {
    const int top = by * kBlockSide;
    if (top + kBlockSide > height) break;
    for (int y = 0; y < kBlockSide - kPaperSide + 1; ++y) {
      uint8_t* any = &down[static_cast<size_t>(y) * width];
      std::fill_n(any, width, 0);
      for (int v = 0; v < kPaperSide; ++v) {
        const uint8_t* row = image.Row(top + y + v);
        for (int x = 0; x < width; ++x) any[x] |= IsBitSet(row, x);
      }
    }
    for (int bx = within.left; bx < within.right; ++bx) {
      const int left = bx * kBlockSide;
      if (left + kBlockSide > width) break;
      int black = 0;
      for (int y = top; y < top + kBlockSide; ++y) {
        for (int x = left; x < left + kBlockSide; ++x) black += IsBitSet(image.Row(y), x);
      }
      if (black == 0 || black > kMostTintPixels) continue;
      bool paper = false;
      for (int y = 0; y < kBlockSide - kPaperSide + 1 && !paper; ++y) {
        const uint8_t* any = &down[static_cast<size_t>(y) * width];
        for (int x = left; x < left + kBlockSide - kPaperSide + 1 && !paper; ++x) {
          paper = std::none_of(any + x, any + x + kPaperSide, [](uint8_t set) { return set != 0; });
        }
      }
      tinted[static_cast<size_t>(by) * blocks.cx + bx] = !paper;
    }
  }
  return tinted;
}

}  // namespace

std::vector<TintArea> TintAreas(const CImage& image, const CImage& screens) {
  const SIZE blocks = screens.GetSize();
  const std::vector<uint8_t> tinted = TintedBlocks(image, blocks, screens.Bounds());
  const auto index = [&](int x, int y) { return static_cast<size_t>(y) * blocks.cx + x; };
  // Whether the square of tint blocks whose top left block is `at` is tint all over.
  const auto holds_core = [&](POINT at) {
    if (at.x + kTintCoreSide > blocks.cx || at.y + kTintCoreSide > blocks.cy) return false;
    for (int y = at.y; y < at.y + kTintCoreSide; ++y) {
      for (int x = at.x; x < at.x + kTintCoreSide; ++x) {
        if (!tinted[index(x, y)]) return false;
      }
    }
    return true;
  };
  std::vector<uint8_t> seen(tinted.size());
  std::vector<TintArea> areas;
  std::vector<POINT> pending;
  ForEachCell(screens.Bounds(), [&](int x, int y) {
    if (Cell(screens, x, y) == kNoScreen || !tinted[index(x, y)] || seen[index(x, y)]) return;
    RECT box{x, y, x + 1, y + 1};
    int count = 0;
    bool core = false;
    pending.assign(1, POINT{x, y});
    seen[index(x, y)] = 1;
    while (!pending.empty()) {
      const POINT at = pending.back();
      pending.pop_back();
      ++count;
      core = core || holds_core(at);
      box = {std::min(box.left, at.x), std::min(box.top, at.y), std::max(box.right, at.x + 1),
             std::max(box.bottom, at.y + 1)};
      for (const POINT step : {POINT{1, 0}, POINT{-1, 0}, POINT{0, 1}, POINT{0, -1}}) {
        const POINT next{at.x + step.x, at.y + step.y};
        if (next.x < 0 || next.y < 0 || next.x >= blocks.cx || next.y >= blocks.cy) continue;
        if (seen[index(next.x, next.y)] || !tinted[index(next.x, next.y)]) continue;
        seen[index(next.x, next.y)] = 1;
        pending.push_back(next);
      }
    }
    if (count < kFewestTintBlocks || !core) return;
    const RECT pixels{box.left * kBlockSide, box.top * kBlockSide, box.right * kBlockSide, box.bottom * kBlockSide};
    areas.push_back({WithRim(image, Intersection(pixels, image.Bounds())), count});
  });
  return areas;
}

std::vector<uint8_t> TintBlocksWithin(const CImage& image, const RECT& box) {
  const SIZE blocks = BlocksOf(image.GetSize());
  const RECT within =
      Intersection(RECT{box.left / kBlockSide, box.top / kBlockSide, box.right / kBlockSide, box.bottom / kBlockSide},
                   RECT{0, 0, blocks.cx, blocks.cy});
  return TintedBlocks(image, blocks, within);
}

}  // namespace velmora
