// A screen of 133 to 175 lines at 45 degrees scanned at 200 dpi lies near the finest pattern that the pixels hold, the
// checkerboard: the page shows its tint as discs of checkerboard parted by paper, in a lattice of the beat's period
// (16 pixels for 150 lines), as large as letters are and half as dark as their strokes, so that no density window that
// leaves the letters readable evens them out, and cut at any level they are read as rows of letters. A checkerboard
// holds no two black pixels side by side or one above the other, where every stroke of print does; and the strokes of
// light print, whose dither draws such patterns too, are narrower than the discs are.
#include "imaging/despeckle/checker_discs.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "image/kernels/bit_words.h"

namespace velmora {
namespace {

constexpr int kCheckerSquaresPerInch = 25;  // side of the least square of checkerboard: 8 pixels at 200 dpi
// Parts in sixteen of the square's pixels black at least: all but a few of a checkerboard's, which light print dithered
// by an ordered pattern fills only where its strokes are wider than the square.
constexpr int kCheckerBlackSixteenths = 7;
// How far beyond its squares a disc reaches, in sides: its rim, the pixels of the disc that the squares beside a
// letter miss, where the letter's strokes lie in every square, and the part of a disc that a frame cuts off.
constexpr int kDiscReachSides = 2;
// The black diagonal neighbours of a pixel of checkerboard, at least: a stroke one pixel wide that runs at a slant has
// two.
constexpr int kCheckerDiagonals = 3;

// Whether any of `row[x + from]` to `row[x + to]` is set, for each x of a row of `width`.
void AnyAlongRow(const uint8_t* row, int width, int from, int to, uint8_t* any) {
  int count = 0;  // of the set entries in [x + from, x + to], clipped to the row
  for (int x = from; x < to; ++x) count += x >= 0 && x < width && row[x];
  for (int x = 0; x < width; ++x) {
    if (const int in = x + to; in >= 0 && in < width) count += row[in];
    any[x] = count > 0;
    if (const int out = x + from; out >= 0 && out < width) count -= row[out];
  }
}

// The sum of `row[x]` to `row[x + side - 1]`, for each x from which the window lies within a row of `width`.
void SumAlongRow(const uint8_t* row, int width, int side, uint16_t* sums) {
  int sum = 0;
  for (int x = 0; x < width; ++x) {
    sum += row[x];
    if (x >= side) sum -= row[x - side];
    if (x + 1 >= side) sums[x + 1 - side] = static_cast<uint16_t>(sum);
  }
}

// Whether any entry of a byte map of `width` by `height` is set within [x - before, x + after] by [y - before,
// y + after], for each pixel.
std::vector<uint8_t> NearAny(const std::vector<uint8_t>& map, int width, int height, int before, int after) {
  std::vector<uint8_t> across(map.size()), near(map.size());
  for (int y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y) * width;
    AnyAlongRow(map.data() + row, width, -before, after, across.data() + row);
  }
  std::vector<int> down(width);  // the rows of the window whose entry of the column is set
  for (int y = -before; y < after; ++y) {
    if (y < 0 || y >= height) continue;
    for (int x = 0; x < width; ++x) down[x] += across[static_cast<size_t>(y) * width + x];
  }
  for (int y = 0; y < height; ++y) {
    if (const int in = y + after; in < height) {
      for (int x = 0; x < width; ++x) down[x] += across[static_cast<size_t>(in) * width + x];
    }
    for (int x = 0; x < width; ++x) near[static_cast<size_t>(y) * width + x] = down[x] > 0;
    if (const int out = y - before; out >= 0) {
      for (int x = 0; x < width; ++x) down[x] -= across[static_cast<size_t>(out) * width + x];
    }
  }
  return near;
}

}  // namespace

RECERR EraseCheckerDiscs(CImage& image) {
  if (image.GetBitsPerPixel() != 1) return IMG_BITSPERPIXEL_ERR;
  const int side = std::max(image.GetResolution().cx / kCheckerSquaresPerInch, 2);
  const int width = image.Width(), height = image.Height();
  if (width < side || height < side) return REC_OK;
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  // The pixels as they came, which the erasing below leaves for its tests.
  const size_t row_bytes = image.RowBytes();
  std::vector<uint8_t> original(row_bytes * height);
  for (int y = 0; y < height; ++y) std::copy_n(image.Row(y), row_bytes, original.data() + row_bytes * y);
  const auto black = [&](int x, int y) -> int {
    return x >= 0 && y >= 0 && x < width && y < height && IsBitSet(original.data() + row_bytes * y, x);
  };
  // The squares of checkerboard, by their top left corner, made when the first is found. Down each column run the sums
  // of the black pixels and of the pairs of them, side by side or one above the other, in the first `side` pixels of
  // the last `side` rows from each x, which are kept in a ring. A pair at a square's right or bottom edge whose other
  // pixel lies beyond it counts too: a stroke that reaches just into the square.
  const int least = kCheckerBlackSixteenths * side * side / 16;
  std::vector<uint8_t> squares;
  {
    const size_t ring = static_cast<size_t>(side) * width;
    // A square's side reaches 256 pixels at 6,400 dpi: its sums along a row outgrow a byte.
    std::vector<uint16_t> blacks_along(ring), pairs_along(ring);
    std::vector<uint8_t> blacks(width), pairs(width);
    std::vector<int> blacks_down(width), pairs_down(width);
    for (int y = 0; y < height; ++y) {
      uint16_t* blacks_of_row = blacks_along.data() + static_cast<size_t>(y % side) * width;
      uint16_t* pairs_of_row = pairs_along.data() + static_cast<size_t>(y % side) * width;
      for (int x = 0; x + side <= width; ++x) {
        blacks_down[x] -= blacks_of_row[x];
        pairs_down[x] -= pairs_of_row[x];
      }
      for (int x = 0; x < width; ++x) {
        blacks[x] = static_cast<uint8_t>(black(x, y));
        pairs[x] = blacks[x] && (black(x + 1, y) || black(x, y + 1));
      }
      SumAlongRow(blacks.data(), width, side, blacks_of_row);
      SumAlongRow(pairs.data(), width, side, pairs_of_row);
      for (int x = 0; x + side <= width; ++x) {
        blacks_down[x] += blacks_of_row[x];
        pairs_down[x] += pairs_of_row[x];
        if (y + 1 < side || blacks_down[x] < least || pairs_down[x] > 0) continue;
        if (squares.empty()) squares.resize(static_cast<size_t>(width) * height);
        squares[static_cast<size_t>(y + 1 - side) * width + x] = 1;
      }
    }
  }
  if (squares.empty()) return REC_OK;
  // The pixels within a disc's reach of a square: its top left corner lies up to the side and the reach before them.
  const int reach = kDiscReachSides * side;
  const std::vector<uint8_t> near = NearAny(squares, width, height, side - 1 + reach, reach);
  const auto diagonals = [&](auto is_black, int x, int y) {
    return is_black(x + 1, y + 1) + is_black(x - 1, y + 1) + is_black(x + 1, y - 1) + is_black(x - 1, y - 1);
  };
  const auto across_or_down = [&](auto is_black, int x, int y) {
    return is_black(x + 1, y) + is_black(x - 1, y) + is_black(x, y + 1) + is_black(x, y - 1);
  };
  // Where the beat slips the checkerboard's phase, as all over a tint of half black, its pixels pair up across or
  // down, in rows of pairs that touch each other at their corners: a pair stands apart from its neighbours but at
  // its corners, where no stroke of print is two pixels alone.
  const auto of_a_pair = [&](int x, int y) {
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      if (black(x + dx, y + dy)) {
        return across_or_down(black, x + dx, y + dy) == 1 &&
               diagonals(black, x, y) + diagonals(black, x + dx, y + dy) > 0;
      }
    }
    return false;
  };
  // The disc's inside, where each pixel touches black pixels at its corners alone.
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image.Row(y);
    for (int x = 0; x < width; ++x) {
      if (!near[static_cast<size_t>(y) * width + x] || !black(x, y)) continue;
      const int touching = across_or_down(black, x, y);
      if (touching == 0 ? diagonals(black, x, y) >= kCheckerDiagonals : touching == 1 && of_a_pair(x, y))
        ClearRowBit(row, x);
    }
  }
  // Its rim, whose pixels touched none but those of the inside; a slanting hairline of print keeps its pixels, which
  // touch each other.
  std::vector<uint8_t> inside_gone(row_bytes * height);
  for (int y = 0; y < height; ++y) std::copy_n(image.Row(y), row_bytes, inside_gone.data() + row_bytes * y);
  const auto left = [&](int x, int y) -> int {
    return x >= 0 && y >= 0 && x < width && y < height && IsBitSet(inside_gone.data() + row_bytes * y, x);
  };
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image.Row(y);
    for (int x = 0; x < width; ++x) {
      if (!near[static_cast<size_t>(y) * width + x] || !left(x, y) || diagonals(black, x, y) == 0) continue;
      if (across_or_down(left, x, y) + diagonals(left, x, y) == 0) ClearRowBit(row, x);
    }
  }
  return REC_OK;
}

}  // namespace velmora
