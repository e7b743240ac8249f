// What the module-information table tells of the engines and services after the library's stop.
#include <gtest/gtest.h>
#include <velmora/library.h>

#include "tests/support/library.h"

namespace velmora {
namespace {

// The engines read as never started; the decomposition and spelling keep what their start recorded.
TEST(ModuleStore, AfterTheStopOnlyTheEnginesReadEmpty) {
  { const test::StartedLibrary library; }
  KRECMODULEINFO* info = nullptr;
  size_t size = 0;
  ASSERT_EQ(kRecGetModulesInfo(&info, &size), REC_OK);
  ASSERT_EQ(size, size_t{INFO_SIZE});
  for (const KRECMODULES engine : {INFO_ZEM, INFO_BAR, INFO_TND, INFO_WYST, INFO_ASN, INFO_YOD}) {
    EXPECT_EQ(info[engine].Version, 0) << engine;
    EXPECT_EQ(info[engine].InitError, REC_OK) << engine;
  }
  for (const KRECMODULES service : {INFO_DCM, INFO_SPL}) {
    EXPECT_GT(info[service].Version, 0) << service;
    EXPECT_EQ(info[service].InitError, REC_OK) << service;
  }
}

}  // namespace
}  // namespace velmora
