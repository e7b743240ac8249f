// Recognition of a page, in the thread's current collection.
#pragma once

#include <velmora/progress.h>

namespace velmora {

class CPage;

// Settles the page's languages, zones and character sets, has it read, and leaves the letters on it. After a failure of
// the engines, those read until then stay.
RECERR OcrRecognize(CPage& page, STATISTIC& statistics);

// Releases what recognition has left on the page; `after_timeout` when a worker was given up in the middle of it.
RECERR FreeRecognitionData(CPage& page, bool after_timeout);

}  // namespace velmora
