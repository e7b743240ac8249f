// The combined engines: they read a page with several engines (Tindral, Zelto and the core engine) and vote their
// results into one. Neither loads a module of its own. The three-way engine runs up to three passes and votes
// between three results; the two-way engine runs fewer.
#pragma once

#include "engine/module.h"

namespace velmora {

class CLetterCont;
class CPage;

// What both combined engines share: nothing is loaded, and giving them up ends the voting layer.
class OCombinedEngine : public OModule {
 public:
  RECERR Unuse() override;
  bool IsLoaded() const override { return handle_ != 0; }

 protected:
  using OModule::OModule;

  int handle_ = 1;  // 1 while "loaded": there is nothing to load
};

class OUlto3W final : public OCombinedEngine {
 public:
  OUlto3W();

  RECERR Use() override;
  RECERR PreInit() override;

  // The recognition that both combined engines share.
  RECERR i_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off, bool three_way);

 private:
  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;
  RECERR __Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off, bool three_way);
};

class OUlto2W final : public OCombinedEngine {
 public:
  OUlto2W();

  RECERR Use() override;
  RECERR PreInit() override;

 private:
  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;
};

// Drops a tall narrow "1" (or ")", "}", "j") after a digit that is a vertical rule line read as a letter.
void DropTallOnes(const CPage& page, CLetterCont& letters);

// Debug hooks: with the tunable wyst_show_page on they trace the stage; nothing is drawn and no letter changes.
void show_page(const char* label, const CPage* page, const CLetterCont* letters, int index);
void PurifyLettersNull(const char* label, const CPage* page, const CLetterCont* letters);

}  // namespace velmora
