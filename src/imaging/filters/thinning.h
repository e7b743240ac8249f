// Thinning of black-and-white strokes towards their skeletons, and the test for a blank image.
#pragma once

#include "image/image.h"

namespace velmora {

// Peels one pixel from each side of every stroke per iteration, in eight directions, and then shortens line ends by a
// pixel. Iterations end early once a peel changes nothing. Only 1-bit images.
RECERR Thinning(CImage* image, int iterations);
// One iteration, in the shape of a task for a worker.
RECERR ThinningTask(CImage* image);

// True when every pixel of the 1-bit image is white (`white`) or black. An image without pixels is empty.
bool IsImgEmpty(const CImage* image, bool white);

}  // namespace velmora
