// The engines read level lines only. Zones and cells of turned text are read afterwards, from a page of their own.
#pragma once

#include <velmora/progress.h>

namespace velmora {

class CPage;

bool HasVerticalZones(const CPage& page);

// Adds their letters to the page's, their counts to `statistics`, and their pixels to the OCR image.
RECERR RecognizeVerticalZones(CPage& page, STATISTIC& statistics);

}  // namespace velmora
