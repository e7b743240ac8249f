#include "engine/engine_times.h"

#include "core/tunables/array_tunable.h"
#include "support/text.h"

namespace velmora {

INT_THRESHOLD Info_RecTindralTime("_Info_RecTindralTime", 0);
INT_THRESHOLD Info_RecShapeTime("_Info_RecShapeTime", 0);

namespace {

constexpr unsigned kLongestName = 63;

INT_THRESHOLD times_in_msec("_times_in_msec", 0);
INT_THRESHOLD force_fail("_force_fail", 0);
ARRAY_THRESHOLD force_fail_engine("_force_fail_engine", nullptr, kLongestName + 1);

}  // namespace

void ReportTime(INT_THRESHOLD& report, int64_t milliseconds) {
  report = static_cast<int>(times_in_msec ? milliseconds : (milliseconds + 50) / 100);
}

bool NoteEngineFailure(const char* name) {
  char text[kLongestName + 1] = "";
  CopyText(text, sizeof text, name);
  if (force_fail) force_fail_engine = text;
  return force_fail;
}

}  // namespace velmora
