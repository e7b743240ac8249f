#include "preprocess/despeckle/watermark.h"

namespace velmora {

bool RemoveWatermark(CPage*, const CImage*, CImage*) {
  NotAvailable("watermark removal");
  return false;
}

}  // namespace velmora
