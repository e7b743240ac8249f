/*
 * Turns an image into 8-bit gray, copying one that is plain gray already and converting the others
 * without enlarging them.
 */
#include "imaging/binarize/gray_conversion.h"

#include "image/convert/enlarge.h"
#include "image/kernels/resolution.h"

namespace velmora {

RECERR ImgConvert2Gray(const CImage* source, ImagePtr* result, GrayWeights weights) {
  // Cleared first, so a refused source leaves no earlier image behind.
  result->reset();
  if (!source) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  const int depth = source->GetBitsPerPixel();
  if (depth != 4 && depth != 8 && depth != 24) return SetImgErrorCode(API_PARAMETER_ERR);
  if (!IsPlainGray(*source)) return ImgConvert2GrayResEnh(source, result, Enlargement::kNone, kFilterDefault, weights);
  *result = source->Copy();
  return ImgResult(*result != nullptr);
}

}  // namespace velmora
