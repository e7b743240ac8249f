#include "api/lifecycle.h"

#include <velmora/characters.h>
#include <velmora/imf.h>

#include <algorithm>
#include <mutex>

#include "api/settings/ui_language.h"
#include "api/wiring.h"
#include "core/api_call.h"
#include "core/library_state.h"
#include "core/regex/pattern.h"
#include "engine/module_store.h"
#include "image/image_settings.h"
#include "page/page.h"
#include "support/host_stream.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/settings/collection.h"
#include "support/settings/tree.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

constexpr int kBuildSubNumber = 100;
constexpr const char* kRelease = "22/22.12";
constexpr int kNotStarted = 0;

constinit std::recursive_mutex init_lock;
constinit int started_level = kNotStarted;

// A repeated start runs these again for layers that are up, so each must be idempotent.

RECERR StartCharacters() { return ChrInit(); }

RECERR StartImages() {
  PageInit();
  return ImgInit();
}

RECERR StartImageFiles() { return ImfInit(); }

void StopImageFiles() { ImfQuit(); }

void StopImages() {
  PageQuit();
  ImgQuit();
}

void StopCharacters() { ChrQuit(); }

void StopSettings() {
  StsManRoot().DeleteAllChildren();
  RmQuitSettingsCollection();
}

void ResetModulesInfo() {
  std::ranges::fill(ModulesInfo(), KRECMODULEINFO{0, API_MODULENOTINIT_ERR});
  for (const KRECMODULES built_in : {INFO_API, INFO_DCM, INFO_IMG, INFO_IMF, INFO_CHR, INFO_DTXT, INFO_MGR}) {
    ModulesInfo()[built_in] = {kLibraryVersion, REC_OK};
  }
}

// Logs a layer's failure to start.
bool Started(const char* layer, RECERR result) {
  if (Failed(result)) LogError(LogModule::kKernel, "%s: %d", layer, result);
  return !Failed(result);
}

// The library is of some use without images or image files, so their failure is only a warning.
RECERR StartLayers(int level) {
  StartRegularExpressions();
  if (level < INIT_CHARACTERS) return REC_OK;
  if (const RECERR result = StartCharacters(); !Started("ChrInit", result)) return result;
  RECERR warning = REC_OK;
  if (level >= INIT_IMAGES && !Started("ImgInit", StartImages())) warning = API_INIT_WARN;
  if (level >= INIT_IMAGE_FILES && !Started("ImfInit", StartImageFiles())) warning = API_INIT_WARN;
  if (level < INIT_RECOGNITION) return warning;
  RmSetStreamCB(nullptr);
  if (const RECERR result = OcrInit(); !Started("OcrMgrInit", result)) return result;
  if (warning == REC_OK) ResetErrors();
  return warning;
}

void StopLayers(int level) {
  if (level >= INIT_RECOGNITION) OcrQuit();
  if (level >= INIT_IMAGE_FILES) StopImageFiles();
  if (level >= INIT_IMAGES) StopImages();
  if (level >= INIT_CHARACTERS) StopCharacters();
  StopRegularExpressions();
  StopSettings();
}

}  // namespace

RECERR StartLibrary(int level) {
  const ScopedCollection collection(kGlobalCollection);
  const std::lock_guard lock(init_lock);
  Trace(LogModule::kKernel, "InitCount: %d", InitCount());
  SetInitCount(InitCount() + 1);

  const int wanted = level >= INIT_SETTINGS && level <= INIT_IMAGE_FILES ? level : INIT_RECOGNITION;
  if (started_level == INIT_RECOGNITION || wanted < started_level) return REC_OK;

  Log(LogModule::kApi, LogLevel::kInfo, "Quorvo Init(level=%i)... Version = %i, ID = %i.%i, Built: %s from %s", level,
      kLibraryVersion, kBuildNumber, kBuildSubNumber, kBuildDate, kRelease);
  if (started_level == kNotStarted) {
    if (!RmInitSettingsCollection()) {
      SetInitCount(InitCount() - 1);
      Log(LogModule::kKernel, LogLevel::kSevere, "Critical error in Setting store");
      return API_INTERNAL_ERR;
    }
    ResetModulesInfo();
    InstallPorts();
    ShareHeapsBetweenThreads();
  }
  started_level = wanted;
  EnsureUILangSetting();
  return StartLayers(wanted);
}

RECERR StopLibrary() {
  const ScopedCollection collection(kGlobalCollection);
  {
    const std::lock_guard lock(init_lock);
    Trace(LogModule::kKernel, "InitCount: %d", InitCount());
    if (!LibraryStarted()) return API_INIT_WARN;
    SetInitCount(InitCount() - 1);
    if (LibraryStarted()) {
      Trace(LogModule::kKernel, "Init count > 0");
      return REC_OK;
    }
  }
  // Other threads of the host may still be in calls that read pages with what the stop frees: they end first.
  ApiCall::WaitForOtherThreads();

  const std::lock_guard lock(init_lock);
  // A start while the stop waited keeps the library up.
  if (LibraryStarted() || started_level == kNotStarted) return REC_OK;
  Trace(LogModule::kKernel, "UnInitializing...");
  try {
    StopLayers(started_level);
  } catch (...) {
    LogError(LogModule::kKernel, "quit issue");
  }
  started_level = kNotStarted;
  StsManRoot().SetSubtreeToDefault();
  return REC_OK;
}

}  // namespace velmora
