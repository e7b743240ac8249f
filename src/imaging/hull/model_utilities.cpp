/*
 * Offers independent helpers for colours, histograms, outlines and pixel addresses. They keep no
 * state between calls: results go into the return value or into storage that the caller passes in.
 */
#include "imaging/hull/model_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <velmora/errors.h>

#include "core/tunables/tunable.h"

namespace velmora {
namespace {

// Registered so that threshold files may set them; nothing reads them.
INT_THRESHOLD bin_newminmaxfilt("img_bin_newminmaxfilt", 0);
INT_THRESHOLD bin_newgray2colorposition("img_bin_newgray2colorposition", 0);

constexpr int kLargestSide = 200;
constexpr int kThinSide = 4;
constexpr int kSmallestArea = 8;
constexpr size_t kObjectGrowth = 1024;
constexpr int kMostPasses = 10;
constexpr int kLightnessSharpness = 5;
constexpr int kScaleDivisor = 6;

enum class Direction { kNone, kRising, kFalling };

}  // namespace

RECERR ImgPageAWBPostProcess(CPage* /*page*/) { return API_PARAMETER_ERR; }

// Returns 0 only when memory runs out; a component that is skipped returns 1, just like one that
// is stored. Skipped are those with a side over 200, tiny ones (3 x 2 has area 6, while 3 x 3
// passes) and those that touch the clip's border, where they may be cut off.
int CollectModelComponent(const RECT& box, int x, int y, int length, OutlineModelView& model) {
  const int width = box.right - box.left, height = box.bottom - box.top;
  if (width > kLargestSide || height > kLargestSide) return 1;
  if ((width < kThinSide || height < kThinSide) && width * height < kSmallestArea) return 1;
  const RECT& clip = model.clip;
  if (box.left == clip.left || box.top == clip.top || box.right == clip.right || box.bottom == clip.bottom) return 1;
  try {
    if (model.objects.size() == model.objects.capacity()) model.objects.reserve(model.objects.size() + kObjectGrowth);
    model.objects.push_back({x, y, length, 0, kNoChain, 0});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

// Moves the threshold to a weighted mean of the average levels on its two sides until it settles,
// for at most ten passes. `weight` is the upper side's share in percent, 0 to 100. With 10 pixels
// at level 20, 10 at level 100, weight 50 and a start of 50, it settles at 60 with a spread of
// 1600. An empty histogram sets the threshold to 0 and leaves `spread` untouched.
void IterativeThreshold(std::span<const unsigned> histogram, unsigned* threshold, unsigned* spread, unsigned weight) {
  const size_t n = std::min<size_t>(histogram.size(), 256);
  std::vector<unsigned> counts(n), moments(n);
  unsigned count = 0, moment = 0;
  for (size_t i = 0; i < n; ++i) {
    count += histogram[i], moment += static_cast<unsigned>(i) * histogram[i];
    counts[i] = count, moments[i] = moment;
  }
  if (n == 0 || count == 0) {
    *threshold = 0;
    return;
  }
  const unsigned total = count, total_moment = moment;
  unsigned t = std::min<unsigned>(*threshold, static_cast<unsigned>(n - 1));
  unsigned lower = t, upper = t;
  for (int pass = 0; pass < kMostPasses; ++pass) {
    // A side without pixels takes t itself as its average, which avoids a division by zero.
    lower = counts[t] ? moments[t] / counts[t] : t;
    upper = total != counts[t] ? (total_moment - moments[t]) / (total - counts[t]) : t;
    const unsigned next =
        std::min<unsigned>((lower * (100 - weight) + upper * weight + 50) / 100, static_cast<unsigned>(n - 1));
    if (next == t) break;
    t = next;
  }
  const unsigned lower_count = counts[t];
  if (lower_count == 0) {
    *spread = 1;
  } else {
    const unsigned between = (upper - lower) * (upper - lower) * lower_count / total;
    *spread = total == lower_count ? between : (total - lower_count) * between / total;
  }
  *threshold = t;
}

// At 24 bits a change in lightness weighs five times: black against 0x0A0A0A has a Euclidean
// distance of 17 but a lightness difference of 10, so the result is 50. At other depths the
// Euclidean distance itself is multiplied by five. The highest byte is ignored.
unsigned ColorDistance(int first, int second, int bits_per_pixel) {
  const auto byte = [](int color, int i) { return (color >> (8 * i)) & 0xFF; };
  double sum = 0;
  for (int i = 0; i < 3; ++i) sum += std::pow(byte(first, i) - byte(second, i), 2);
  const auto euclidean = static_cast<unsigned>(std::sqrt(sum));
  if (bits_per_pixel != 24) return kLightnessSharpness * euclidean;
  const auto lightness = [&](int color) {
    return (77 * byte(color, 0) + 150 * byte(color, 1) + 29 * byte(color, 2)) >> 8;
  };
  return std::max(euclidean,
                  static_cast<unsigned>(kLightnessSharpness * std::abs(lightness(first) - lightness(second))));
}

// Adds 1 at the level of each local minimum along a row and subtracts 1 at each maximum, so
// entries can be negative: 5 9 3 7 lowers entry 9 and raises entry 3. The histogram is not cleared
// first and needs an entry for each level that occurs. `plateau` matters only for flat stretches
// at a row's start or end: without it, 9 5 5 raises entry 5.
void ExtremaHistogram(const uint8_t* rows, ptrdiff_t stride, SIZE size, std::span<int> histogram, bool plateau) {
  if (size.cy < 1 || size.cx < 2) return;
  for (int y = 0; y < size.cy; ++y) {
    const uint8_t* row = rows + y * stride;
    Direction direction = Direction::kNone;
    for (int x = 1; x < size.cx; ++x) {
      const int before = row[x - 1], now = row[x];
      if (now == before && plateau) continue;
      const bool rises = now >= before;  // a flat step rises unless plateaus are kept
      if (!rises && direction == Direction::kRising) {
        --histogram[static_cast<size_t>(before)];
      } else if (rises && direction == Direction::kFalling) {
        ++histogram[static_cast<size_t>(before)];
      }
      direction = rises ? Direction::kRising : Direction::kFalling;
    }
  }
}

// Scales row and column by scale / 6, rounding down. The column is rounded before it is multiplied
// by 3, so the address is always the first byte of a pixel: column 5 at scale 9 gives pixel 7,
// byte 21.
uint8_t* PixelAddress24(uint8_t* base, int row, int column, int scale, ptrdiff_t stride) {
  return base + static_cast<ptrdiff_t>(row * scale / kScaleDivisor) * stride + (column * scale / kScaleDivisor) * 3;
}

uint8_t* PixelAddress8(uint8_t* base, int row, int column, int scale, ptrdiff_t stride) {
  return base + static_cast<ptrdiff_t>(row * scale / kScaleDivisor) * stride + column * scale / kScaleDivisor;
}

}  // namespace velmora
