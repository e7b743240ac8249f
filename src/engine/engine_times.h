// What the engines report of their work: times, and failures that were forgiven.
#pragma once

#include "core/settings/keys/times.h"
#include "core/tunables/tunable.h"

namespace velmora {

// The time of the last recognition by Tindral and by the core engine.
extern INT_THRESHOLD Info_RecTindralTime;
extern INT_THRESHOLD Info_RecShapeTime;

// Stores a time in milliseconds while the tunable times_in_msec is set, and otherwise in tenths of a second.
void ReportTime(INT_THRESHOLD& report, int64_t milliseconds);

// Whether the tunable force_fail makes the failure of an engine or step that of the page; it is then noted in
// force_fail_engine.
bool NoteEngineFailure(const char* name);

}  // namespace velmora
