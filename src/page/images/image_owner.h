#pragma once

#include "image/ports.h"

namespace velmora {

// The page's side of its images' locks: change marks, and pixels that are fetched on first use.
const ImageOwnerPort& PageAsImageOwner();

}  // namespace velmora
