// The wrappers that serve one page at a time, and that of the library's own page decomposition.
#pragma once

#include "engine/loaded_module.h"

namespace velmora {

// Barcodes, of the types in Kernel.OcrMgr.BarTypes.
class OBar final : public OLoadedModule {
 public:
  OBar() : OLoadedModule("bcread.dll", INFO_BAR, {FM_BARCODE}, Copies::kOne) {}

 private:
  std::unique_ptr<ModuleCopy> StartCopy(Module module) override;
  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;
};

// Optical marks.
class OOmr final : public OLoadedModule {
 public:
  OOmr() : OLoadedModule("markrd.dll", INFO_OMR, {FM_OMR}, Copies::kOne) {}

 private:
  std::unique_ptr<ModuleCopy> StartCopy(Module module) override;
  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;
};

// Form recognition. The module's absence shows only in Use.
class OQTM final : public OLoadedModule {
 public:
  OQTM() : OLoadedModule("fldrec.dll", INFO_QTM, {FM_NO_OCR}, Copies::kOne) {}

  RECERR PreInit() override;
  RECERR RecognizeForm(void* first, void* second, void* third);

 private:
  std::unique_ptr<ModuleCopy> StartCopy(Module module) override;
  RECERR _Recognize(CPage&, CLetterCont&, RMTRADEOFF) override { return REC_OK; }
};

// The decomposition lies in the layout layer and needs no start: its functions are called directly.
class ODecomp final : public OModule {
 public:
  ODecomp() : OModule("ZONER.DLL", INFO_DCM, {FM_NO_OCR}, Loading::kAtStart) {}

  RECERR PreInit() override { return REC_OK; }
  RECERR Use() override;
  RECERR Unuse() override { return REC_OK; }
  bool IsLoaded() const override { return true; }

 private:
  RECERR _Recognize(CPage&, CLetterCont&, RMTRADEOFF) override { return REC_OK; }
};

}  // namespace velmora
