#include "core/progress.h"

#include "support/log.h"
#include "support/settings/collection.h"

namespace velmora {

namespace {

thread_local RECERR (*thread_relay)(PROGRESSMONITOR*) = nullptr;

}  // namespace

void RelayThreadProgress(RECERR (*relay)(PROGRESSMONITOR*)) { thread_relay = relay; }

RECERR CallProgressCallback(PROGRESSMONITOR* report) {
  if (thread_relay) return thread_relay(report);
  const SessionRecord* session = SessionData(RmGetSID());
  if (!session || !session->progress_callback) return REC_OK;
  try {
    return session->progress_callback(report, session->progress_context);
  } catch (...) {
    LogError(LogModule::kApi, "VelmoraCallBack exception\n");
    return REC_OK;
  }
}

}  // namespace velmora
