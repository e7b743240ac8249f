#pragma once

#include "image/image.h"

namespace velmora {

// Whether the image's gray levels stand in a few sharp peaks, as those of a rendered page do and a scan's do not.
bool IsPDFhistLike_for_GBRbin(const CImage* image);

}  // namespace velmora
