#pragma once

#include <velmora/types.h>

namespace velmora {

// Has the log pass each line that it writes about an exported call to the host's function too. Null ends that.
void SetApiPOutputFormatFunc(RECERR (*output)(int level, const char* text));

}  // namespace velmora
