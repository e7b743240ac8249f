// The walk over the 5 x 5 neighbourhoods of a 1-bit image that the mask filters and the doublers share.
#pragma once

#include <algorithm>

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
    for (const int index : candidates_[Middle(word)]) {
      if ((word & masks_[index].care) == masks_[index].value) return index;
    }
    return -1;
  }
  const mask_5x5_bits& operator[](int index) const { return masks_[index]; }

  // Whether any mask may match a neighbourhood whose middle 3 x 3, row by row from the top, are these nine bits.
  bool MayMatch(uint32_t middle) const { return !candidates_[middle].empty(); }

 private:
  static constexpr uint32_t Middle(uint32_t word) { return (word >> 10 & 0700) | (word >> 8 & 070) | (word >> 6 & 07); }

  std::vector<mask_5x5_bits> masks_;
  std::vector<std::vector<int>> candidates_;
};

inline int ThreadsForMasks(const CImage& image) { return std::clamp(image.Height() / 128, 1, kUsualThreads); }

// Calls `visit(x, mask index)` for each pixel of row y of a locked image that matches a mask.
template <class Visit>
void ForEachMatch(const CImage& image, int y, const MaskMatcher& matcher, Visit visit) {
  const int width = image.Width(), bytes = BytesForBits(width);
  const bool skips_white = matcher.Match(0) < 0;
  std::array<const uint8_t*, 5> rows;
  for (int i = 0; i < 5; ++i) rows[i] = y + i - 2 >= 0 && y + i - 2 < image.Height() ? image.Row(y + i - 2) : nullptr;

  // Three bytes of each row; the pixels of the middle one are judged.
  std::array<uint32_t, 5> windows{};
  for (int next = 0; next <= bytes; ++next) {
    const uint8_t valid = next + 1 < bytes ? 0xFF : PixelsBefore(width);
    uint32_t any = 0;
    for (int i = 0; i < 5; ++i) {
      windows[i] = windows[i] << 8 | (rows[i] && next < bytes ? rows[i][next] & valid : 0);
      any |= windows[i];
    }
    if (next == 0 || (skips_white && (any & 0x03FFC0) == 0)) continue;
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
