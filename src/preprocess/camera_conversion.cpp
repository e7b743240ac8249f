/*
 * Runs the camera binarizer into a new image with CoarseCellSize cells and the page's x-height;
 * `page` must not be null.
 */
#include "preprocess/camera_conversion.h"

#include "imaging/binarize/options.h"
#include "page/page.h"

namespace velmora {

RECERR ImgConvert2BW_Camera(CPage* page, const CImage* source, IMG_RESENH res_enh, ImagePtr* result) {
  *result = std::make_unique<CImage>();
  return ImgResult(Camera2BWImg(page, CoarseCellSize(), page->GetXHeight(), res_enh, source, result->get()));
}

}  // namespace velmora
