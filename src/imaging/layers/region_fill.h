// Filling the open pixels of a layer (see masked_smoothing.h) from the known ones.
#pragma once

#include "image/image.h"

namespace velmora {

// Gives every open pixel of the layer the colour of the known pixels nearest to it, through a pyramid of eightfold
// reductions. The open pixels must be 0. The selector changes only where the layer is smaller than 8 pixels either
// way; when nothing is known the layer stays 0.
RECERR FillAll(CImage* layer, CImage* selector);

}  // namespace velmora
