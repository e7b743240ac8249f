/*
 * Makes, measures and fills the working images of despeckling; the makers throw the image error on
 * failure, while WorkOnArea returns it as a code.
 */
#include "imaging/despeckle/work_images.h"

#include "image/kernels/bit_rects.h"
#include "imaging/filters/pixel_counts.h"

namespace velmora {

ImagePtr NewClearedImage(SIZE size, int bits_per_pixel, SIZE resolution) {
  auto image = std::make_unique<CImage>();
  if (!image->CreateCleared(size, resolution, bits_per_pixel)) ThrowError(GetImgErrorCode());
  return image;
}

ImagePtr PrivateCopy(const CImage& image) {
  const ImageReadLock reading(image);
  if (!reading) ThrowError(GetImgErrorCode());
  ImagePtr copy = NewClearedImage(image.GetSize(), image.GetBitsPerPixel(), image.GetResolution());
  for (int y = 0; y < image.Height(); ++y) std::copy_n(image.Row(y), image.RowBytes(), copy->Row(y));
  return copy;
}

ImagePtr BlockDensities(const CImage& image) {
  auto density = std::make_unique<CImage>();
  if (const RECERR result = DensityImage8x8(&image, density.get()); Failed(result)) ThrowError(result);
  return density;
}

int CountBlack(const CImage& image, const RECT& box) {
  // An empty box counts as 0 before any row is touched.
  return IsEmpty(box) ? 0 : CountBitsInRect(image.Row(0), image.Stride(), box.left, box.top, Width(box), Height(box));
}

// Neither tests the box for emptiness nor clips it to the image, so the caller passes one that
// lies inside.
void FillBox(CImage& image, const RECT& box, bool black) {
  (black ? SetRectBits : ClearRectBits)(image.Row(0), image.Stride(), box.left, box.top, Width(box), Height(box));
}

RECERR WorkOnArea(CImage& image, const RECT* rect, FunctionRef<RECERR(CImage&)> method) {
  if (!rect || *rect == image.Bounds()) return method(image);
  CImage area;
  if (!area.GetImageArea(&image, rect)) return GetImgErrorCode();
  // A failed method returns here, before the area is written back, so the image keeps its old
  // pixels in the rectangle.
  RETURN_IF_FAILED(method(area));
  return ImgResult(image.nsW32_CopyRect(rect, &area, nullptr));
}

}  // namespace velmora
