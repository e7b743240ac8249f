#include "imaging/filters/separable_filter.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "geometry/rect.h"
#include "image/kernels/bit_words.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int kMaxTaps = 63;

int Taps(const LineKernel& kernel) { return static_cast<int>(kernel.weights.size()); }
bool IsValid(const LineKernel& kernel) { return kernel.weights.size() <= kMaxTaps && Taps(kernel) % 2 == 1; }

// The taps that serve one position of a line.
struct TapSet {
  TapSet(const LineKernel& kernel, int position, int length) {
    const int reach = Taps(kernel) / 2;
    const int before = std::min(reach, position), after = std::min(reach, length - 1 - position);
    first = position - before;
    weights = kernel.weights.subspan(reach - before, before + after + 1);
    const int64_t sum = std::accumulate(weights.begin(), weights.end(), int64_t{0});
    divisor = before == reach && after == reach && kernel.norm != 0 ? kernel.norm : sum != 0 ? sum : 1;
    narrow = divisor > 0 && std::ranges::min(weights) >= 0 && 255 * sum + divisor / 2 <= UINT16_MAX;
  }

  int first;  // the position under the first weight
  std::span<const int> weights;
  int64_t divisor;
  bool narrow;  // the sums fit 16 bits, of which a vector holds many
};

// Writes `count` bytes, each from the bytes `step` apart that start at the same index of `source`.
void Convolve(const TapSet& taps, const uint8_t* source, ptrdiff_t step, int count, uint8_t* target,
              uint16_t* __restrict sums) {
  if (!taps.narrow || count < 8) {
    for (int i = 0; i < count; ++i) {
      int64_t sum = taps.divisor / 2;
      for (ptrdiff_t k = 0; k < std::ssize(taps.weights); ++k) sum += int64_t{taps.weights[k]} * source[i + k * step];
      target[i] = std::clamp<int64_t>(sum / taps.divisor, 0, 255);
    }
    return;
  }
  std::fill_n(sums, count, taps.divisor / 2);
  for (ptrdiff_t k = 0; k < std::ssize(taps.weights); ++k) {
    const uint8_t* line = source + k * step;
    const uint16_t weight = taps.weights[k];
    for (int i = 0; i < count; ++i) sums[i] += weight * line[i];
  }
  // Half a unit keeps the product clear of the whole numbers, so it truncates to the exact quotient.
  const float reciprocal = 1.0f / taps.divisor;
  for (int i = 0; i < count; ++i) target[i] = std::min(static_cast<int>((sums[i] + 0.5f) * reciprocal), 255);
}

void FilterRows(PixelRows rows, SIZE size, int pixel_bytes, const LineKernel& kernel) {
  const int reach = Taps(kernel) / 2, bytes = size.cx * pixel_bytes;
  const TapSet inner(kernel, reach, size.cx);
  std::vector<std::pair<int, TapSet>> borders;
  for (int i = 0; i < reach; ++i) {
    for (const int x : {i, size.cx - 1 - i}) borders.emplace_back(x, TapSet(kernel, x, size.cx));
  }
  ParallelBands(size.cy, ThreadsForArea(size.cx, size.cy), [&](int top, int bottom) {
    std::vector<uint8_t> line(bytes);
    std::vector<uint16_t> sums(bytes);
    for (int y = top; y < bottom; ++y) {
      std::copy_n(rows[y], bytes, line.data());
      const auto write = [&](const TapSet& taps, int x, int pixels) {
        Convolve(taps, &line[taps.first * pixel_bytes], pixel_bytes, pixels * pixel_bytes, rows[y] + x * pixel_bytes,
                 sums.data());
      };
      write(inner, reach, size.cx - 2 * reach);
      for (const auto& [x, taps] : borders) write(taps, x, 1);
    }
  });
}

void FilterColumns(PixelRows rows, int bytes, int height, const LineKernel& kernel) {
  std::vector<uint8_t> copy(static_cast<size_t>(bytes) * height);
  const PixelRows source = {copy.data(), bytes};
  for (int y = 0; y < height; ++y) std::copy_n(rows[y], bytes, source[y]);
  ParallelBands(height, ThreadsForArea(bytes, height), [&](int top, int bottom) {
    std::vector<uint16_t> sums(bytes);
    for (int y = top; y < bottom; ++y) {
      const TapSet taps(kernel, y, height);
      Convolve(taps, source[taps.first], source.stride, bytes, rows[y], sums.data());
    }
  });
}

}  // namespace

RECERR SeparableFilter(CImage* image, const RECT* area, LineKernel horizontal, LineKernel vertical) {
  if (image->GetBitsPerPixel() < 8) return IMG_BITSPERPIXEL_ERR;
  RECT rect;
  if (!IsValid(horizontal) || !IsValid(vertical) || !image->GetValidRect(area, &rect)) return API_PARAMETER_ERR;
  if (Width(rect) < Taps(horizontal) || Height(rect) < Taps(vertical)) return REC_OK;
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  const int pixel_bytes = image->GetBitsPerPixel() / 8;
  const PixelRows rows = {image->Row(rect.top) + rect.left * pixel_bytes, image->Stride()};
  if (Taps(horizontal) > 1) FilterRows(rows, SizeOf(rect), pixel_bytes, horizontal);
  if (Taps(vertical) > 1) FilterColumns(rows, Width(rect) * pixel_bytes, Height(rect), vertical);
  return REC_OK;
}

}  // namespace velmora
