#include "image/kernels/expand.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/kernels/bit_words.h"
#include "image/kernels/nibbles.h"

namespace velmora {
namespace {

constexpr uint8_t kBlack = 0;
constexpr uint8_t kWhite = 255;

// For each byte of bits, eight bytes that are all ones where the bit is set.
constexpr auto kSpreadBits = [] {
  std::array<std::array<uint8_t, 8>, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < 8; ++x) table[bits][x] = bits & PixelMask(x) ? 0xFF : 0;
  }
  return table;
}();

void ExpandBits(const uint8_t* source, uint8_t* line, int first, int count, uint8_t for_clear, uint8_t for_set) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  const uint64_t all_clear = for_clear * kEachByte;
  const uint64_t change = (for_clear ^ for_set) * kEachByte;
  int i = 0;
  for (; i < count && (first + i) % 8 != 0; ++i) line[i] = IsBitSet(source, first + i) ? for_set : for_clear;
  for (const uint8_t* bits = source + (first + i) / 8; i + 8 <= count; i += 8) {
    uint64_t pixels;
    std::memcpy(&pixels, kSpreadBits[*bits++].data(), sizeof pixels);
    pixels = all_clear ^ (pixels & change);
    std::memcpy(line + i, &pixels, sizeof pixels);
  }
  for (; i < count; ++i) line[i] = IsBitSet(source, first + i) ? for_set : for_clear;
}

using Pixel32 = std::array<uint8_t, 4>;

template <class PixelOf>
void Fill32FromEnd(uint8_t* line, int count, PixelOf pixel_of) {
  for (ptrdiff_t i = ptrdiff_t{count} - 1; i >= 0; --i) {
    const Pixel32 pixel = pixel_of(i);
    std::memcpy(line + 4 * i, pixel.data(), pixel.size());
  }
}

// Repeats in three bytes each gray level that `to_gray` delivers, a chunk at a time.
template <class ToGray>
void WidenGrayTo24(uint8_t* line, int count, ToGray to_gray) {
  constexpr int kChunkPixels = 512;
  uint8_t gray[kChunkPixels];
  for (int done = 0; done < count; done += kChunkPixels) {
    const int pixels = std::min(kChunkPixels, count - done);
    to_gray(gray, done, pixels);
    Line8To24(gray, line + 3 * ptrdiff_t{done}, pixels, nullptr);
  }
}

std::array<uint8_t, 3> ColorOf(uint8_t value, const uint8_t* palette) {
  if (!palette) return {value, value, value};
  return {palette[3 * value], palette[3 * value + 1], palette[3 * value + 2]};
}

}  // namespace

void Line1To4(const uint8_t* source, uint8_t* line, int first, int count) {
  PackNibbles(line, count, [=](int x) { return IsBitSet(source, first + x) ? 0 : 15; });
}

void Line1To8(const uint8_t* source, uint8_t* line, int first, int count) {
  ExpandBits(source, line, first, count, kWhite, kBlack);
}

void Line1To24(const uint8_t* source, uint8_t* line, int first, int count) {
  WidenGrayTo24(line, count, [=](uint8_t* gray, int x, int pixels) { Line1To8(source, gray, first + x, pixels); });
}

void Line1To32(const uint8_t* source, uint8_t* line, int first, int count, uint8_t filler) {
  Fill32FromEnd(line, count, [=](ptrdiff_t i) {
    const uint8_t gray = IsBitSet(source, first + static_cast<int>(i)) ? kBlack : kWhite;
    return Pixel32{gray, gray, gray, filler};
  });
}

void Line1To8TwoValues(const uint8_t* source, uint8_t* line, int count, uint8_t for_clear, uint8_t for_set) {
  ExpandBits(source, line, 0, count, for_clear, for_set);
}

void Line1To8Lut(const uint8_t* source, uint8_t* line, int count, const uint8_t table[2]) {
  ExpandBits(source, line, 0, count, table[0], table[1]);
}

void Line2To8Lut(const uint8_t* source, uint8_t* line, int count, const uint8_t table[4]) {
  for (int x = 0; x < count; ++x) line[x] = table[source[x / 4] >> (6 - 2 * (x % 4)) & 3];
}

void Line2To8(const uint8_t* source, uint8_t* line, int count) {
  constexpr uint8_t kLevels[] = {0x00, 0x55, 0xAA, 0xFF};
  Line2To8Lut(source, line, count, kLevels);
}

void Line2To8Index(const uint8_t* source, uint8_t* line, int count) {
  constexpr uint8_t kValues[] = {0, 1, 2, 3};
  Line2To8Lut(source, line, count, kValues);
}

void Line4To8(const uint8_t* source, uint8_t* line, int first, int count) {
  for (int x = 0; x < count; ++x) line[x] = GetNibble(source, first + x) * kNibbleToByte;
}

void Line4To8Index(const uint8_t* source, uint8_t* line, int count) {
  for (int x = 0; x < count; ++x) line[x] = GetNibble(source, x);
}

void Line4To8Lut(const uint8_t* source, uint8_t* line, int count, const uint8_t table[16]) {
  for (int x = 0; x < count; ++x) line[x] = table[GetNibble(source, x)];
}

void Line4To24Gray(const uint8_t* source, uint8_t* line, int first, int count) {
  WidenGrayTo24(line, count, [=](uint8_t* gray, int x, int pixels) { Line4To8(source, gray, first + x, pixels); });
}

void Line4To24Palette(const uint8_t* source, uint8_t* line, int count, const uint8_t* palette) {
  for (int x = 0; x < count; ++x, line += 3) std::memcpy(line, palette + 3 * GetNibble(source, x), 3);
}

void Line8To24(const uint8_t* source, uint8_t* line, int count, const uint8_t* palette) {
  if (palette) {
    for (int x = 0; x < count; ++x, line += 3) std::memcpy(line, palette + 3 * source[x], 3);
  } else {
    for (int x = 0; x < count; ++x, line += 3) line[0] = line[1] = line[2] = source[x];
  }
}

void Line8To32(const uint8_t* source, uint8_t* line, int count, const uint8_t* palette, uint8_t filler) {
  Fill32FromEnd(line, count, [=](ptrdiff_t i) {
    const auto [red, green, blue] = ColorOf(source[i], palette);
    return Pixel32{blue, green, red, filler};
  });
}

void Line8To32FillerFirst(const uint8_t* source, uint8_t* line, int count, const uint8_t* palette, uint8_t filler) {
  Fill32FromEnd(line, count, [=](ptrdiff_t i) {
    const auto [red, green, blue] = ColorOf(source[i], palette);
    return Pixel32{filler, red, green, blue};
  });
}

void Line24To32Swap(const uint8_t* source, uint8_t* line, int count, uint8_t filler) {
  Fill32FromEnd(line, count, [=](ptrdiff_t i) {
    return Pixel32{source[3 * i + 2], source[3 * i + 1], source[3 * i], filler};
  });
}

void Line24To32(const uint8_t* source, uint8_t* line, int count, uint8_t filler) {
  Fill32FromEnd(line, count, [=](ptrdiff_t i) {
    return Pixel32{filler, source[3 * i], source[3 * i + 1], source[3 * i + 2]};
  });
}

}  // namespace velmora
