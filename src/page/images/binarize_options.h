#pragma once

#include "imaging/binarize/options.h"

namespace velmora {

class CPage;

// What binarization needs to know of the page whose image it converts.
BinarizeOptions BinarizeOptionsOf(const CPage& page);

}  // namespace velmora
