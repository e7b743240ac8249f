#include "imaging/binarize/bradley.h"

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/worker_pool.h"
#include "imaging/binarize/gray_conversion.h"
#include "imaging/filters/integral_image.h"

namespace velmora {
namespace {

constexpr int kLargestWindowFor16Bits = 15;

struct Window {
  RECT area;
  int percent;
};

// `window_at(x, y)` gives each pixel's Window, whose sum must fit a `Sum`.
template <class Sum, class WindowAt>
RECERR CutByWindows(const CImage& gray, WindowAt window_at, CImage& result) {
  CImage sums;
  RETURN_IF_FAILED(sizeof(Sum) == 2 ? SumImg16(&gray, &sums) : SumImg32(&gray, &sums));
  const ImageReadLock reading(gray), reading_sums(sums);
  const ImageWriteLock writing(result);
  if (!reading || !reading_sums || !writing) return GetImgErrorCode();
  const ConstPixelRows sum_rows = RowsOf(sums);
  ParallelFor(gray.Height(), ThreadsForArea(gray.Width(), gray.Height()), [&](int y) {
    const uint8_t* pixels = gray.Row(y);
    uint8_t* bits = result.Row(y);
    for (int x = 0, width = gray.Width(); x < width; ++x) {
      const auto [area, percent] = window_at(x, y);
      const Sum* above = reinterpret_cast<const Sum*>(sum_rows[area.top]);
      const Sum* below = reinterpret_cast<const Sum*>(sum_rows[area.bottom]);
      const Sum sum = above[area.left] + below[area.right] - above[area.right] - below[area.left];
      if (pixels[x] * Area(area) * 100 <= int64_t{sum} * percent) SetRowBit(bits, x);
    }
  });
  return REC_OK;
}

// Hands the area in gray, and a white image of its size, to `cut`.
RECERR BinarizeArea(const CImage* source, const RECT* rect, GrayWeights weights, CImage* target,
                    FunctionRef<RECERR(const CImage& gray, CImage& result)> cut) {
  if (source->GetBitsPerPixel() == 1) return ImgResult(target->GetImageArea(source, rect));
  CImage view, result;
  if (rect && !view.MapImg(source, rect)) return GetImgErrorCode();
  ImagePtr gray;
  RETURN_IF_FAILED(ImgConvert2Gray(rect ? &view : source, &gray, weights));
  if (!result.CreateCleared(gray->GetSize(), gray->GetResolution(), 1)) return GetImgErrorCode();
  RETURN_IF_FAILED(cut(*gray, result));
  return ImgResult(target->Attach(result));
}

}  // namespace

RECERR BinBradleyRot(const CImage* source, const RECT* rect, int window_size, int percent, CImage* target,
                     GrayWeights weights) {
  return BinarizeArea(source, rect, weights, target, [&](const CImage& gray, CImage& result) -> RECERR {
    const SIZE size = gray.GetSize();
    const int side = std::min({window_size, size.cx - 1, size.cy - 1});
    if (side <= 1) return REC_OK;
    const auto window_at = [size, radius = side / 2, percent = std::clamp(percent, 0, 100)](int x, int y) {
      const POINT centre{std::clamp(x, radius, size.cx - radius - 1), std::clamp(y, radius, size.cy - radius - 1)};
      return Window{Inflate(RectOfSize({1, 1}, centre), radius, radius), percent};
    };
    return side > kLargestWindowFor16Bits ? CutByWindows<uint32_t>(gray, window_at, result)
                                          : CutByWindows<uint16_t>(gray, window_at, result);
  });
}

RECERR BinBradleyRotAdaptive(const CImage* source, const RECT* rect, const CImage* window_map,
                             const CImage* percent_map, CImage* target, GrayWeights weights) {
  return BinarizeArea(source, rect, weights, target, [&](const CImage& gray, CImage& result) -> RECERR {
    const RECT bounds = gray.Bounds();
    const auto windows = LockArea(window_map, &bounds, {8}), percents = LockArea(percent_map, &bounds, {8});
    if (!windows || !percents) return GetImgErrorCode();
    const auto window_at = [&](int x, int y) {
      const int radius = windows->rows[y][x] / 2;
      return Window{Intersection(Inflate({x, y, x + 1, y + 1}, radius, radius), bounds), percents->rows[y][x]};
    };
    return CutByWindows<uint32_t>(gray, window_at, result);
  });
}

}  // namespace velmora
