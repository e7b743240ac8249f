#include "engine/module_store.h"

#include <algorithm>

#include "engine/spell_setup.h"
#include "engine/training_fix.h"
#include "engine/worker.h"
#include "engine/wrappers/core.h"
#include "engine/wrappers/single_copy.h"
#include "engine/wrappers/tindral.h"
#include "engine/wrappers/zelto.h"
#include "support/text.h"

namespace velmora {
namespace {

struct Engine {
  RECOGNITIONMODULE module;
  KRECMODULES slot;
};

constexpr Engine kEngines[] = {
    {RM_PLIXFONT_ZEM, INFO_ZEM},
    {RM_BAR, INFO_BAR},
    {RM_OMR, INFO_OMR},
    {RM_YOD, INFO_YOD},
    {RM_PLIXFONT_ULTO2W, INFO_ULTO2W},
    {RM_PLIXFONT_TND, INFO_TND},
    {RM_PLIXFONT_ULTO3W, INFO_ULTO3W},
    {RM_ASIAN, INFO_ASN},
    {RM_PLIXFONT_ZLT, INFO_WYST},
    {RM_ARABIC, INFO_ARA},
};

// The combined engines ask for the state of those that they combine.
constexpr KRECMODULES kStartOrder[] = {INFO_DCM, INFO_SPL,    INFO_ZEM,    INFO_TND, INFO_WYST, INFO_BAR, INFO_OMR,
                                       INFO_YOD, INFO_ULTO2W, INFO_ULTO3W, INFO_ASN, INFO_ARA,  INFO_QTM};

// An engine that this library has no module for.
class OMissingEngine final : public OModule {
 public:
  OMissingEngine(const char* file_name, KRECMODULES slot, std::vector<FILLINGMETHOD> filling_methods,
                 const char* feature)
      : OModule(file_name, slot, std::move(filling_methods)), feature_(feature) {}

  RECERR PreInit() override { return SetError(API_MODULEMISSING_ERR, FileName()); }
  RECERR Use() override { return PreInit(); }
  RECERR Unuse() override { return REC_OK; }
  bool IsLoaded() const override { return false; }

 private:
  RECERR _Recognize(CPage&, CLetterCont&, RMTRADEOFF) override { return NotAvailable(feature_); }

  const char* const feature_;
};

}  // namespace

CModuleStore::CModuleStore() {
  Adopt(std::make_unique<OCore>());
  Adopt(std::make_unique<OTindral>());
  Adopt(std::make_unique<OZelto>());
  Adopt(std::make_unique<OBar>());
  Adopt(std::make_unique<OOmr>());
  Adopt(std::make_unique<ODecomp>());
  Adopt(std::make_unique<OQTM>());
  Adopt(std::make_unique<OSpell>());
  Adopt(std::make_unique<OMissingEngine>("hndrec.dll", INFO_YOD, std::vector{FM_HANDPRINT}, "handprint recognition"));
  Adopt(std::make_unique<OMissingEngine>("cjkrec.dll", INFO_ASN,
                                         std::vector{FM_PLIXFONT, FM_DRAFTDOT9, FM_DRAFDOT24, FM_OCRA, FM_OCRB},
                                         "Asian recognition"));
  Adopt(std::make_unique<OMissingEngine>("rtlrec.dll", INFO_ARA, std::vector{FM_PLIXFONT}, "Arabic recognition"));
}

CModuleStore::~CModuleStore() = default;

OCore& CModuleStore::Core() const { return static_cast<OCore&>(*wrappers_[INFO_ZEM]); }
OTindral& CModuleStore::Tindral() const { return static_cast<OTindral&>(*wrappers_[INFO_TND]); }
OZelto& CModuleStore::Zelto() const { return static_cast<OZelto&>(*wrappers_[INFO_WYST]); }
OBar& CModuleStore::Bar() const { return static_cast<OBar&>(*wrappers_[INFO_BAR]); }
OOmr& CModuleStore::Omr() const { return static_cast<OOmr&>(*wrappers_[INFO_OMR]); }
ODecomp& CModuleStore::Decomp() const { return static_cast<ODecomp&>(*wrappers_[INFO_DCM]); }
OQTM& CModuleStore::Forms() const { return static_cast<OQTM&>(*wrappers_[INFO_QTM]); }

OModule* CModuleStore::WrapperOf(RECOGNITIONMODULE module) const {
  const Engine* engine = std::ranges::find(kEngines, module, &Engine::module);
  return engine == std::end(kEngines) ? nullptr : WrapperAt(engine->slot);
}

OModule* CModuleStore::WrapperAt(KRECMODULES slot) const {
  return slot >= 0 && slot < INFO_SIZE ? wrappers_[slot].get() : nullptr;
}

void CModuleStore::Adopt(std::unique_ptr<OModule> wrapper) {
  if (std::unique_ptr<OModule>& place = wrappers_[wrapper->Slot()]; !place) place = std::move(wrapper);
}

OModule* CModuleStore::GetModule(KRECMODULES slot) const {
  OModule* wrapper = std::ranges::count(kEngines, slot, &Engine::slot) ? WrapperAt(slot) : nullptr;
  return wrapper && wrapper->Use() == REC_OK ? wrapper : nullptr;
}

void CModuleStore::Init() {
  for (const KRECMODULES slot : kStartOrder) {
    if (wrappers_[slot]) wrappers_[slot]->Init();
  }
}

void CModuleStore::Quit() {
  for (auto slot = std::rbegin(kStartOrder); slot != std::rend(kStartOrder); ++slot) {
    if (wrappers_[*slot]) wrappers_[*slot]->Quit();
  }
}

CModuleStore& ModuleStore() {
  static auto* store = new CModuleStore;
  return *store;
}

RECERR OcrInit() {
  ModuleStore().Init();
  return REC_OK;
}

void OcrQuit() {
  ShutdownOcrThreads();
  ReleaseZemIF();
  ModuleStore().Quit();
}

RECERR OcrSetEngineSpecParams(RECOGNITIONMODULE module, const char* text, int length) {
  OModule* wrapper = ModuleStore().WrapperOf(module);
  if (!wrapper || length < 0) return SetError(API_PARAMETER_ERR);
  if (text) wrapper->SetSpecParams({text, static_cast<size_t>(length)});
  return REC_OK;
}

RECERR OcrGetEngineSpecParams(RECOGNITIONMODULE module, char* buffer, int size) {
  const OModule* wrapper = ModuleStore().WrapperOf(module);
  if (!wrapper) return SetError(API_PARAMETER_ERR);
  CopyText(buffer, size, wrapper->GetSpecParams());
  return REC_OK;
}

}  // namespace velmora
