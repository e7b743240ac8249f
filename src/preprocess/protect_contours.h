#pragma once

#include "image/image.h"

namespace velmora {

// Adds to a freshly binarized image the contours of its 8-bit source that it lost, except near its ink and near the
// text of a PDF page. A failure leaves it as it is.
RECERR BuildTextProtectMask(const CPage* page, const CImage& gray, CImage& bits);

}  // namespace velmora
