/*
 * Holds the one process-wide copy of the PDF module: its load state, its handle and its table of
 * entries, guarded by one mutex. PDFLibInit takes the lock and lets InitKarvo load the module,
 * resolve its entries and start it; PdfQuit takes the same lock to stop and unload it and to clear
 * the table. KarvoModule hands out the table without locking or loading, so a caller needs a
 * successful PDFLibInit first.
 */
#include "imagefile/pdf/karvo_library.h"

#include <mutex>

#include "core/modules.h"
#include "imagefile/render/pdf_optimiser.h"
#include "imagefile/render/vorn_bridge.h"
#include "support/log.h"

namespace velmora {
namespace {

enum class LoadState { kNotLoaded, kFailed, kLoaded };

struct KarvoState {
  std::mutex lock;
  LoadState state = LoadState::kNotLoaded;
  Module module;
  KarvoEntries entries;
};

// Never destroyed: no module is unloaded while the process exits.
KarvoState& State() {
  // C++ runs this initialisation once even when threads race to it, so they all lock the same
  // mutex.
  static auto* state = new KarvoState;
  return *state;
}

// InitLib is absent because InitKarvo resolves and calls it earlier. No result is checked here: a
// missing entry can stop the load only by an exception, which InitKarvo catches.
void ResolveAll(const Module& module, KarvoEntries& entries) {
  module.Require("PdInit", entries.PdInit);
  module.Require("PdQuit", entries.PdQuit);
  module.Require("PdIsPDF", entries.PdIsPDF);
  module.Require("PdOpen", entries.PdOpen);
  module.Require("PdClose", entries.PdClose);
  module.Require("PdGetPwdStatus", entries.PdGetPwdStatus);
  module.Require("PdTryPassword", entries.PdTryPassword);
  module.Require("PdGetPageCount", entries.PdGetPageCount);
  module.Require("PdGetDocumentInfo2STS", entries.PdGetDocumentInfo2STS);
  module.Require("PdGetPageInfo2STS", entries.PdGetPageInfo2STS);
  module.Require("PdProcessPage", entries.PdProcessPage);
  module.Require("PdGetLetters", entries.PdGetLetters);
  module.Require("PdGetBitmaps", entries.PdGetBitmaps);
  module.Require("PdGetAcroFormFields", entries.PdGetAcroFormFields);
  module.Require("PdGetLinkFields", entries.PdGetLinkFields);
  module.Require("PdGetTags", entries.PdGetTags);
  module.Require("PdGetImgSize", entries.PdGetImgSize);
  module.Require("PdGetMatchedFontFile", entries.PdGetMatchedFontFile);
  module.Require("PdGetPageAttr", entries.PdGetPageAttr);
  module.Require("PdSemiFree", entries.PdSemiFree);
  module.Require("PdGetToUnicodePairs", entries.PdGetToUnicodePairs);
  module.Require("PdBitmapStmInfo", entries.PdBitmapStmInfo);
  module.Require("PdLoadStm", entries.PdLoadStm);
  module.Require("CreatePDFCapiInstance", entries.CreatePDFCapiInstance);
  module.Require("GetPDFLIB_SID", entries.GetPDFLIB_SID);
  module.Require("AddCIMAGE", entries.AddCIMAGE);
  module.Require("AddHPAGE", entries.AddHPAGE);
  module.Require("AddArtifactMC", entries.AddArtifactMC);
  module.Require("EndCurrentArtifactMC", entries.EndCurrentArtifactMC);
  module.Require("AddDefaultLanguageFonts", entries.AddDefaultLanguageFonts);
}

RECERR InitKarvo(KarvoState& state) {
  Trace(LogModule::kImageFile, "---IMF--- InitKarvo in");
  const std::string path = InternalModulePath(kKarvoModuleName);
  if (state.state == LoadState::kLoaded) return REC_OK;
  // A remembered failure answers API_MODULEMISSING_ERR, whatever code the first attempt returned.
  if (state.state == LoadState::kFailed) {
    Trace(LogModule::kImageFile, "---IMF--- Karvo init again error %s", path);
    return API_MODULEMISSING_ERR;
  }
  if (const RECERR loaded = state.module.LoadInternal(kKarvoModuleName); Failed(loaded)) {
    state.state = LoadState::kFailed;
    return loaded;
  }
  try {
    state.module.Require("InitLib", state.entries.InitLib);
    state.entries.InitLib();
    ResolveAll(state.module, state.entries);
    RETURN_IF_FAILED(state.entries.PdInit());
  } catch (...) {
    // The pointers are cleared along with the module, so that none is left pointing into unloaded
    // code.
    state.entries = {};
    state.module.Free();
    state.state = LoadState::kFailed;
    Trace(LogModule::kImageFile, "---IMF--- Karvo init error %s", path);
    return SetError(API_MODULELOAD_ERR, path);
  }
  state.state = LoadState::kLoaded;
  Trace(LogModule::kImageFile, "---IMF--- InitKarvo out");
  return REC_OK;
}

}  // namespace

RECERR PDFLibInit() {
  KarvoState& state = State();
  // Held through the whole load: a second thread waits here and, if the load succeeded, finds
  // kLoaded and returns at once.
  const std::lock_guard lock(state.lock);
  if (state.state == LoadState::kLoaded) return REC_OK;
  Trace(LogModule::kImageFile, "---IMF--- PDFLibInit be");
  const RECERR result = InitKarvo(state);
  Trace(LogModule::kImageFile, Failed(result) ? "---IMF--- pdf load/init error" : "---IMF--- PDFLibInit ki");
  return result;
}

// The reference is to the live table, which PdfQuit empties in place; a kept reference then shows
// null entries.
const KarvoEntries& KarvoModule() { return State().entries; }

RECERR PdfQuit() {
  Trace(LogModule::kImageFile, "---IMF--- PdfQuit be");
  {
    KarvoState& state = State();
    const std::lock_guard lock(state.lock);
    // kLoaded is set only after PdInit succeeded, so PdQuit never runs without it.
    if (state.state == LoadState::kLoaded && state.entries.PdQuit) state.entries.PdQuit();
    state.module.Free();
    state.entries = {};
    // Clears kFailed too, which lets the next PDFLibInit try the load again.
    state.state = LoadState::kNotLoaded;
  }
  QuitDerimakDll();
  QuitLinDll();
  Trace(LogModule::kImageFile, "---IMF--- PdfQuit ki");
  return REC_OK;
}

}  // namespace velmora
