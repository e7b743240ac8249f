// Conversion to black and white by the method that the image's page and the settings select.
#pragma once

#include "image/image.h"

namespace velmora {

// `result` is null after a failure.
RECERR ImgConvert2BW(const CImage* source, IMG_CONVERSION conversion, int brightness, int threshold, IMG_RESENH res_enh,
                     ImagePtr* result, bool binarizer_flag = false);

// Fills `target` with a black-and-white image of the page's current one in which rule lines stand out.
RECERR CreateBwForLineDet(CPage* page, CImage* target);

}  // namespace velmora
