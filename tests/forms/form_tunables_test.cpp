// The form tunables that threshold files set by name.
#include <gtest/gtest.h>

#include <string_view>

#include "core/tunables/by_name.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// The switches of the form clean-ups' and check-mark displays can be set from a threshold file like every other.
TEST(FormSettings, TheFormTunablesAreKnownByName) {
  const test::StartedLibrary library;
  for (const char* name :
       {"QTM_position", "QTM_display_zonecleanup", "QTM_display_formfieldzonecleanup", "QTM_display_OMR"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(get_int_value(name), std::string_view(name) == "QTM_position" ? 1 : 0);
    EXPECT_TRUE(set_value(name, "0"));
  }
  EXPECT_TRUE(set_value("QTM_position", "1"));
}

}  // namespace
}  // namespace velmora
