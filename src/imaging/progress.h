#pragma once

#include <velmora/progress.h>

namespace velmora {

// Reports to the progress callback of the current collection; any answer but REC_OK asks to cancel. A second 100 in
// succession is dropped.
RECERR ImgCallback(int percent, PROCESSID stage);

}  // namespace velmora
