// Runs the engines that the page's OCR zones name, each once over the page.
#pragma once

#include <velmora/progress.h>

#include "core/tunables/tunable.h"

namespace velmora {

// Non-zero: the trial reading of language detection uses the Core engine with all enabled languages.
extern INT_THRESHOLD ocrpurerec_calls_zem;

class CLetterCont;
class CPage;

// NO_TXT_WARN when no zone names an engine. An error ends the passes; the letters read until then stay.
RECERR OcrPasses(CPage& page, CLetterCont& letters);
// The same, and then notes in each letter its zone's filling method, and counts them.
RECERR _OcrRecognize(CPage& page, STATISTIC& statistics, CLetterCont& letters);
// Tindral alone, on all zones.
RECERR _OcrPureRecognizeTnd(CPage& page, CLetterCont& letters);
// The same in a worker, under the time-out.
RECERR OcrPureRecognizeTnd(CPage& page, CLetterCont& letters);

}  // namespace velmora
