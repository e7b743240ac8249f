// The one wrapper of each engine, and the start and stop of the recognition manager.
#pragma once

#include <memory>

#include "engine/module.h"

namespace velmora {

class OArabic;
class OAsian;
class OBar;
class OIcr2;
class OCore;
class ODecomp;
class OOmr;
class OQTM;
class OTindral;
class OZelto;

class CModuleStore {
 public:
  CModuleStore();
  ~CModuleStore();

  OCore& Core() const;
  OTindral& Tindral() const;
  OZelto& Zelto() const;
  OBar& Bar() const;
  OOmr& Omr() const;
  ODecomp& Decomp() const;
  OQTM& Forms() const;
  OAsian& Asian() const;
  OArabic& Arabic() const;
  OIcr2& Yod() const;

  // Null for a value without an engine, or a slot without a wrapper.
  OModule* WrapperOf(RECOGNITIONMODULE module) const;
  OModule* WrapperAt(KRECMODULES slot) const;

  // Takes in a wrapper that lives in a higher layer or beside its service (the combined engines, spelling), at the
  // slot that it names. For api/wiring.cpp; a slot that is taken keeps its wrapper.
  void Adopt(std::unique_ptr<OModule> wrapper);

  // The engine of a slot, taken into use; null when the slot has no engine or its module cannot be used.
  OModule* GetModule(KRECMODULES slot) const;

  // A module that is missing never fails the start: its code goes into the module-information table.
  void Init();
  void Quit();

 private:
  std::unique_ptr<OModule> wrappers_[INFO_SIZE];
};

// It is never destroyed, since a worker that was given up may outlast the library's stop.
CModuleStore& ModuleStore();

RECERR OcrInit();
void OcrQuit();

inline OModule* OcrPreloadModule(KRECMODULES slot) { return ModuleStore().GetModule(slot); }

// API_PARAMETER_ERR for a value without an engine. A null text changes nothing.
RECERR OcrSetEngineSpecParams(RECOGNITIONMODULE module, const char* text, int length);
RECERR OcrGetEngineSpecParams(RECOGNITIONMODULE module, char* buffer, int size);

}  // namespace velmora
