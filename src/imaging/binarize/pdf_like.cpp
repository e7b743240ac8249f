/*
 * Judges a gray histogram by setting the number of pixels against the sum of the steps between
 * neighbouring levels. A setting can force a yes for images of 8 bits or more.
 */
#include "imaging/binarize/pdf_like.h"

#include <cstdlib>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/area_histogram.h"

namespace velmora {
namespace {

constexpr int kAlwaysUseGbrBinarizer = 2;
// The number of pixels in percent of the histogram's total rise and fall.
constexpr int kSmoothnessOfScansPercent = 77;

}  // namespace

bool IsPDFhistLike_for_GBRbin(const CImage* image) {
  if (!image || image->GetBitsPerPixel() < 8) return false;
  if (sts_ImgBinarizationUseGBRbin == kAlwaysUseGbrBinarizer) return true;
  CImage gray;
  if (image->GetBitsPerPixel() == 32) return gray.ConvertImageArea(image, 8) && IsPDFhistLike_for_GBRbin(&gray);
  const auto area = LockArea(image, nullptr, {8, 24});
  if (!area) return false;

  uint32_t histogram[256] = {};
  AreaHistogram(
      histogram,
      {area->rows, image->GetBitsPerPixel(), WeightsInByteOrder(*image, GetRGB()), image->GetPaletteAddress()},
      area->rect);
  int64_t variation = histogram[255];
  for (int level = 1; level < 256; ++level) variation += std::abs(int64_t{histogram[level]} - histogram[level - 1]);
  // One peak of 1000 pixels at level 100 varies by 2000, and 50 is below the limit; 10 pixels on
  // every level vary by only 10 in all, and 25600 is far above it.
  return variation > 0 && Area(area->rect) * 100 / variation < kSmoothnessOfScansPercent;
}

}  // namespace velmora
