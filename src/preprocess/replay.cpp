/*
 * Reads the basic steps from one page and repeats them on another, in the order fax correction,
 * inversion, rotation and deskewing.
 */
#include "preprocess/replay.h"

#include "image/image.h"
#include "page/page.h"
#include "preprocess/deskew/page_deskew.h"
#include "support/error.h"

namespace velmora {

PREPROC ImgGetPreproc(const CPage& page) {
  return {page.GetRotation(), page.GetSlope(), page.GetFaxCorrection(), page.GetInversion()};
}

RECERR ImgDoPreproc(CPage& page, const PREPROC& steps) {
  const CImage* original = page.GetImage(II_ORIGINAL);
  if (!original || !page.GetImage(II_CURRENT)) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  ImagePtr fresh = original->Copy();
  // Images after the current one were made from its old pixels, so they go before the steps run.
  if (!fresh || !page.Attach(II_CURRENT, std::move(fresh)) || !page.DropImageAfter(II_CURRENT)) {
    return GetImgErrorCode();
  }
  // Deeper images skip the correction without an error.
  if (steps.fax_correction && page.GetImage(II_CURRENT)->GetBitsPerPixel() == 1) {
    RETURN_IF_FAILED(ImgFaxCorrection(page));
  }
  if (steps.inversion && !page.GetImage(II_CURRENT)->InvertRect(nullptr)) return GetImgErrorCode();
  RETURN_IF_FAILED(ImgRotate(page, steps.rotation));
  return ImgDeskew(page, steps.slope);
}

}  // namespace velmora
