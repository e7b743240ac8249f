#pragma once

#include <velmora/zones.h>

namespace velmora {

class CPage;

// Guesses the writing in the zones without a filling method: hand print, print, dot-matrix print, or (zone by zone
// only) a barcode. For the whole page into `result`, or with a null `result` for each zone, whose module becomes
// RM_AUTO.
RECERR OcrTypeDetection(CPage& page, FILLINGMETHOD* result);

// Tells print (FM_PLIXFONT) from the print of 9-pin (FM_DRAFTDOT9) and 24-pin (FM_DRAFDOT24) dot-matrix printers, when
// Kernel.OcrMgr.DetectFillingMethod asks for it: for the whole page into `result`, or with a null `result` for each
// zone. `confidence` is set whenever a decision is made.
RECERR DotTypeDetection(CPage& page, FILLINGMETHOD* result, int* confidence);

}  // namespace velmora
