#pragma once

#include "image/image.h"

namespace velmora {

// Thins (`erode`) or thickens what is dark in an image of 1, 8, 24 or 32 bits: each pixel becomes the lightest or the
// darkest of the square of `size` around it. An even size counts as the next odd one; one below 3 changes nothing.
RECERR EroDil(CImage* image, bool erode, int size);

// Whitens the black pixels of a 1-bit image that have no black neighbour. An image below 3 x 3 stays as it is.
RECERR Erosion1x1(CImage* image);

}  // namespace velmora
