/*
 * Counts pixels by gray level, or black pixels by row or column. ImageHistogram takes the lock and
 * passes the locked rectangle to ImageHistogramNoLock, which counts bits at 1 bit and leaves other
 * depths to AreaHistogram. The two line counters share NarrowProfile and differ only in direction.
 */
#include "imaging/binarize/histograms.h"

#include <vector>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/bit_rects.h"
#include "imaging/measure/profiles.h"

namespace velmora {
namespace {

// `counts` needs room for one value per row, or per column, of the validated area.
RECERR NarrowProfile(const CImage* image, const RECT* rect, bool by_rows, uint16_t* counts) {
  RECT area;
  if (!RequireDepth(*image, {1}) || !image->GetValidRect(rect, &area)) return GetImgErrorCode();
  std::vector<uint32_t> wide(by_rows ? Height(area) : Width(area));
  if (!(by_rows ? ImageProfileV : ImageProfileH)(image, wide.data(), &area)) return SetImgErrorCode(IMG_NOPIXELS_ERR);
  // Counts are capped instead of wrapping: a row with 70000 black pixels reports 65535.
  std::ranges::transform(wide, counts, [](uint32_t count) { return std::min<uint32_t>(count, UINT16_MAX); });
  return REC_OK;
}

}  // namespace

HistogramSource HistogramSourceOf(const CImage& image, GrayWeights weights) {
  return {RowsOf(image), image.GetBitsPerPixel(), WeightsInByteOrder(image, weights), image.GetPaletteAddress()};
}

bool ImageHistogram(const CImage* image, const RECT* rect, uint32_t* histogram) {
  const auto locked = LockArea(image, rect, {1, 4, 8, 24});
  if (locked) ImageHistogramNoLock(image, &locked->rect, histogram, GetRGB());
  return locked.has_value();
}

void ImageHistogramNoLock(const CImage* image, const RECT* rect, uint32_t* histogram, GrayWeights weights) {
  const RECT area = rect ? *rect : image->Bounds();
  if (image->GetBitsPerPixel() != 1) return AreaHistogram(histogram, HistogramSourceOf(*image, weights), area);
  histogram[1] = CountBitsInRect(RowsOf(*image).first, image->Stride(), area.left, area.top, Width(area), Height(area));
  // White is what the black count leaves: 300 black pixels in an area of 1000 give 700.
  histogram[0] = static_cast<uint32_t>(Area(area) - histogram[1]);
}

RECERR ImageLineHist(const CImage* image, const RECT* rect, uint16_t* counts) {
  return NarrowProfile(image, rect, true, counts);
}

RECERR ImageRowHist(const CImage* image, const RECT* rect, uint16_t* counts) {
  return NarrowProfile(image, rect, false, counts);
}

}  // namespace velmora
