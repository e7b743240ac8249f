// The doors to the 3D deskew of a page: full correction, correction of a lone image, and detection alone.
#pragma once

#include <velmora/errors.h>

#include "image/image.h"

namespace velmora {

class CPage;

// `no_perspective` restricts the correction to a rotation; `slope` receives the slope per 1000 of such a rotation.
// Afterwards the page's skew and orientation are detected anew on the new image.
RECERR Img3DDeskew(CPage& page, bool no_perspective, int* slope);
// A corrected copy of an image that belongs to a page; a copy of the source when nothing is to be corrected.
RECERR Img3DDeskew(CImage* source, ImagePtr* result);
// The matrix from the current image to the corrected one, and the x-height in pixels of the current image. Nothing on
// the page changes; on failure the matrix holds eight ones.
RECERR ImgDetect3DDeskew(CPage* page, double* matrix, float* x_height);

}  // namespace velmora
