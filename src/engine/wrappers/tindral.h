#pragma once

#include "engine/loaded_module.h"

namespace velmora {

// The Tindral engine, which reads the zones of RM_PLIXFONT_TND.
class OTindral final : public OLoadedModule {
 public:
  OTindral() : OLoadedModule("tindral.dll", INFO_TND, {FM_PLIXFONT}, Copies::kPool) {}

  // API_MODULENOTINIT_ERR while the module is not loaded, before ZONE_NOTFOUND_ERR for a page without OCR zones.
  RECERR PureRecognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off);

 private:
  std::unique_ptr<ModuleCopy> StartCopy(Module module) override;
  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;
};

}  // namespace velmora
