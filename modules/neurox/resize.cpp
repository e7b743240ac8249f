/*
 * Scales an image bilinearly in fixed point. Column and row taps are computed once, then shared
 * read-only by bands of target rows; each row blends two source rows into a line, then pairs of
 * that line's pixels into the output.
 */
#include "image/convert/resize.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/worker_pool.h"
#include "neurox/neurox.h"

namespace velmora::neurox {
namespace {

// Both passes together scale a byte by 22 bits: 255 << 22 plus rounding still fits in 32 bits.
constexpr int kWeightBits = 11;
constexpr uint32_t kWholeWeight = 1 << kWeightBits;

// The two source pixels between whose centres a target pixel's centre lies.
struct Tap {
  int first;
  int second;
  // From 0 to kWholeWeight inclusive.
  uint32_t weight;  // of the second

  uint32_t Mix(uint32_t a, uint32_t b) const { return a * (kWholeWeight - weight) + b * weight; }
};

std::vector<Tap> Taps(int from, int to) {
  std::vector<Tap> taps(to);
  for (int i = 0; i < to; ++i) {
    // Going from 4 pixels to 2, target 0 lies at 0.5: pixels 0 and 1, weight 1024. Enlarging puts
    // the outer centres beyond the edge, hence the clamp.
    const double centre = std::clamp((i + 0.5) * from / to - 0.5, 0.0, from - 1.0);
    const int first = static_cast<int>(centre);
    taps[i] = {first, std::min(first + 1, from - 1),
               static_cast<uint32_t>(std::lround((centre - first) * kWholeWeight))};
  }
  return taps;
}

}  // namespace

RECERR ResizeLinear(const CImage& source, SIZE size, CImage& target) {
  const size_t channels = PlainChannels(source);
  if (channels == 0) return GetImgErrorCode();
  const ImageReadLock reading(source);
  if (!reading || !CreateResized(source, size, source.GetBitsPerPixel(), target)) return GetImgErrorCode();
  const ImageWriteLock writing(target);
  if (!writing) return GetImgErrorCode();

  const std::vector<Tap> columns = Taps(source.Width(), size.cx), rows = Taps(source.Height(), size.cy);
  ParallelBands(size.cy, ThreadsForArea(size.cx, size.cy), [&](int begin, int end) {
    // Each band has its own line, holding sums still scaled by kWholeWeight.
    std::vector<uint32_t> line(source.RowBytes());
    for (int y = begin; y < end; ++y) {
      const Tap row = rows[y];
      const uint8_t *upper = source.Row(row.first), *lower = source.Row(row.second);
      for (size_t i = 0; i < line.size(); ++i) line[i] = row.Mix(upper[i], lower[i]);
      uint8_t* out = target.Row(y);
      for (const Tap& column : columns) {
        for (size_t i = 0; i < channels; ++i) {
          // Adding half the divisor before the shift rounds to nearest.
          const uint32_t sum = column.Mix(line[column.first * channels + i], line[column.second * channels + i]);
          *out++ = static_cast<uint8_t>((sum + kWholeWeight * kWholeWeight / 2) >> 2 * kWeightBits);
        }
      }
    }
  });
  return REC_OK;
}

}  // namespace velmora::neurox
