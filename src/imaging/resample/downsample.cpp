/*
 * Shrinks an image by a whole factor, averaging each square of source pixels channel by channel.
 * Input with a palette or fewer than 8 bits is widened first and sent through the same function
 * again. The averager for the factor then fills separate bands of target rows in parallel, while
 * both images stay locked.
 */
#include "imaging/resample/downsample.h"

#include <algorithm>
#include <vector>

#include "image/convert/transform.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

template <int kFactor>
void AverageBlocks(const CImage& source, CImage& target, int first_row, int end_row) {
  constexpr int kArea = kFactor * kFactor;
  const int channels = source.GetBitsPerPixel() / 8;
  // Holds column sums over the lines of one block row; four samples of 255 make 1020, which fits
  // 16 bits.
  std::vector<uint16_t> columns(target.RowBytes() * kFactor);
  for (int y = first_row; y < end_row; ++y) {
    std::ranges::fill(columns, 0);
    for (int line = 0; line < kFactor; ++line) {
      const uint8_t* row = source.Row(y * kFactor + line);
      for (size_t i = 0; i < columns.size(); ++i) columns[i] += row[i];
    }
    uint8_t* out = target.Row(y);
    const uint16_t* block = columns.data();
    for (int x = 0; x < target.Width(); ++x, block += kFactor * channels) {
      for (int channel = 0; channel < channels; ++channel) {
        // Half the area is added first to round to the nearest: with factor 3, samples adding up
        // to 13 give 1 and 14 give 2.
        int sum = kArea / 2;
        for (int i = 0; i < kFactor; ++i) sum += block[i * channels + channel];
        *out++ = static_cast<uint8_t>(sum / kArea);
      }
    }
  }
}

constexpr decltype(&AverageBlocks<1>) kAveragers[] = {AverageBlocks<1>, AverageBlocks<2>, AverageBlocks<3>,
                                                      AverageBlocks<4>};

}  // namespace

RECERR DownsampleByFactor(const CImage& source, ImagePtr* result, int factor) {
  if (factor < 1 || factor > std::ssize(kAveragers)) return SetImgErrorCode(API_PARAMETER_ERR);
  if (source.IsPalette() || source.GetBitsPerPixel() < 8) {
    ImagePtr widened;
    RETURN_IF_FAILED(ImgTransform(&source, nullptr, nullptr, source.IsPalette() ? 24 : 8, &widened));
    return DownsampleByFactor(*widened, result, factor);
  }

  const ImageReadLock reading(source);
  if (!reading) return GetImgErrorCode();
  // The resolution shrinks with the size, so the picture keeps its physical dimensions: 300 dots
  // per inch become 150 with factor 2.
  const auto reduced = [factor](SIZE size) { return SIZE{size.cx / factor, size.cy / factor}; };
  auto target = std::make_unique<CImage>();
  target->SetFormat(TOP_DOWN, source.IsBlueFirst() ? COLOR_BGR : COLOR_RGB);
  if (!target->Create(reduced(source.GetSize()), reduced(source.GetResolution()), source.GetBitsPerPixel())) {
    return GetImgErrorCode();
  }
  const ImageWriteLock writing(*target);
  if (!writing) return GetImgErrorCode();
  ParallelBands(target->Height(), ThreadsForArea(source.Width(), source.Height()),
                [&](int begin, int end) { kAveragers[factor - 1](source, *target, begin, end); });
  *result = std::move(target);
  return REC_OK;
}

}  // namespace velmora
