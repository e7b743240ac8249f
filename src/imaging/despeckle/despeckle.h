// Removing specks from a 1-bit image in place.
#pragma once

#include "image/image.h"

namespace velmora {

// `noise_map` receives where specks were found, at an eighth of the image's size; null when there were none.
RECERR DespeckleEx(CImage* image, ImagePtr* noise_map, bool despeckle, bool check_halftone, bool allow_res_enh);

// With the flags of the settings, and without the map.
RECERR DespeckleImg(CImage* image);

}  // namespace velmora
