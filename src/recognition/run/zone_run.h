// Carries a page whose zones are set up through the engines and the post-processing.
#pragma once

#include <velmora/progress.h>

namespace velmora {

class CPage;

// In a worker, under the time-out.
RECERR OcrMainRecognize(CPage& page, STATISTIC& statistics);
// On this thread.
RECERR OcrRecognizeHorizontal(CPage& page, STATISTIC& statistics);
// Whether the page is read once more after its post-processing asked for it (`restart`); not when the host has asked
// to finish.
bool ReadsAgain(bool restart, RECERR result);

}  // namespace velmora
