#pragma once

#include <array>

#include "engine/loaded_module.h"

namespace velmora {

// The ZEM core engine, which reads the zones of RM_PLIXFONT_ZEM.
class OCore final : public OLoadedModule {
 public:
  OCore() : OLoadedModule("zem.dll", INFO_ZEM, {FM_PLIXFONT, FM_DRAFDOT24, FM_OCRA, FM_OCRB}, Copies::kPool) {}

  // The references are other engines' letters for the page, or null. ZONE_NOTFOUND_ERR for a page without OCR zones.
  RECERR RecognizeInstance(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off, bool dot24,
                           const CLetterCont* first_reference, const CLetterCont* second_reference);

  // They hold for all settings collections. The module's first start replaces them by its defaults.
  struct Parameters {
    int faxed = 0;
    int text_size_low = 0;
    int text_size_high = 0;
    int proportional = -1;
  };
  Parameters GetParameters() const;
  // Each returns the answer of the module if it is loaded.
  RECERR OcrSetZemFaxed(int faxed);
  RECERR OcrSetTextSizes(int low, int high);
  RECERR OcrSetProporcText(int proportional);

  // Passed on to the module; API_NOTAVAILABLE_ERR while it is not loaded.
  using TrainingArguments = std::array<void*, 6>;
  RECERR OcrSaveTree(const TrainingArguments& arguments) { return Train("CoreSaveTree", arguments); }
  RECERR OcrEmptyTree(const TrainingArguments& arguments) { return Train("CoreEmptyTree", arguments); }
  RECERR OcrSetActualImage(const TrainingArguments& arguments) { return Train("CoreSetActualImage", arguments); }
  RECERR OcrGetTreeInfo(const TrainingArguments& arguments) {
    return IsLoaded() ? Train("CoreGetTreeInfo", arguments) : REC_OK;
  }

  void Quit() override;

 private:
  std::unique_ptr<ModuleCopy> StartCopy(Module module) override;
  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;
  void Configure(const ModuleCopy& copy, const CPage& page, RMTRADEOFF trade_off) const;
  RECERR Train(const char* entry, const TrainingArguments& arguments);

  Parameters parameters_;
  bool defaults_read_ = false;
};

}  // namespace velmora
