#include "page/page_tunables.h"

#include <gtest/gtest.h>

#include "core/tunables/by_name.h"

namespace velmora::test {
namespace {

// Each is registered once, so that a host that asks for one by name gets its value.
TEST(PageTunables, AreFoundByNameWithTheirDefaults) {
  const std::pair<const char*, int> defaults[] = {{"zconv_mask_image", 0},
                                                  {"zconv_enable_inversion", 1},
                                                  {"page_save_compressdata", 1},
                                                  {"pdfinfo_numberof_filled_shapes_max_to_text", 200},
                                                  {"img_textongraphic", 0}};
  for (const auto& [name, value] : defaults) EXPECT_EQ(get_int_value(name), value) << name;
  ASSERT_TRUE(set_value("zconv_enable_inversion", "0"));
  EXPECT_EQ(zconv_enable_inversion, 0);
  EXPECT_EQ(get_int_value("zconv_enable_inversion"), 0);
  zconv_enable_inversion = 1;
}

}  // namespace
}  // namespace velmora::test
