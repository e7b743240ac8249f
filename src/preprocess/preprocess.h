#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// Applies the preprocessing steps that the current collection enables.
RECERR ImgPreprocess(CPage& page);

}  // namespace velmora
