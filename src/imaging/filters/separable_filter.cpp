#include "imaging/filters/separable_filter.h"

#include <algorithm>
#include <array>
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

// A kernel of ones is a moving box: each of its sums is the one before it with a pixel in and a pixel out, which
// gives the same numbers as the taps summed one by one at a cost that does not grow with the kernel.
bool IsBox(const LineKernel& kernel) {
  return std::ranges::all_of(kernel.weights, [](int weight) { return weight == 1; }) &&
         (kernel.norm == 0 || kernel.norm == Taps(kernel));
}

// The rounded means of sums of up to kMaxTaps pixels, by the reciprocal of each count.
class BoxMeans {
 public:
  BoxMeans() {
    for (int count = 1; count <= kMaxTaps; ++count) reciprocals_[count] = 1.0f / count;
  }

  // As in Convolve, half a unit keeps the product clear of the whole numbers: it truncates to the exact quotient.
  uint8_t operator()(uint32_t sum, int count) const {
    return static_cast<uint8_t>(static_cast<int>((sum + count / 2 + 0.5f) * reciprocals_[count]));
  }

  // The means of many sums of one count; the targets alias nothing, so the loop runs many at a time.
  template <class Sum>
  void Store(const Sum* __restrict sums, int length, int count, uint8_t* __restrict targets) const {
    const float offset = count / 2 + 0.5f, reciprocal = reciprocals_[count];
    for (int i = 0; i < length; ++i)
      targets[i] = static_cast<uint8_t>(static_cast<int>((sums[i] + offset) * reciprocal));
  }

 private:
  std::array<float, kMaxTaps + 1> reciprocals_{};
};

// The pixels of a line in [first, end) that the box around `position` covers.
struct BoxSpan {
  BoxSpan(int position, int reach, int length)
      : first(std::max(position - reach, 0)), end(std::min(position + reach + 1, length)) {}
  int Count() const { return end - first; }
  int first, end;
};

// `sums[i]` is the sum of the line's bytes before byte i that belong to the same component, so that a box is the
// difference of two of them.
void BoxFilterLine(const uint8_t* line, int pixel_bytes, int width, int reach, const BoxMeans& means,
                   std::vector<uint32_t>& sums, std::vector<uint32_t>& scratch, uint8_t* target) {
  const int bytes = width * pixel_bytes;
  sums.resize(static_cast<size_t>(bytes) + pixel_bytes);
  std::fill_n(sums.begin(), pixel_bytes, 0);
  // Each component's sum is carried in a register: read back from the array, each would wait for its own store.
  for (int component = 0; component < pixel_bytes; ++component) {
    uint32_t running = 0;
    for (int i = component; i < bytes; i += pixel_bytes) sums[i + pixel_bytes] = running += line[i];
  }
  const auto mean_at = [&](int x, int component) {
    const BoxSpan span(x, reach, width);
    const int end = span.end * pixel_bytes + component, first = span.first * pixel_bytes + component;
    return means(sums[end] - sums[first], span.Count());
  };
  const int inner_end = width - reach;
  for (int x = 0; x < std::min(reach, width); ++x) {
    for (int component = 0; component < pixel_bytes; ++component)
      target[x * pixel_bytes + component] = mean_at(x, component);
  }
  const int taps = 2 * reach + 1, lead = (reach + 1) * pixel_bytes, lag = reach * pixel_bytes;
  const int inner_first = reach * pixel_bytes, inner_bytes = (inner_end - reach) * pixel_bytes;
  std::vector<uint32_t>& boxes = scratch;
  boxes.resize(inner_bytes);
  for (int i = 0; i < inner_bytes; ++i) boxes[i] = sums[inner_first + i + lead] - sums[inner_first + i - lag];
  means.Store(boxes.data(), inner_bytes, taps, target + inner_first);
  for (int x = std::max(inner_end, reach); x < width; ++x) {
    for (int component = 0; component < pixel_bytes; ++component)
      target[x * pixel_bytes + component] = mean_at(x, component);
  }
}

void BoxFilterRows(PixelRows rows, SIZE size, int pixel_bytes, int reach) {
  const BoxMeans means;
  ParallelBands(size.cy, ThreadsForArea(size.cx, size.cy), [&](int top, int bottom) {
    std::vector<uint32_t> sums, boxes;
    for (int y = top; y < bottom; ++y) BoxFilterLine(rows[y], pixel_bytes, size.cx, reach, means, sums, boxes, rows[y]);
  });
}

void AddRow(const uint8_t* __restrict row, int bytes, uint16_t* __restrict sums) {
  for (int i = 0; i < bytes; ++i) sums[i] += row[i];
}

void SubtractRow(const uint8_t* __restrict row, int bytes, uint16_t* __restrict sums) {
  for (int i = 0; i < bytes; ++i) sums[i] -= row[i];
}

// Down the columns the running sums of a band of rows move a row at a time, for all the bytes of a row at once.
void BoxFilterColumns(PixelRows rows, int bytes, int height, int reach) {
  const BoxMeans means;
  std::vector<uint8_t> copy(static_cast<size_t>(bytes) * height);
  const PixelRows source = {copy.data(), bytes};
  for (int y = 0; y < height; ++y) std::copy_n(rows[y], bytes, source[y]);
  ParallelBands(height, ThreadsForArea(bytes, height), [&](int top, int bottom) {
    std::vector<uint16_t> sums(bytes, 0);
    BoxSpan window(top, reach, height);
    for (int y = window.first; y < window.end; ++y) AddRow(source[y], bytes, sums.data());
    for (int y = top; y < bottom; ++y) {
      const BoxSpan span(y, reach, height);
      if (span.end > window.end) AddRow(source[window.end], bytes, sums.data());
      if (span.first > window.first) SubtractRow(source[window.first], bytes, sums.data());
      window = span;
      means.Store(sums.data(), bytes, span.Count(), rows[y]);
    }
  });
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
  if (Taps(horizontal) > 1 && IsBox(horizontal)) {
    BoxFilterRows(rows, SizeOf(rect), pixel_bytes, Taps(horizontal) / 2);
  } else if (Taps(horizontal) > 1) {
    FilterRows(rows, SizeOf(rect), pixel_bytes, horizontal);
  }
  if (Taps(vertical) > 1 && IsBox(vertical)) {
    BoxFilterColumns(rows, Width(rect) * pixel_bytes, Height(rect), Taps(vertical) / 2);
  } else if (Taps(vertical) > 1) {
    FilterColumns(rows, Width(rect) * pixel_bytes, Height(rect), vertical);
  }
  return REC_OK;
}

}  // namespace velmora
