// Repeating the basic preprocessing of one page on another.
#pragma once

#include <velmora/image_types.h>

namespace velmora {

class CPage;

struct PREPROC {
  IMG_ROTATE rotation;
  int32_t slope;
  int32_t fax_correction;
  int32_t inversion;
};

PREPROC ImgGetPreproc(const CPage& page);

// Makes the current image anew from the original, which the page must still have, and applies the steps.
RECERR ImgDoPreproc(CPage& page, const PREPROC& steps);

}  // namespace velmora
