// Starting the layers in order, and stopping them in reverse.
#pragma once

#include <velmora/types.h>

namespace velmora {

inline constexpr int kBuildNumber = 23313;
inline constexpr const char* kBuildDate = "Jun 13 2023 05:18:25";

// Counts a start, and starts the layers up to `level` (an INIT_* value) unless they run already.
RECERR StartLibrary(int level);

// Counts a stop; the last one stops the layers.
RECERR StopLibrary();

}  // namespace velmora
