// The results of preprocessing that travel with a serialized page image.
#pragma once

#include "page/page_types.h"

namespace velmora {

class CPage;

struct StoredMeasures {
  int slope;
  int actual_slope;
  IMG_ROTATE rotation;
  float enhancement_rate;
  uint32_t preproc_flags;
};

StoredMeasures GetStoredMeasures(const CPage& page);
// Takes the values as they stand: no image is turned or scaled.
void SetStoredMeasures(CPage& page, const StoredMeasures& measures);

}  // namespace velmora
