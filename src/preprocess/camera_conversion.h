// Photographed pages to black and white.
#pragma once

#include "image/image.h"

namespace velmora {

// The camera binarizer, working in cells of `cell_size` on text of `x_height` pixels. False with the image error set.
bool Camera2BWImg(CPage* page, int cell_size, int x_height, IMG_RESENH res_enh, const CImage* source, CImage* target);

// The same with the usual cells and the page's own x-height. `result` receives an image even after a failure.
RECERR ImgConvert2BW_Camera(CPage* page, const CImage* source, IMG_RESENH res_enh, ImagePtr* result);

}  // namespace velmora
