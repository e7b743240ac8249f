#pragma once

#include <velmora/zones.h>

namespace velmora {

class CPage;

// Tells ordinary from dot-matrix print: for the whole page, or with a null `result` zone by zone.
RECERR OcrTypeDetection(CPage& page, FILLINGMETHOD* result);

}  // namespace velmora
