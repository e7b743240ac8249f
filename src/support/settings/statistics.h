// The statistics of a collection. The threads that share a collection update them as they work, so they are read and
// written a whole field at a time, atomically.
#pragma once

#include <atomic>

#include "support/settings/collection.h"

namespace velmora {

STATISTIC LoadStatistics(const SessionRecord& session);
void StoreStatistics(SessionRecord& session, const STATISTIC& statistics);

inline std::atomic_ref<int> Statistic(SessionRecord& session, int STATISTIC::*field) {
  return std::atomic_ref(session.statistics.*field);
}

}  // namespace velmora
