#include "image/kernels/convolution.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "image/image_rows.h"
#include "image/kernels/row_arithmetic.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

// Convolves row after row. Sums are kept in 16 bits when the kernel cannot overflow them, which doubles the speed.
template <class Sum>
class RowConvolver {
  using Quotient = decltype(+Sum());

 public:
  RowConvolver(ConstPixelRows source, SIZE size, const ConvolutionKernel& kernel)
      : source_(source), size_(size), kernel_(kernel), padded_(size.cx + kernel.width - 1), sums_(size.cx) {}

  void Convolve(int y, uint8_t* target) {
    std::ranges::fill(sums_, 0);
    int64_t divisor = kernel_.divisor;
    for (int i = 0; i < kernel_.height; ++i) {
      const std::span<const int> weights = kernel_.weights.subspan(i * kernel_.width, kernel_.width);
      const int source_y = y - (i - kernel_.height / 2);
      if (source_y >= 0 && source_y < size_.cy) {
        AddRow(source_[source_y], weights);
      } else {
        divisor -= std::reduce(weights.begin(), weights.end(), int64_t{0});
      }
    }
    // A double divides these integers exactly, and several at a time.
    const double exact_divisor = divisor == 0 ? 1.0 : static_cast<double>(divisor);
    const double addend = kernel_.addend;
    const Sum* sums = sums_.data();
    for (int x = 0, width = size_.cx; x < width; ++x) {
      const auto quotient = static_cast<Quotient>((sums[x] + addend) / exact_divisor);
      target[x] = static_cast<uint8_t>(std::clamp<Quotient>(quotient, 0, 255));
    }
  }

 private:
  void AddRow(const uint8_t* row, std::span<const int> weights) {
    const int width = size_.cx;
    const int left_margin = kernel_.width - 1 - kernel_.width / 2;
    auto end = std::fill_n(padded_.begin(), left_margin, row[0]);
    std::fill(std::copy_n(row, width, end), padded_.end(), row[width - 1]);
    for (int i = 0; i < kernel_.width; ++i) {
      if (weights[i] != 0) MultiplyAdd(weights[i], padded_.data() + kernel_.width - 1 - i);
    }
  }

  void MultiplyAdd(int weight, const uint8_t* pixels) {
    Sum* sums = sums_.data();
    const size_t count = sums_.size();
    if constexpr (sizeof(Sum) == sizeof(int16_t)) {
      ConvKernelMulAdd8to16(reinterpret_cast<int16_t*>(sums), weight, pixels, count);
    } else {
      for (size_t x = 0; x < count; ++x) sums[x] += Sum{weight} * pixels[x];
    }
  }

  ConstPixelRows source_;
  SIZE size_;
  const ConvolutionKernel& kernel_;
  std::vector<uint8_t> padded_;
  std::vector<Sum> sums_;
};

template <class Sum>
bool ConvolveIfItFits(PixelRows target, ConstPixelRows source, SIZE size, const ConvolutionKernel& kernel) {
  int64_t lowest = 0;
  int64_t highest = 0;
  for (const int weight : kernel.weights) (weight < 0 ? lowest : highest) += int64_t{weight} * 255;
  if (!std::in_range<Sum>(lowest) || !std::in_range<Sum>(highest)) return false;
  const int64_t largest_dividend = highest - lowest + std::abs(int64_t{kernel.addend});
  if (sizeof(Sum) < sizeof(int64_t) && largest_dividend > INT32_MAX) return false;
  ParallelBands(size.cy, ThreadsForArea(size.cx, size.cy), [&](int begin, int end) {
    RowConvolver<Sum> convolver(source, size, kernel);
    for (int y = begin; y < end; ++y) convolver.Convolve(y, target[y]);
  });
  return true;
}

// Four-point Lagrange interpolation at the positions of a line that is enlarged by a whole factor.
class CubicSampler {
 public:
  CubicSampler(int factor, int source_count) : factor_(factor), last_(source_count - 1) {}

  // `sample(i)` is source pixel i.
  template <class Sample>
  uint8_t At(int position, Sample sample) const {
    const int64_t n = factor_;
    const int shifted = position - factor_ / 2 + factor_;
    const int before = shifted / factor_ - 1;
    const int64_t t = shifted % factor_;
    const int64_t weights[] = {-t * (t - n) * (t - 2 * n), 3 * (t + n) * (t - n) * (t - 2 * n),
                               -3 * (t + n) * t * (t - 2 * n), (t + n) * t * (t - n)};
    const int64_t unit = 6 * n * n * n;
    int64_t sum = unit / 2;
    for (int i = 0; i < 4; ++i) sum += weights[i] * sample(std::clamp(before - 1 + i, 0, last_));
    return static_cast<uint8_t>(std::clamp<int64_t>(sum / unit, 0, 255));
  }

 private:
  int factor_;
  int last_;
};

}  // namespace

bool convolution(PixelRows target, ConstPixelRows source, SIZE size, const ConvolutionKernel& kernel) {
  const bool complete =
      kernel.width > 0 && kernel.height > 0 && std::ssize(kernel.weights) >= int64_t{kernel.width} * kernel.height;
  if (kernel.divisor == 0 || !complete) return SetImgErrorCodeB(API_PARAMETER_ERR);
  if (size.cx < 1 || size.cy < 1) return true;
  return ConvolveIfItFits<uint16_t>(target, source, size, kernel) ||
         ConvolveIfItFits<int16_t>(target, source, size, kernel) ||
         ConvolveIfItFits<int32_t>(target, source, size, kernel) ||
         ConvolveIfItFits<int64_t>(target, source, size, kernel);
}

ImagePtr convolution(const CImage* source, const ConvolutionKernel& kernel) {
  const auto locked = LockArea(source, nullptr, {8});
  auto result = std::make_unique<CImage>();
  if (!locked || !result->Create16(source->GetSize(), source->GetResolution(), 8)) return nullptr;
  const ImageWriteLock writing(*result);
  if (!writing || !convolution(RowsOf(*result), locked->rows, source->GetSize(), kernel)) return nullptr;
  return result;
}

void CubicUpscale8(PixelRows target, ConstPixelRows source, SIZE size, int factor) {
  const int width = size.cx * factor;
  const auto widened = [&](int y) { return target[y * factor + factor / 2]; };
  const CubicSampler across(factor, size.cx);
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < width; ++x) widened(y)[x] = across.At(x, [&](int i) { return source[y][i]; });
  }
  const CubicSampler down(factor, size.cy);
  for (int y = 0; y < size.cy * factor; ++y) {
    if (y % factor == factor / 2) continue;
    for (int x = 0; x < width; ++x) target[y][x] = down.At(y, [&](int i) { return widened(i)[x]; });
  }
}

}  // namespace velmora
