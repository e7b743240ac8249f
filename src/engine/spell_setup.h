// The spell wrapper: the recognition manager drives the library's own spell service like an engine, and builds each
// page's check handle from the settings of the current collection.
#pragma once

#include <velmora/types.h>

#include <string>
#include <vector>

#include "engine/module.h"
#include "spell/spell_types.h"

namespace velmora {

class CPage;

class OSpell final : public OModule {
 public:
  OSpell();
  ~OSpell() override;

  RECERR Use() override;
  RECERR Unuse() override;
  RECERR PreInit() override { return REC_OK; }
  void Quit() override;
  bool IsLoaded() const override { return started_; }

  RECERR SetUpSpell(CPage* page);
  RECERR ClearPageCache(CPage& page);

 private:
  RECERR _Recognize(CPage&, CLetterCont&, RMTRADEOFF) override { return REC_OK; }
  // Loads the vertical dictionaries that the setting names, when it changed.
  RECERR RefreshVerticalDictionaries(const std::string& setting);
  void Stop();

  bool started_ = false;
  std::string vertical_list_;  // the setting that the vertical handle was built from
  HCHK vertical_handle_ = nullptr;
};

// The spell wrapper of the module store; null before it is adopted.
OSpell* SpellWrapper();

// Gives the page a check handle with the dictionaries of its languages and of the current collection.
RECERR SetUpSpell(CPage& page);
// The exported form: the page's check handle, built by the module store's spell wrapper.
RECERR OcrSpellSetupHCHK(CPage* page);
RECERR SpellClearPageCache(CPage& page);
// Lets the next set-up load the current collection's user dictionary anew.
RECERR ReleaseSessionUserDict();
// `names` holds `count` slots of kVerticalNameSize characters.
inline constexpr size_t kVerticalNameSize = 64;
RECERR SetVerticalDicts(int sid, const char* names, int count);
RECERR GetVerticalDicts(int sid, char* names, int capacity, int* count);

}  // namespace velmora
