// The walk over the 5 x 5 neighbourhoods of a 1-bit image that the mask filters and the doublers share.
#pragma once

#include <algorithm>
#include <array>

#include "image/kernels/bit_words.h"
#include "image/worker_pool.h"
#include "imaging/bwres/mask_filters.h"

namespace velmora {

inline constexpr uint32_t kAllCells = (1 << 25) - 1;

// The eight symmetries of the square.
enum class Symmetry { kNone, kLeftTurn, kHalfTurn, kRightTurn, kMirror, kAntiDiagonal, kFlip, kDiagonal };

mask_5x5_bits Oriented(const mask_5x5& pattern, Symmetry symmetry);

// The distinct orientations of the patterns that share a bit with `selection`.
std::vector<mask_5x5_bits> CompileSelection(std::span<const mask_5x5> patterns, uint32_t selection);

// Finds the first of a list of masks that matches. Most neighbourhoods are told by their middle 3 x 3 to match none.
class MaskMatcher {
 public:
  explicit MaskMatcher(std::vector<mask_5x5_bits> masks);

  // The index of the mask, or -1.
  int Match(uint32_t word) const {
    const uint32_t middle = Middle(word);
    for (uint32_t i = first_[middle]; i < first_[middle + 1]; ++i) {
      const mask_5x5_bits& mask = masks_[candidates_[i]];
      if ((word & mask.care) == mask.value) return static_cast<int>(candidates_[i]);
    }
    return -1;
  }
  const mask_5x5_bits& operator[](int index) const { return masks_[index]; }

  // Whether any mask may match a neighbourhood whose middle 3 x 3, row by row from the top, are these nine bits.
  bool MayMatch(uint32_t middle) const { return may_match_[middle / 64] >> (middle % 64) & 1; }

 private:
  static constexpr uint32_t Middle(uint32_t word) { return (word >> 10 & 0700) | (word >> 8 & 070) | (word >> 6 & 07); }
  static constexpr uint32_t kMiddles = 1 << 9;

  std::vector<mask_5x5_bits> masks_;
  // The masks that may match each middle 3 x 3, in the order of the list, from first_[middle] to first_[middle + 1].
  std::vector<uint32_t> candidates_;
  std::array<uint32_t, kMiddles + 1> first_{};
  std::array<uint64_t, kMiddles / 64> may_match_{};
};

inline constexpr int kWordBytes = 8;               // of a 64-bit word of pixels
inline constexpr uint32_t kThreeBytes = 0xFFFFFF;  // what a window of one row holds

inline int ThreadsForMasks(const CImage& image) { return std::clamp(image.Height() / 128, 1, kUsualThreads); }

// Calls `visit(x, mask index)` for each pixel of row y of a locked image that matches a mask.
template <class Visit>
void ForEachMatch(const CImage& image, int y, const MaskMatcher& matcher, Visit visit) {
  const int width = image.Width(), bytes = BytesForBits(width);
  const bool skips_white = matcher.Match(0) < 0;
  // A byte whose pixels and their next neighbours are all white holds no pixel to judge when no mask may match a
  // white middle 3 x 3.
  const bool skips_white_middles = !matcher.MayMatch(0);
  std::array<const uint8_t*, 5> rows;
  for (int i = 0; i < 5; ++i) rows[i] = y + i - 2 >= 0 && y + i - 2 < image.Height() ? image.Row(y + i - 2) : nullptr;
  const bool inner_row = std::ranges::none_of(rows, [](const uint8_t* row) { return row == nullptr; });
  // Eight bytes from `next` that are white in all five rows, short of the row's last byte.
  const auto white_stretch = [&](int next) {
    if (next + kWordBytes >= bytes) return false;
    uint64_t ink = 0;
    for (const uint8_t* row : rows) ink |= LoadPixelWord(row + next);
    return ink == 0;
  };

  // Three bytes of each row; the pixels of the middle one are judged.
  std::array<uint32_t, 5> windows{};
  for (int next = 0; next <= bytes; ++next) {
    // Where the windows hold only white, a white stretch holds no pixel to judge and leaves them white: the paper
    // between lines and words is passed eight bytes at a time.
    if (skips_white && inner_row && next > 0 && (windows[0] | windows[1] | windows[2] | windows[3] | windows[4]) == 0 &&
        white_stretch(next)) {
      next += kWordBytes - 1;
      continue;
    }
    const uint8_t valid = next + 1 < bytes ? 0xFF : PixelsBefore(width);
    uint32_t any = 0;
    for (int i = 0; i < 5; ++i) {
      windows[i] = (windows[i] << 8 | (rows[i] && next < bytes ? rows[i][next] & valid : 0)) & kThreeBytes;
      any |= windows[i];
    }
    if (next == 0 || (skips_white && (any & 0x03FFC0) == 0)) continue;
    if (skips_white_middles && ((windows[1] | windows[2] | windows[3]) & 0x01FF80) == 0) continue;
    for (int x = (next - 1) * 8; x < std::min(next * 8, width); ++x) {
      // The middle 3 x 3 rules most neighbourhoods out before the whole 5 x 5 is gathered.
      const int middle_shift = 14 - (x & 7);
      const uint32_t middle = (windows[1] >> middle_shift & 7) << 6 | (windows[2] >> middle_shift & 7) << 3 |
                              (windows[3] >> middle_shift & 7);
      if (!matcher.MayMatch(middle)) continue;
      uint32_t word = 0;
      for (const uint32_t window : windows) word = word << 5 | (window >> (13 - (x & 7)) & 31);
      if (const int index = matcher.Match(word); index >= 0) visit(x, index);
    }
  }
}

}  // namespace velmora
