/*
 * Holds one wrapper per slot in a table indexed by KRECMODULES, from which the typed accessors,
 * the look-ups by engine and the library's start and stop all read. Init walks kStartOrder
 * forwards and Quit walks it backwards, and both skip a slot that no wrapper has taken. A wrapper
 * adopted from elsewhere therefore has to be in place before OcrInit, or its Init is not run.
 */
#include "engine/module_store.h"

#include <algorithm>

#include "engine/spell_setup.h"
#include "engine/training_fix.h"
#include "engine/worker.h"
#include "engine/wrappers/arabic.h"
#include "engine/wrappers/asian.h"
#include "engine/wrappers/core.h"
#include "engine/wrappers/handprint.h"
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

// INFO_DCM, INFO_SPL and INFO_QTM are left out on purpose of the look-ups: GetModule answers null
// for them, and Quit does not clear their entries.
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

}  // namespace

// The order here does not matter, since each wrapper names its own slot. INFO_ULTO2W and
// INFO_ULTO3W stay empty until Adopt is called for them.
CModuleStore::CModuleStore() {
  Adopt(std::make_unique<OCore>());
  Adopt(std::make_unique<OTindral>());
  Adopt(std::make_unique<OZelto>());
  Adopt(std::make_unique<OBar>());
  Adopt(std::make_unique<OOmr>());
  Adopt(std::make_unique<ODecomp>());
  Adopt(std::make_unique<OQTM>());
  Adopt(std::make_unique<OSpell>());
  Adopt(std::make_unique<OIcr2>());
  Adopt(std::make_unique<OAsian>());
  Adopt(std::make_unique<OArabic>());
}

CModuleStore::~CModuleStore() = default;

// The unchecked casts of these accessors hold because the constructor fills the slots and Adopt
// never replaces a wrapper.
OCore& CModuleStore::Core() const { return static_cast<OCore&>(*wrappers_[INFO_ZEM]); }
OTindral& CModuleStore::Tindral() const { return static_cast<OTindral&>(*wrappers_[INFO_TND]); }
OZelto& CModuleStore::Zelto() const { return static_cast<OZelto&>(*wrappers_[INFO_WYST]); }
OBar& CModuleStore::Bar() const { return static_cast<OBar&>(*wrappers_[INFO_BAR]); }
OOmr& CModuleStore::Omr() const { return static_cast<OOmr&>(*wrappers_[INFO_OMR]); }
ODecomp& CModuleStore::Decomp() const { return static_cast<ODecomp&>(*wrappers_[INFO_DCM]); }
OQTM& CModuleStore::Forms() const { return static_cast<OQTM&>(*wrappers_[INFO_QTM]); }
OAsian& CModuleStore::Asian() const { return static_cast<OAsian&>(*wrappers_[INFO_ASN]); }
OArabic& CModuleStore::Arabic() const { return static_cast<OArabic&>(*wrappers_[INFO_ARA]); }
OIcr2& CModuleStore::Yod() const { return static_cast<OIcr2&>(*wrappers_[INFO_YOD]); }

// Null also comes back for a known engine whose slot is still empty.
OModule* CModuleStore::WrapperOf(RECOGNITIONMODULE module) const {
  const Engine* engine = std::ranges::find(kEngines, module, &Engine::module);
  return engine == std::end(kEngines) ? nullptr : WrapperAt(engine->slot);
}

OModule* CModuleStore::WrapperAt(KRECMODULES slot) const {
  return slot >= 0 && slot < INFO_SIZE ? wrappers_[slot].get() : nullptr;
}

// The slot is used as an index unchecked, so it must lie below INFO_SIZE. A wrapper that finds its
// place taken is destroyed on return.
void CModuleStore::Adopt(std::unique_ptr<OModule> wrapper) {
  if (std::unique_ptr<OModule>& place = wrappers_[wrapper->Slot()]; !place) place = std::move(wrapper);
}

// A wrapper that is returned has been through Use, and no Unuse follows here.
OModule* CModuleStore::GetModule(KRECMODULES slot) const {
  OModule* wrapper = std::ranges::count(kEngines, slot, &Engine::slot) ? WrapperAt(slot) : nullptr;
  return wrapper && wrapper->Use() == REC_OK ? wrapper : nullptr;
}

void CModuleStore::Init() {
  for (const KRECMODULES slot : kStartOrder) {
    if (wrappers_[slot]) wrappers_[slot]->Init();
  }
}

// The engines' entries in the module-information table read empty after the stop; those of the decomposition,
// spelling and form recognition keep their last state.
void CModuleStore::Quit() {
  // Backwards, so that the combined engines stop before those whose state they ask for.
  for (auto slot = std::rbegin(kStartOrder); slot != std::rend(kStartOrder); ++slot) {
    OModule* wrapper = wrappers_[*slot].get();
    if (!wrapper) continue;
    wrapper->Quit();
    if (std::ranges::count(kEngines, *slot, &Engine::slot)) wrapper->ClearInfo();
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
  // Idle workers are dismissed and the training module is freed before the wrappers unload their
  // engines.
  ShutdownOcrThreads();
  ReleaseZemIF();
  ModuleStore().Quit();
}

RECERR OcrSetEngineSpecParams(RECOGNITIONMODULE module, const char* text, int length) {
  OModule* wrapper = ModuleStore().WrapperOf(module);
  if (!wrapper || length < 0) return SetError(API_PARAMETER_ERR);
  // Exactly `length` bytes are taken, so the text needs no terminating zero.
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
