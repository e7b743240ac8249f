// The choice among the binarizers.
#pragma once

#include "image/image.h"
#include "imaging/binarize/options.h"

namespace velmora {

// Binarizes a gray or colour image that belongs to no page as CNV_AUTO does with the BIN_ `method`.
RECERR BinarizeByMethod(const CImage* source, int method, int brightness, int threshold, IMG_RESENH res_enh,
                        const BinarizeOptions& options, CImage* target);

}  // namespace velmora
