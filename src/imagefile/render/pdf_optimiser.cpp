/*
 * Runs the linearising and splitting jobs of the optimiser module. Each job fetches the module's
 * one entry, which the first job loads and the later ones share under a lock, and then calls it
 * outside that lock with a fresh block of file calls and a list of text options. QuitLinDll drops
 * the entry, and the next job loads the module again.
 */
#include "imagefile/render/pdf_optimiser.h"

#include <velmora/library.h>

#include <mutex>
#include <vector>

#include "core/modules.h"
#include "imagefile/render/optimiser_interface.h"
#include "imagefile/render/vorn_bridge.h"
#include "support/format.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr const char* kOptimiserModuleName = "pdlin.dll";
// The build whose version tag names no build of its own.
constexpr int kReleaseBuild = 23313;
constexpr int kReleaseRevision = 100;

struct OptimiserState {
  std::mutex lock;
  Module module;
  SavePDFOptEntry save = nullptr;
};

// The state is never destroyed, so it can still be used while the program's static objects are
// being torn down.
OptimiserState& State() {
  static auto* state = new OptimiserState;
  return *state;
}

// For version 2100 the tag is "-OSX2100-23313.100 ", the revision being padded to four characters;
// a build 23400 gives "-OSX2100-23400/23313.100 ".
const std::string& VersionTag() {
  static const std::string tag = [] {
    int version = 0;
    kRecGetIntVer(&version);
    std::string text = Format("-OSX%i-", version);
    if (const int build = kRecGetBuildID(); build != kReleaseBuild) text += Format("%i/", build);
    return text + Format("%i.%-4i", kReleaseBuild, kReleaseRevision);
  }();
  return tag;
}

// Two jobs that start at once load the module once.
RECERR LoadOptimiser(SavePDFOptEntry* save) {
  OptimiserState& state = State();
  const std::lock_guard lock(state.lock);
  if (!state.save) {
    const std::string path = InternalModulePath(kOptimiserModuleName);
    RETURN_IF_FAILED(state.module.LoadInternal(kOptimiserModuleName));
    // Without its entry the module is released again, so that the next job starts from a clean
    // load.
    if (!state.module.Find("SavePDFOpt", state.save)) {
      state.module.Free();
      LogError(LogModule::kImageFile, "API_MODULELOAD_ERR (%s)", path);
      return SetError(API_MODULELOAD_ERR, path);
    }
  }
  *save = state.save;
  return REC_OK;
}

int RunJob(SavePDFOptEntry save, const char* input, const char* output, const char* third,
           const std::vector<std::string>& options) {
  std::vector<const char*> texts;
  // The pointers lead into the strings of `options`, which must stay unchanged until the module
  // returns.
  for (const std::string& option : options) texts.push_back(option.c_str());
  const PDFOPT_CALLBACKS block = OptimiserCallbacks();
  return save(&block, input, output, third, static_cast<int>(texts.size()), texts.data());
}

}  // namespace

PDFOPT_CALLBACKS OptimiserCallbacks() {
  PDFOPT_CALLBACKS block{};
  block.tag = kOptimiserInterfaceTag;
  SetModuleFileCalls(block);
  return block;
}

std::string ProducerMark(const char* job) { return std::string("MagicComment:") + job + VersionTag(); }

RECERR PDFLinA(const char* input, const char* output, const char* third) {
  SavePDFOptEntry save = nullptr;
  RETURN_IF_FAILED(LoadOptimiser(&save));
  return RunJob(save, input, output, third, {ProducerMark("Vornl"), "Linearize"}) != 0 ? IMF_OPERATION_ERR : REC_OK;
}

RECERR PDFSplitA(const char* input, const char* output, const char* third, int split_size, int split_pages) {
  SavePDFOptEntry save = nullptr;
  RETURN_IF_FAILED(LoadOptimiser(&save));
  const int answer =
      RunJob(save, input, output, third,
             {ProducerMark("Vorns"), Format("SplitSize:%i", split_size), Format("SplitPages:%i", split_pages)});
  // Only a positive answer is a failure here, whereas PDFLinA accepts nothing but 0.
  return answer > 0 ? IMF_OPERATION_ERR : REC_OK;
}

// A running job keeps its own copy of the entry and does not hold the lock, so call this only when
// no job is running.
void QuitLinDll() {
  OptimiserState& state = State();
  const std::lock_guard lock(state.lock);
  state.save = nullptr;
  state.module.Free();
}

}  // namespace velmora
