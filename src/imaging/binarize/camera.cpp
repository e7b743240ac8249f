/*
 * Turns a photographed page into black and white through the images held in CameraImages. The
 * light is evened out first, which also yields the difference from the background. The gray image
 * is then smoothed, and the images are enlarged where the print is small and padded to whole
 * cells. After that CameraCellBinarize cuts them cell by cell. The outer call works out the
 * enlargement again to learn the size of the page and crops the padding off.
 */
#include "imaging/binarize/camera.h"

#include <vector>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "imaging/binarize/camera_cells.h"
#include "imaging/binarize/enlargement.h"
#include "imaging/binarize/shading.h"

namespace velmora {
namespace {

INT_THRESHOLD img_bin_resolxheight("img_bin_resolxheight", 30);
INT_THRESHOLD img_bin_mask("img_bin_mask", 0);

// Nothing reads these two; threshold files may name them.
INT_THRESHOLD img_bin_smallMP("img_bin_smallMP", 16);
INT_THRESHOLD img_bin_camerasaveimg("img_bin_camerasaveimg", 0);

// Each pixel but those of the last row and column becomes the mean of the 2 x 2 that it begins.
bool Smooth(CImage& image) {
  const ImageWriteLock writing(image);
  if (!writing) return false;
  const int width = image.Width();
  for (int y = 0; y + 1 < image.Height(); ++y) {
    uint8_t* row = image.Row(y);
    const uint8_t* below = image.Row(y + 1);
    // Works in place because the pixels to the right and below are still unsmoothed when they are
    // read. The mean is rounded down: 10, 11, 11 and 11 give 43 / 4 = 10.
    for (int x = 0; x + 1 < width; ++x) row[x] = (row[x] + row[x + 1] + below[x] + below[x + 1]) / 4;
  }
  return true;
}

bool EnlargeAndPad(CImage& image, Enlargement step, unsigned filter, int cell_size) {
  if (step == Enlargement::kNone) return PadImgToMultiple(&image, cell_size, &image);
  ImagePtr enlarged;
  return !Failed(ImgConvert2GrayResEnh(&image, &enlarged, step, filter)) &&
         PadImgToMultiple(enlarged.get(), cell_size, &image);
}

Enlargement StepFor(const CImage* source, int x_height, IMG_RESENH res_enh, const BinarizeOptions& options) {
  return x_height < img_bin_resolxheight ? ImgResEnhStep(source, res_enh, options) : Enlargement::kNone;
}

}  // namespace

bool Camera2BWImgBase(const CImage* source, int cell_size, int x_height, IMG_RESENH res_enh,
                      const BinarizeOptions& options, CameraImages& images) {
  if (!ShadingCorrImg(source, &images.gray, &images.difference)) return false;
  if (!images.difference.HasPixels()) return SetImgErrorCodeB(IMG_SIZE_ERR);
  const bool masked = img_bin_mask != 0;
  CImage mask;
  if (masked && !BackgroundCorrImg(source, &images.gray, &mask)) return false;
  if (!Smooth(images.gray)) return false;

  const Enlargement step = StepFor(source, x_height, res_enh, options);
  // The images must share one step, filter and padding, or a cell's index would mean a different
  // place in each.
  const auto prepare = [&](CImage& image) { return EnlargeAndPad(image, step, options.filter, cell_size); };
  if (!prepare(images.gray) || !prepare(images.difference)) return false;
  // Counted after the padding, so that the division is exact: 640 x 480 pixels in cells of 32 make
  // 300 records.
  std::vector<CAMCELL> cells(Area(images.gray.Bounds()) / cell_size / cell_size);
  if (masked && !(prepare(mask) && MarkEmptyCells(&mask, cell_size, cells))) return false;
  return CameraCellBinarize(&images.gray, &images.difference, &images.black_and_white, cell_size, cells);
}

bool Camera2BWImg(const CImage* source, int cell_size, int x_height, IMG_RESENH res_enh, const BinarizeOptions& options,
                  CImage* target) {
  CameraImages images;
  if (!Camera2BWImgBase(source, cell_size, x_height, res_enh, options, images)) return false;
  // The step must come out as it did in Camera2BWImgBase, so it is worked out from the same
  // arguments.
  const RECT page = RectOfSize(Enlarged(source->GetSize(), StepFor(source, x_height, res_enh, options)));
  return target->GetImageArea(&images.black_and_white, &page);
}

}  // namespace velmora
