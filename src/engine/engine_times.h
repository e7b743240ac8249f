// What the engines report of their work: times, and failures that were forgiven.
#pragma once

#include "core/settings/keys/times.h"
#include "core/testing/info_values.h"
#include "core/tunables/tunable.h"

namespace velmora {

// Whether the tunable force_fail makes the failure of an engine or step that of the page; it is then noted in
// force_fail_engine.
bool NoteEngineFailure(const char* name);

}  // namespace velmora
