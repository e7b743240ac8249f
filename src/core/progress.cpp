/*
 * Sends a report to the thread's relay if one is named, otherwise to the callback of the current
 * collection. The relay is thread_local, so naming one on a worker leaves the reports of other
 * threads alone.
 */
#include "core/progress.h"

#include "support/log.h"
#include "support/settings/collection.h"

namespace velmora {

namespace {

thread_local ProgressRelay thread_relay = nullptr;

}  // namespace

void RelayThreadProgress(ProgressRelay relay) { thread_relay = relay; }

RECERR CallProgressCallback(PROGRESSMONITOR* report, const char* failure) {
  if (thread_relay) return thread_relay(report, failure);
  const SessionRecord* session = SessionData(RmGetSID());
  if (!session || !session->progress_callback) return REC_OK;
  try {
    return session->progress_callback(report, session->progress_context);
  } catch (...) {
    LogError(LogModule::kApi, "%s", failure);
    return REC_OK;
  }
}

}  // namespace velmora
