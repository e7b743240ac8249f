/*
 * Makes an engine's failure count as the page's when a tunable asks for it, and then leaves the
 * engine's name in a second tunable.
 */
#include "engine/engine_times.h"

#include "core/tunables/array_tunable.h"
#include "support/text.h"

namespace velmora {

namespace {

constexpr unsigned kLongestName = 63;

INT_THRESHOLD force_fail("_force_fail", 0);
ARRAY_THRESHOLD force_fail_engine("_force_fail_engine", nullptr, kLongestName + 1);

}  // namespace

bool NoteEngineFailure(const char* name) {
  char text[kLongestName + 1] = "";
  CopyText(text, sizeof text, name);
  if (force_fail) force_fail_engine = text;
  return force_fail;
}

}  // namespace velmora
