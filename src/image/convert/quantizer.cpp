// Taking pixels to a palette that has been chosen.
#include "image/convert/quantizer.h"

#include <algorithm>
#include <climits>

#include "core/tunables/tunable.h"
#include "image/convert/color_cells.h"
#include "image/kernels/gray.h"

namespace velmora {
namespace {

using namespace color_cells;

// Not 0: rows are mapped through cells of 6 bits in each channel, and not through the histogram's.
INT_THRESHOLD img_TransformPalette("img_TransformPalette", 1);

constexpr int kFineCellCount = 1 << 18;
constexpr int kFineShift = 2;
constexpr Cell kCellsPerBlock = {4, 8, 4};
constexpr ByteTable kAllIndexes = MakeByteTable([](uint8_t index) { return index; });

constexpr int Square(int value) { return value * value; }

constexpr int CentreValue(int cell, int shift) { return (cell << shift) + (1 << shift) / 2; }

Cell CentreOf(const Cell& cell) {
  return {CentreValue(cell[0], kShift[0]), CentreValue(cell[1], kShift[1]), CentreValue(cell[2], kShift[2])};
}

// The division truncates toward zero, so the four shares of an error need not add up to it: an
// error of 10 is spread as 4, 1, 3 and 0. The clamp keeps the sum from wrapping around in the
// byte.
void AddShare(uint8_t& value, int error, int sixteenths) { value = ClampToByte(value + error * sixteenths / 16); }

}  // namespace

QuantizedPalette::QuantizedPalette(const Palette& colors, int count, int wanted)
    : colors_(colors),
      count_(count),
      weights_(ChannelWeights(wanted)),
      fine_map_(kFineCellCount),
      coarse_map_(kCellCount) {}

// Weights are applied before squaring, so a weight of 2 counts a difference four times. On a tie
// the earliest candidate wins, and an empty list gives 0.
uint8_t QuantizedPalette::Nearest(const Color& color, std::span<const uint8_t> candidates) const {
  uint8_t nearest = 0;
  int least = INT_MAX;
  for (const uint8_t index : candidates) {
    int distance = 0;
    for (int i = 0; i < 3; ++i) distance += Square((color[i] - colors_[3 * index + i]) * weights_[i]);
    if (distance < least) {
      least = distance;
      nearest = index;
    }
  }
  return nearest;
}

// The search is made for the centre of the cell and not for the pixel, so the stored index does
// not depend on which pixel or thread came first. A channel value of 201 falls into cell 50, whose
// centre is 202.
uint8_t QuantizedPalette::FineIndex(const uint8_t* color) const {
  const Cell cell = {color[0] >> kFineShift, color[1] >> kFineShift, color[2] >> kFineShift};
  std::atomic<uint16_t>& entry = fine_map_[cell[0] << 12 | cell[1] << 6 | cell[2]];
  if (const uint16_t known = entry.load(std::memory_order_relaxed)) return static_cast<uint8_t>(known - 1);
  const Color centre = {CentreValue(cell[0], kFineShift), CentreValue(cell[1], kFineShift),
                        CentreValue(cell[2], kFineShift)};
  const uint8_t index = Nearest(centre, std::span(kAllIndexes).first(count_));
  entry.store(index + 1, std::memory_order_relaxed);
  return index;
}

void QuantizedPalette::FillCoarseBlock(const uint8_t* color) const {
  Cell lower = CellOf(color);
  Cell upper;
  for (int i = 0; i < 3; ++i) {
    lower[i] -= lower[i] % kCellsPerBlock[i];
    upper[i] = lower[i] + kCellsPerBlock[i] - 1;
  }

  // An entry cannot be the nearest anywhere in the block if, at best, it is farther than another one is at worst.
  const Color low = CentreOf(lower);
  // Only cell centres are looked up, so the box runs between the centres of the corner cells and
  // not to the outer edges of the block.
  const Color high = CentreOf(upper);
  int at_best[IMG_PALETTE_COLORS] = {};
  int bound = INT_MAX;
  for (int index = 0; index < count_; ++index) {
    int at_worst = 0;
    for (int i = 0; i < 3; ++i) {
      const int value = colors_[3 * index + i];
      // Clamping gives the point of the box closest to the entry, so a channel value within the
      // range adds nothing.
      at_best[index] += Square((value - std::clamp(value, low[i], high[i])) * weights_[i]);
      at_worst += Square(std::max(value - low[i], high[i] - value) * weights_[i]);
    }
    bound = std::min(bound, at_worst);
  }
  ByteTable candidates;
  // The entry that set the bound passes, so the list is not empty while there are colours. Palette
  // order is kept and entries equal to the bound are let in, so Nearest picks the same entry as
  // from the full palette.
  const auto end = std::copy_if(kAllIndexes.begin(), kAllIndexes.begin() + count_, candidates.begin(),
                                [&](uint8_t index) { return at_best[index] <= bound; });

  ForEachCell(lower, upper, [&](const Cell& cell) {
    coarse_map_[IndexOf(cell)].store(Nearest(CentreOf(cell), {candidates.begin(), end}) + 1, std::memory_order_relaxed);
  });
}

uint8_t QuantizedPalette::CoarseIndex(const uint8_t* color) const {
  const std::atomic<uint16_t>& entry = coarse_map_[IndexOf(CellOf(color))];
  // The block holds this colour's own cell, so the entry is known at the second load.
  if (entry.load(std::memory_order_relaxed) == 0) FillCoarseBlock(color);
  return static_cast<uint8_t>(entry.load(std::memory_order_relaxed) - 1);
}

void QuantizedPalette::MapRow(const uint8_t* pixels, int count, uint8_t* indexes) const {
  const bool fine = img_TransformPalette != 0;
  for (int x = 0; x < count; ++x, pixels += 3) indexes[x] = fine ? FineIndex(pixels) : CoarseIndex(pixels);
}

// Unlike in Nearest, the channels count equally here. A pixel can add up to 3 * 255 * 255 =
// 195075, hence the 64-bit sum.
uint64_t QuantizedPalette::SquareError(const uint8_t* pixels, int count, const uint8_t* indexes) const {
  uint64_t error = 0;
  for (int x = 0; x < count; ++x, pixels += 3) {
    for (int i = 0; i < 3; ++i) error += Square(pixels[i] - colors_[3 * indexes[x] + i]);
  }
  return error;
}

uint64_t QuantizedPalette::MapRowWithError(const uint8_t* pixels, int count, uint8_t* indexes) const {
  MapRow(pixels, count, indexes);
  return SquareError(pixels, count, indexes);
}

void QuantizedPalette::MapRowDithered(uint8_t* row, uint8_t* next_row, int count, uint8_t* indexes) const {
  for (int x = 0; x < count; ++x) {
    // By now the pixel holds the shares from its left neighbour and the row above, so pixels must
    // be taken from left to right and rows in order.
    indexes[x] = CoarseIndex(row + 3 * x);
    const bool has_right = x + 1 < count;
    for (int channel = 0; channel < 3; ++channel) {
      const int at = 3 * x + channel;
      // Measured against the palette entry and not the cell's centre, so the coarseness of the map
      // is passed on as error too.
      const int error = row[at] - colors_[3 * indexes[x] + channel];
      if (has_right) AddShare(row[at + 3], error, 7);
      if (!next_row) continue;
      if (x > 0) AddShare(next_row[at - 3], error, 3);
      AddShare(next_row[at], error, 5);
      if (has_right) AddShare(next_row[at + 3], error, 1);
    }
  }
}

}  // namespace velmora
