// Erasing what the border of an area cuts.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// Erases from the black-and-white image the objects that reach into `area` (null: the whole image) from outside, unless
// they hold more than Kernel.Img.EraseOuterObjects.Childlimit others, as a frame does. IMG_RECT_ERR for an area that
// does not lie inside the image.
RECERR EraseOuterObjects(CPage& page, const RECT* area);

}  // namespace velmora
