// The tunables with which a developer has recognition dump or show what it works on.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/tunables/by_name.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// Every switch can be set by its name, so that a settings file that names one is taken whole.
TEST(DiagnosticSwitches, AllAreThereWithTheirDefaults) {
  const StartedLibrary library;
  const struct {
    const char* name;
    const char* value;  // the default
  } switches[] = {
      {"wyst_show_page", "0"},
      {"wyst_show_def", "Chars"},
      {"save_zone", "\"\""},
      {"save_binzone", "\"\""},
      {"save_finalzone", "\"\""},
      {"save_frxrgn", "\"\""},
      {"save_binfrxrgn", "\"\""},
      {"save_text", "\"\""},
      {"save_xis", "\"\""},
      {"save_tiff", "\"\""},
      {"save_tiffA", "\"\""},
      {"save_bintiff", "\"\""},
      {"save_lcs", "\"\""},
      {"save_vertimage", "\"\""},
      {"save_tiffzone", "\"\""},
      {"decomp_saveRODzone", "0"},
      {"save_enable", "1"},
      {"save_CPage", "\"\""},
      {"stop_at_beginning_postproc", "0"},
  };
  for (const auto& tunable : switches) {
    EXPECT_EQ(get_value(tunable.name), std::optional<std::string>(tunable.value)) << tunable.name;
  }
}

// The bit sets take and give their bits by name.
TEST(DiagnosticSwitches, BitSetsNameTheirBits) {
  const StartedLibrary library;
  ASSERT_TRUE(set_value("wyst_show_def", "Fade | Boxes"));
  EXPECT_EQ(get_int_value("wyst_show_def"), 9);
  ASSERT_TRUE(set_value("wyst_show_page", "Purify|OcrRecognize"));
  EXPECT_EQ(get_int_value("wyst_show_page"), (1 << 1) | (1 << 27));
  for (const char* name : {"wyst_show_def", "wyst_show_page"}) set_value(name, "");
}

}  // namespace
}  // namespace velmora::test
