/*
 * Forwards progress to the callback after comparing it with the last percentage stored.
 */
#include "imaging/progress.h"

#include <velmora/errors.h>

#include <atomic>

#include "core/progress.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

constinit SessionSlot<std::atomic<int>> last_percent;

}  // namespace

RECERR ImgCallback(int percent, PROCESSID stage) {
  // The exchange stores every percentage, so 100, 40, 100 is reported three times.
  if (last_percent.Current().exchange(percent) == 100 && percent == 100) return REC_OK;
  PROGRESSMONITOR monitor = {.ProcessId = stage, .Percent = percent};
  return CallProgressCallback(&monitor);
}

}  // namespace velmora
