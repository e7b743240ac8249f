/*
 * Resizes an image in whichever of three ways fits the sizes. A reduction by one whole factor goes
 * to ImgTransform, other reductions are averaged here with exact area weights, and enlargements go
 * to LNNResizeImg. A size that grows along one axis and shrinks along the other takes two passes
 * through the same entry point. Sources whose pixels cannot be averaged or interpolated as they
 * are first become plain gray or colour copies.
 */
#include "image/convert/resize.h"

#include <algorithm>
#include <vector>

#include "geometry/rect.h"
#include "image/convert/transform.h"
#include "image/neural/neural_net.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int kResampleThreads = 8;

// How much of each source pixel lies under each target pixel along one axis. A source pixel is `to` units long and a
// target pixel `from` units, so the weights of a target pixel add up to `from`.
class Coverage {
 public:
  // From 5 pixels to 2, target 0 spans units 0 to 5 and gets weights 2, 2, 1 from source 0 on;
  // target 1 spans 5 to 10 and gets 1, 2, 2 from source 2 on. Positions are 64-bit because i *
  // from can outgrow an int.
  Coverage(int from, int to) {
    for (int64_t i = 0; i < to; ++i) {
      const int64_t begin = i * from, end = begin + from;
      first_source_.push_back(static_cast<int>(begin / to));
      for (int64_t edge = begin / to * to; edge < end; edge += to) {
        weights_.push_back(static_cast<uint32_t>(std::min(edge + to, end) - std::max(edge, begin)));
      }
      first_weight_.push_back(weights_.size());
    }
  }

  int FirstSource(int i) const { return first_source_[i]; }
  std::span<const uint32_t> Weights(int i) const {
    return {weights_.data() + first_weight_[i], weights_.data() + first_weight_[i + 1]};
  }

 private:
  std::vector<int> first_source_;
  // Starts with 0 and gains one end per target pixel, so Weights can read entry i + 1 for the last
  // pixel too.
  std::vector<size_t> first_weight_ = {0};
  std::vector<uint32_t> weights_;
};

void AddRow(const CImage& source, int y, uint64_t weight, std::span<uint64_t> sums) {
  const uint8_t* row = source.Row(y);
  if (source.GetBitsPerPixel() == 1) {
    // The highest bit is the leftmost pixel, and a set bit is black: it adds nothing, while a
    // clear one counts as 255.
    for (size_t x = 0; x < sums.size(); ++x) sums[x] += row[x / 8] & 0x80 >> x % 8 ? 0 : 255 * weight;
  } else {
    for (size_t i = 0; i < sums.size(); ++i) sums[i] += row[i] * weight;
  }
}

// For a source of 1, 8, 24 or 32 bits without a palette.
RECERR ResampleShrink(const CImage& source, SIZE size, CImage& target) {
  const ImageReadLock reading(source);
  const int channels = std::max(source.GetBitsPerPixel() / 8, 1);
  if (!reading || !CreateResized(source, size, 8 * channels, target)) return GetImgErrorCode();
  const ImageWriteLock writing(target);
  if (!writing) return GetImgErrorCode();

  const Coverage columns(source.Width(), size.cx), rows(source.Height(), size.cy);
  // The weights add up to the width along one axis and to the height along the other, so this is
  // the total weight of a target pixel. Half of it is added before the division to round.
  const uint64_t area = Area(source.Bounds());
  ParallelBands(size.cy, kResampleThreads, [&](int begin, int end) {
    std::vector<uint64_t> sums(static_cast<size_t>(source.Width()) * channels);
    for (int y = begin; y < end; ++y) {
      std::ranges::fill(sums, 0);
      for (int line = rows.FirstSource(y); const uint32_t weight : rows.Weights(y))
        AddRow(source, line++, weight, sums);
      uint8_t* out = target.Row(y);
      for (int x = 0; x < size.cx; ++x) {
        for (int channel = 0; channel < channels; ++channel) {
          size_t column = columns.FirstSource(x);
          uint64_t sum = area / 2;
          for (const uint32_t weight : columns.Weights(x)) sum += weight * sums[column++ * channels + channel];
          *out++ = static_cast<uint8_t>(sum / area);
        }
      }
    }
  });
  return REC_OK;
}

// 600 by 400 to 300 by 200 passes with a factor of 2; to 300 by 100 fails, as the factors are 2
// and 4. An equal size passes with a factor of 1.
bool IsWholeReduction(SIZE from, SIZE to) {
  return from.cx % to.cx == 0 && from.cy % to.cy == 0 && from.cx / to.cx == from.cy / to.cy;
}

}  // namespace

bool CreateResized(const CImage& source, SIZE size, int bits_per_pixel, CImage& target) {
  // Rounded, and never below one dot per inch, which an image must have.
  const auto scaled = [](int64_t resolution, int from, int to) {
    // 300 dpi over 2000 pixels becomes (1000 + 300 * 1000) / 2000 = 150 over 1000 pixels.
    return static_cast<int>(std::clamp<int64_t>((from / 2 + resolution * to) / from, 1, INT32_MAX));
  };
  const SIZE resolution = {scaled(source.GetResolution().cx, source.Width(), size.cx),
                           scaled(source.GetResolution().cy, source.Height(), size.cy)};
  target.SetPalette(nullptr);
  target.SetFormat(TOP_DOWN, source.IsBlueFirst() ? COLOR_BGR : COLOR_RGB);
  return target.Create(size, resolution, bits_per_pixel);
}

RECERR ImgResizeImg(const CImage* source, SIZE size, CImage* target) {
  if (!source || !target || source == target || size.cx < 1 || size.cy < 1) return SetImgErrorCode(API_PARAMETER_ERR);
  const SIZE from = source->GetSize();
  if (from.cx < 1 || from.cy < 1) return SetImgErrorCode(IMG_NOPIXELS_ERR);
  const int bits = source->GetBitsPerPixel();
  const int plain_bits = source->IsPalette() || bits >= 24 ? 24 : 8;
  ImagePtr converted;
  if (IsWholeReduction(from, size)) {
    RETURN_IF_FAILED(ImgTransform(source, nullptr, &size, plain_bits, &converted));
    return ImgResult(target->Attach(*converted));
  }

  const bool grows = size.cx > from.cx || size.cy > from.cy;
  if (grows && (size.cx < from.cx || size.cy < from.cy)) {
    CImage shrunk;
    // 100 by 400 to 200 by 100 goes through 100 by 100. Neither call mixes directions any more, so
    // the recursion ends there.
    RETURN_IF_FAILED(ImgResizeImg(source, {std::min(from.cx, size.cx), std::min(from.cy, size.cy)}, &shrunk));
    return ImgResizeImg(&shrunk, size, target);
  }

  // Palette indexes have no meaningful average and 4-bit pixels are packed. AddRow reads single
  // bits itself, so 1-bit sources are converted only for enlarging. `converted` has to live until
  // the return, since source then points to its image.
  if (source->IsPalette() || bits == 4 || (grows && bits == 1)) {
    RETURN_IF_FAILED(ImgTransform(source, nullptr, nullptr, plain_bits, &converted));
    source = converted.get();
  }
  return grows ? LNNResizeImg(source, size, target) : ResampleShrink(*source, size, *target);
}

}  // namespace velmora
