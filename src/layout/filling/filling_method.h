#pragma once

#include <velmora/zones.h>

namespace velmora {

class CPage;

// Guesses the writing in the zones without a filling method: hand print, print, dot-matrix print, or (zone by zone
// only) a barcode. For the whole page into `result`, or with a null `result` for each zone, whose module becomes
// RM_AUTO.
RECERR OcrTypeDetection(CPage& page, FILLINGMETHOD* result);

}  // namespace velmora
