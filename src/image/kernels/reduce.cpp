/*
 * Turns colour into gray by weighted sums, drops bytes or low bits, and finds palette indices
 * through a hash. The hash must be built before a line is mapped with it. Building and searching
 * start from the same home slot and go on one slot at a time, so a colour is found where it was
 * put.
 */
#include "image/kernels/reduce.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>

#include "image/kernels/nibbles.h"

namespace velmora {
namespace {

using HashSlot = PaletteHash::value_type;
constexpr int kIndexByte = 3;

// Each gray level has its own home slot, as g ^ g ^ g is g. Colours with the same bytes in another
// order collide.
uint8_t HomeSlot(const uint8_t* color) { return color[0] ^ color[1] ^ color[2]; }

bool Holds(const HashSlot& slot, const uint8_t* color) { return std::equal(color, color + 3, slot.begin()); }

uint8_t IndexOf(const PaletteHash& hash, const uint8_t* color) {
  uint8_t slot = HomeSlot(color);
  // The slot is a byte and goes on from 255 at 0. A free slot does not end the search, so a colour
  // that is not in the palette costs a full round and then the scan for the nearest.
  for (size_t probes = 0; probes < hash.size(); ++probes, ++slot) {
    if (Holds(hash[slot], color)) return hash[slot][kIndexByte];
  }
  // Among equally near entries the lowest slot wins, which need not be the lowest index.
  return std::ranges::min(hash, {},
                          [color](const HashSlot& entry) { return ColorDistance(entry.data(), color); })[kIndexByte];
}

}  // namespace

void LineRGBToGray(const uint8_t* source, uint8_t* line, int count, GrayWeights weights) {
  if (!weights.AnyNegative()) {
    // There is no clamp here: weights may sum to 257 at most, where white gives 65535 >> 8 = 255.
    // A larger sum can wrap.
    for (ptrdiff_t x = 0; x < count; ++x) line[x] = static_cast<uint8_t>(weights.Sum(source + 3 * x) >> 8);
    return;
  }
  const int negative = -(std::min(weights.red, 0) + std::min(weights.green, 0) + std::min(weights.blue, 0));
  const int range = std::abs(weights.red) + std::abs(weights.green) + std::abs(weights.blue);
  // The offset lifts the lowest possible sum to zero and adds half a range for rounding. With
  // weights -64, 320 and 0 the range is 384, and black becomes (16320 + 192) / 384 = 43. The range
  // cannot be zero, as one weight is negative.
  const int offset = 255 * negative + range / 2;
  for (ptrdiff_t x = 0; x < count; ++x) line[x] = static_cast<uint8_t>((weights.Sum(source + 3 * x) + offset) / range);
}

void Line32ToGray(const uint8_t* source, uint8_t* line, int count, GrayWeights weights, Order32 order) {
  if (order == Order32::kBlueFirst) {
    weights = weights.Reversed();
  } else {
    // Past the filler the bytes are in the order that the weights expect.
    ++source;
  }
  for (ptrdiff_t x = 0; x < count; ++x) line[x] = weights.ClampedGray(source + 4 * x);
}

void Line32To24(const uint8_t* source, uint8_t* line, int count, Order32 order) {
  const bool blue_first = order == Order32::kBlueFirst;
  for (int x = 0; x < count; ++x, source += 4, line += 3) {
    // All three are read before the first write, which would destroy them when the line starts at
    // the source.
    const uint8_t red = source[blue_first ? 2 : 1];
    const uint8_t green = source[blue_first ? 1 : 2];
    const uint8_t blue = source[blue_first ? 0 : 3];
    line[0] = red;
    line[1] = green;
    line[2] = blue;
  }
}

void LineRGBToGray4(const uint8_t* source, uint8_t* line, int count, GrayWeights weights) {
  // The top four of the sum's 16 bits are kept. The mask stops a negative or larger sum from
  // spilling into the neighbouring nibble.
  PackNibbles(line, count, [=](ptrdiff_t x) { return weights.Sum(source + 3 * x) >> 12 & 0x0F; });
}

void Line8To4(const uint8_t* source, uint8_t* line, int first, int count) {
  PackNibbles(line, count, [=](int x) { return source[first + x] >> 4; });
}

void Line8Lut(const uint8_t* source, uint8_t* line, int count, const uint8_t* table) {
  for (int x = 0; x < count; ++x) line[x] = table[source[x]];
}

void Line16To8(const uint8_t* source, uint8_t* line, int count) {
  for (ptrdiff_t x = 0; x < count; ++x) line[x] = source[2 * x + 1];
}

PaletteHash BuildPaletteHash(const uint8_t* palette) {
  // A slot that stays free repeats the first entry, so that whatever a search meets is true.
  PaletteHash hash;
  hash.fill({palette[0], palette[1], palette[2], 0});
  std::bitset<IMG_PALETTE_COLORS> occupied;
  for (int index = 0; index < IMG_PALETTE_COLORS; ++index) {
    const uint8_t* color = palette + 3 * index;
    uint8_t slot = HomeSlot(color);
    while (occupied[slot] && !Holds(hash[slot], color)) ++slot;
    // The slot already holds this same colour, so the earlier index stays.
    if (occupied[slot]) continue;
    hash[slot] = {color[0], color[1], color[2], static_cast<uint8_t>(index)};
    occupied[slot] = true;
  }
  return hash;
}

void Line24ToPaletteIndex(const uint8_t* source, uint8_t* line, int count, const PaletteHash& hash) {
  for (ptrdiff_t x = 0; x < count; ++x) line[x] = IndexOf(hash, source + 3 * x);
}

void ShiftLineRight(uint8_t* line, int count, int shift) {
  // The byte is shifted as an int, for which a shift of 32 or more would be undefined.
  for (int x = 0; x < count; ++x) line[x] = shift < 8 ? line[x] >> shift : 0;
}

void AddWeightedLine(uint8_t* line, const uint8_t* source, int count, int factor) {
  // The shift rounds down, so a negative factor takes at least 1 from the line wherever the source
  // is not 0.
  for (int x = 0; x < count; ++x) line[x] = static_cast<uint8_t>(line[x] + (source[x] * factor >> 8));
}

}  // namespace velmora
