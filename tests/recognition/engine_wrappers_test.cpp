// What the Tindral, Asian and handprint wrappers offer before any page is read: the answers of a wrapper whose module
// is not loaded, and the settings and tunables that their modules read by name.
#include <gmock/gmock.h>

#include <velmora/settings_tree.h>

#include <string>

#include "core/tunables/by_name.h"
#include "engine/wrappers/tindral.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

HSETTING Handle(const char* key) {
  HSETTING handle = nullptr;
  kRecSettingGetExistingHandle(nullptr, key, &handle, nullptr);
  return handle;
}

// The setting's value in the first collection; -1 when it cannot be read.
int IntOf(HSETTING setting) {
  int value = -1;
  return kRecSettingGetInt(0, setting, &value) == REC_OK ? value : -1;
}

// A module that is not loaded is the first thing the caller hears of, whatever the page.
TEST(EngineWrappers, TindralNotLoadedIsReportedBeforeAPageWithoutZones) {
  const StartedLibrary library;
  OTindral tindral;
  CPage page;
  CLetterCont letters;
  EXPECT_EQ(tindral.PureRecognize(page, letters, TO_ACCURATE), API_MODULENOTINIT_ERR);
  const ModuleUse use(tindral);
  ASSERT_EQ(use.Result(), REC_OK);
  EXPECT_EQ(tindral.PureRecognize(page, letters, TO_ACCURATE), ZONE_NOTFOUND_ERR);
  EXPECT_EQ(letters.Count(), 0);
}

// The Latin engine of Asian pages may be any recognition module, as the language detection sets it.
TEST(EngineWrappers, TheAsianLatinEngineTakesEveryRecognitionModule) {
  const StartedLibrary library;
  const HSETTING setting = Handle("Kernel.OcrMgr.Asian.LatinRecognitionModule");
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(IntOf(setting), RM_PLIXFONT_TND);
  const struct {
    const char* name;
    RECOGNITIONMODULE module;
  } cases[] = {{"RM_ASIAN", RM_ASIAN},
               {"RM_PLIXFONT_ULTO3W", RM_PLIXFONT_ULTO3W},
               {"RM_PLIXFONT_ZLT", RM_PLIXFONT_ZLT},
               {"RM_AUTO", RM_AUTO}};
  for (const auto& [name, module] : cases) {
    EXPECT_EQ(kRecSettingSetSymbolic(0, setting, name), REC_OK) << name;
    EXPECT_EQ(IntOf(setting), module) << name;
  }
  EXPECT_EQ(kRecSettingSetInt(0, setting, RM_ARABIC), REC_OK);
  EXPECT_EQ(kRecSettingSetToDefault(0, setting, false), REC_OK);
}

// The handprint modules read a process-wide loading lock and the dump switches by name.
TEST(EngineWrappers, TheHandprintModulesFindTheirSettingAndDumpSwitches) {
  const StartedLibrary library;
  const HSETTING lock = Handle("Global.Ocr.YOD.LockRECLoading");
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(IntOf(lock), 0);
  for (const char* dump : {"save_tiffK", "save_tiffKC", "save_tiffKF", "save_lcsK", "save_txtK", "save_txtKA"})
    EXPECT_EQ(get_value(dump), "\"\"") << dump;  // an empty name, quoted
  EXPECT_EQ(get_int_value("visualize_ersatz"), 0);
}

}  // namespace
}  // namespace velmora::test
