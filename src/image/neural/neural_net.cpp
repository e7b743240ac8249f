/*
 * Loads one of several builds of the neurox module on demand, looks up its entries and forwards
 * calls to them. The free image functions go through WithNet, which holds the engine lock while
 * IniNN loads the module, starts the engine that the purpose needs, and the call itself runs. All
 * share one CLNNet, whose two engines each have a ready flag, so later calls skip loading and
 * starting. A load that fails leaves nothing loaded, and the next call tries again.
 */
#include "image/neural/neural_net.h"

#include <algorithm>

#include "support/log.h"
#include "support/settings/setting.h"
#include "support/system.h"

namespace velmora {
namespace {

// The values from 0 up index kModuleFiles, and a higher one is preferred. The value -1 has two
// roles: as a request it means the best build, as a result it means that none was loaded.
enum InstructionSet { kIsaAuto = -1, kIsaNone = -1, kIsaSse2, kIsaAvx, kIsaAvx2, kIsaAvx512 };

constexpr const char* kModuleFiles[] = {"neurox.dll", "neuroxavx.dll", "neuroxavx2.dll", "neuroxavx512.dll"};

CEnumSetting InstructionSetSetting(const char* key) {
  return {key,
          STS_HIDDEN,
          kIsaSse2,
          {{"ISA_AUTO", kIsaAuto},
           {"ISA_SSE2", kIsaSse2},
           {"ISA_AVX", kIsaAvx},
           {"ISA_AVX2", kIsaAvx2},
           {"ISA_AVX512", kIsaAvx512}}};
}

CEnumSetting requested_isa = InstructionSetSetting("Kernel.Img.LNN.ISA.ReqVal");
// Set by each load attempt, to -1 when no build could be loaded.
CEnumSetting running_isa = InstructionSetSetting("Kernel.Img.LNN.ISA.RunVal");

// Never destroyed: at the process's exit the module's own objects may be gone before ours.
CLNNet& TheNet() {
  // The destructor therefore does not run, and the module is freed through LNNUnload instead.
  static CLNNet* const net = new CLNNet;
  return *net;
}

// Walks down from the requested build: a request for AVX2 tries neuroxavx2.dll, neuroxavx.dll,
// then neurox.dll. The cap keeps a larger request inside the file table.
int LoadBestBuild(Module& module) {
  const SavedError saved;
  const int requested = requested_isa;
  for (int isa = requested == kIsaAuto ? kIsaAvx512 : std::min<int>(requested, kIsaAvx512); isa >= kIsaSse2; --isa) {
    if (module.LoadInternal(kModuleFiles[isa]) == REC_OK) return isa;
    Trace(LogModule::kImage, "failed to load %s", kModuleFiles[isa]);
  }
  return kIsaNone;
}

RECERR LoadOnFirstUse(CLNNet& net) {
  if (net.IsLoaded()) return REC_OK;
  Trace(LogModule::kImage, "Neurox...");
  // Stays the result when Load throws, so an exception ends here as an error code.
  RECERR result = API_INTERNAL_ERR;
  try {
    result = net.Load();
  } catch (...) {
    LogError(LogModule::kApi, "Neurox");
  }
  if (result != REC_OK) {
    Trace(LogModule::kImage, "Neurox load error:%d", result);
    // A missing entry is returned as it is; other load errors also pass through SetError.
    return result == API_MODULEENTRY_ERR ? result : SetError(result);
  }
  Trace(LogModule::kImage, "Neurox loaded");
  return REC_OK;
}

// `failure_format` must take exactly one int, the error code. Success is not traced here.
RECERR Reported(RECERR result, const char* failure_format) {
  if (result == REC_OK) return REC_OK;
  Trace(LogModule::kImage, failure_format, result);
  return SetError(result);
}

RECERR StartEngineFor(NeuralPurpose purpose, CLNNet& net) {
  switch (purpose) {
    case NeuralPurpose::kHandwriting: return Reported(net.LocateHandwritingInit(), "LocateHandwritingInit error:%d");
    case NeuralPurpose::kLineRemoval: return Reported(net.RemoveLineInit(), "RemoveLineInit error:%d");
    case NeuralPurpose::kGauss:
    // The filters and the resize call their entries directly, with no engine to start, so a loaded
    // module is enough.
    case NeuralPurpose::kFilterOrResize: return REC_OK;
  }
  return API_INTERNAL_ERR;
}

// The lock covers both the preparation and the call, so no other holder of it can unload the
// module in between. An error from `call` is returned without SetError.
template <class Call>
RECERR WithNet(NeuralPurpose purpose, Call call) {
  const std::lock_guard lock(NeuralEngineLock());
  CLNNet* net = nullptr;
  const RECERR result = IniNN(purpose, &net);
  return result != REC_OK ? result : call(*net);
}

}  // namespace

RECERR CLNNet::Load() {
  if (IsLoaded()) return REC_OK;
  // Unload leaves the ready flags as they were. Without this reset, Start would take an engine of
  // the newly loaded module for started and skip its init.
  handwriting_ = line_removal_ = {};
  const int isa = LoadBestBuild(module_);
  running_isa = isa;
  if (isa == kIsaNone) {
    LogError(LogModule::kApi, "Neurox module-selection failed");
    return API_MODULELOAD_ERR;
  }
  Trace(LogModule::kImage, "%s selected", kModuleFiles[isa]);
  return FindEntries();
}

// Require reports a missing entry by throwing a RECERR. The module is then freed, so that IsLoaded
// does not vouch for entry pointers that were not all found.
RECERR CLNNet::FindEntries() {
  try {
    module_.Require("NNEngineInit", handwriting_.init);
    module_.Require("ImgLocateHandwriting", locate_);
    module_.Require("NNEngineQuit", handwriting_.quit);
    module_.Require("NNEngineRLInit", line_removal_.init);
    module_.Require("NNEngineRemoveLine", remove_line_);
    module_.Require("NNEngineRLQuit", line_removal_.quit);
    module_.Require("GaussF", gauss_);
    module_.Require("BilateralF", bilateral_);
    module_.Require("ResizeImgLinearF", resize_);
    return REC_OK;
  } catch (RECERR missing) {
    module_.Free();
    return missing;
  }
}

RECERR CLNNet::Unload() {
  if (!IsLoaded()) return REC_OK;
  // Both quits run whether or not their engine was started, which the module permits. They must
  // come before Free, which takes their code away.
  handwriting_.quit();
  line_removal_.quit();
  module_.Free();
  return REC_OK;
}

RECERR CLNNet::Start(Engine& engine, const char* result_format) {
  if (engine.ready) return REC_OK;
  if (!IsLoaded()) return API_MODULELOAD_ERR;
  const RECERR result = engine.init();
  // Only a successful init marks the engine ready, so a failed one is tried again at the next use.
  engine.ready = result == REC_OK;
  Trace(LogModule::kImage, result_format, result);
  return result;
}

RECERR CLNNet::Stop(Engine& engine) {
  if (!engine.ready) return REC_OK;
  if (!IsLoaded()) return API_MODULELOAD_ERR;
  engine.quit();
  engine.ready = false;
  return REC_OK;
}

// Runs an entry that needs a started engine. An exception becomes API_INTERNAL_ERR, and the result
// is traced either way, but the time only when the call returns normally.
template <class Call>
RECERR CLNNet::Use(const Engine& engine, const char* name, Call call) {
  if (!IsLoaded()) return API_MODULELOAD_ERR;
  if (!engine.ready) return API_INTERNAL_ERR;
  const int64_t start = RecGetTime();
  RECERR result = REC_OK;
  try {
    result = call();
    Trace(LogModule::kImage, "L %s time: %lu", name, RecGetTime() - start);
  } catch (...) {
    result = API_INTERNAL_ERR;
  }
  Trace(LogModule::kImage, "L %s returns: %d", name, result);
  return result;
}

RECERR CLNNet::LocateHandwritingInit() {
  Trace(LogModule::kImage, "L LocateHandwritingInit");
  return Start(handwriting_, "L LocateHandwriting returns: %d");
}

RECERR CLNNet::LocateHandwritingQuit() {
  Trace(LogModule::kImage, "L LocateHandwritingQuit");
  return Stop(handwriting_);
}

RECERR CLNNet::LocateHandwriting(CImage* input, CImage* output, int option) {
  Trace(LogModule::kImage, "L LocateHandwriting...");
  // The entry takes the option as a byte between the two images, so only its low eight bits get
  // through.
  return Use(handwriting_, "LocateHandwriting", [&] { return locate_(input, static_cast<uint8_t>(option), output); });
}

RECERR CLNNet::RemoveLineInit() {
  Trace(LogModule::kImage, "L RemoveLineInit");
  return Start(line_removal_, "L RemoveLineInit returns: %d");
}

RECERR CLNNet::RemoveLineQuit() {
  Trace(LogModule::kImage, "L RemoveLineQuit");
  return Stop(line_removal_);
}

RECERR CLNNet::RemoveLine(CImage* image, const POINT& start, const POINT& end) {
  Trace(LogModule::kImage, "L RemoveLine");
  return Use(line_removal_, "RemoveLine", [&] { return remove_line_(image, start, end); });
}

std::recursive_mutex& NeuralEngineLock() {
  // Initialised at compile time, so it can be locked even while other static objects are still
  // being constructed.
  static constinit std::recursive_mutex lock;
  return lock;
}

// `*engine` is null unless loading and starting both succeeded, so it may be used only after
// REC_OK.
RECERR IniNN(NeuralPurpose purpose, CLNNet** engine) {
  *engine = nullptr;
  RECERR result = LoadOnFirstUse(TheNet());
  if (result == REC_OK) result = StartEngineFor(purpose, TheNet());
  if (result == REC_OK) *engine = &TheNet();
  Trace(LogModule::kImage, "IniNN returns:%d", result);
  return result;
}

RECERR ImgRemoveLine(CImage* image, const POINT& start, const POINT& end) {
  return WithNet(NeuralPurpose::kLineRemoval, [&](CLNNet& net) { return net.RemoveLine(image, start, end); });
}

RECERR Gauss(CImage* image, int size, double sigma_x, double sigma_y) {
  return WithNet(NeuralPurpose::kGauss, [&](CLNNet& net) { return net.Gauss(image, size, sigma_x, sigma_y); });
}

RECERR Bilateral(CImage* image, int size, double sigma_color, double sigma_space) {
  return WithNet(NeuralPurpose::kFilterOrResize,
                 [&](CLNNet& net) { return net.Bilateral(image, size, sigma_color, sigma_space); });
}

RECERR LNNResizeImg(const CImage* source, SIZE size, CImage* target) {
  // The entry takes a pointer to a non-const source, hence the cast.
  return WithNet(NeuralPurpose::kFilterOrResize,
                 [&](CLNNet& net) { return net.ResizeImgLinear(const_cast<CImage*>(source), size, target); });
}

// If nothing has used the net yet, this creates it, and Unload returns at once.
void LNNUnload() { TheNet().Unload(); }

}  // namespace velmora
