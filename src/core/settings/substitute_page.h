#pragma once

#include <velmora/types.h>

namespace velmora {

// The page that Kernel.Img.Load.ErrorSubstitute puts in the place of one that failed to load with `load_error`. When
// the setting is empty there is none, and that error is the result.
RECERR GetSubstitutePage(HPAGE* page, RECERR load_error);

}  // namespace velmora
