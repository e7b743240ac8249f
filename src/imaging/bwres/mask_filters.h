// Examining and rewriting 1-bit images through patterns of 5 x 5 pixels. Outside the image is white.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "image/image.h"

namespace velmora {

struct mask_5x5 {
  enum Cell : uint8_t { kClear = 0, kSet = 1, kAny = 2 };

  std::array<uint8_t, 25> cells;  // row by row; the middle one stands on the pixel
  std::array<uint8_t, 4> flags;   // the 2 x 2 pixels that it becomes, row by row
  int32_t count;                  // the orientations that CreateLargePic tries
  uint32_t selection_bit;
};

// From a picture such as "????? ??oo? ?ooX? ?oX?? ?X???" (set, clear, any) and flags such as "0001".
constexpr mask_5x5 Pattern5x5(std::string_view picture, std::string_view flags, int count, uint32_t selection_bit) {
  mask_5x5 pattern{{}, {}, count, selection_bit};
  for (int i = 0; i < 25; ++i) {
    const char cell = picture[i + i / 5];
    pattern.cells[i] = cell == 'X' ? mask_5x5::kSet : cell == 'o' ? mask_5x5::kClear : mask_5x5::kAny;
  }
  for (int i = 0; i < 4; ++i) pattern.flags[i] = flags[i] == '1';
  return pattern;
}

// One orientation of a pattern. Cell n is bit 24 - n.
struct mask_5x5_bits {
  static constexpr uint32_t kTopLeft = 0x20000, kTopRight = 0x10000, kBottomLeft = 0x2, kBottomRight = 0x1;

  uint32_t care;
  uint32_t value;
  uint32_t flags;
};

// Appends the pattern's distinct turned and mirrored forms, and returns their number.
int CompileMask5x5(const mask_5x5& pattern, std::vector<mask_5x5_bits>& masks);

// For each pattern, the pixels that it is the first to match.
RECERR Hist5x5(const CImage* image, std::span<const mask_5x5> patterns, unsigned* counts);

// Each pixel becomes the last flag of the first selected pattern that matches it, and white without one.
RECERR CustomFilt25(CImage* image, std::span<const mask_5x5> patterns, uint32_t selection);

// The pixels on ragged stroke borders; 0 after a failure.
int SplittinessCount(const CImage* image);

}  // namespace velmora
