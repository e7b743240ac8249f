#pragma once

#include <velmora/types.h>

namespace velmora {

class CImage;

// When specks are spread over a rectangle (null: all) of a 1-bit image and outnumber its other objects, keeps only the
// black pixels with mostly black neighbours. The rectangle's outermost rows and columns never change.
RECERR ImgFiltRect(CImage* image, const RECT* rect);

}  // namespace velmora
