// Which 1-bit images are enlarged for recognition.
#pragma once

#include <velmora/types.h>

#include "core/tunables/tunable.h"

namespace velmora {

// A bit for each kind of enlargement that may follow despeckling.
extern INT_THRESHOLD img_resenh_ena;

// At most the upper enhancement limit, and nearly the same both ways.
bool IsLowEvenResolution(SIZE resolution);

}  // namespace velmora
