// Arabic zones. The Asian module reads the Arabic text; at the accurate setting the Tindral engine first reads the
// page's Latin words, and the improvements that recognition installs merge both readings and repair the letters.
#pragma once

#include <velmora/zones.h>

#include "core/settings/keys/engines.h"
#include "core/tunables/tunable.h"
#include "engine/module.h"
#include "spell/spell_types.h"

namespace velmora {

class CImage;

// The master switch of the Arabic improvements (0 turns them off), and the settings of the wrapper.
extern INT_THRESHOLD arabic_Zelto;
extern CIntSetting sts_ArabicEnableEnglish;     // Kernel.OcrMgr.Arabic.EnableEnglish
extern CIntSetting sts_ArabicEnableFixBySpell;  // Kernel.OcrMgr.Arabic.EnableFixBySpell

// The merge of the Latin engine's words into the Arabic reading, which lives in the recognition layer.
class ArabicMergePort {
 public:
  virtual ~ArabicMergePort() = default;
  // Puts the Latin engine's words in place of the Arabic reading where the ink is Latin.
  virtual RECERR MergeArabicLatinRuns(CPage& page, CLetterCont& latin, CLetterCont& letters) const = 0;
};
// Null until the library is wired; without it the Latin words of an Arabic page are left as the Asian module read
// them.
extern const ArabicMergePort* arabic_merge_port;

// Values of Kernel.OcrMgr.Arabic.ImproveLatin.
enum LATIN_IMPROVE { LATIN_AUTO = 0, LATIN_YES = 1, LATIN_NO = 2 };

class OArabic final : public OModule {
 public:
  OArabic();

  RECERR Use() override;
  RECERR Unuse() override;
  RECERR PreInit() override;
  bool IsLoaded() const override;

 private:
  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;
  RECERR AttachEnglishDict();
  RECERR RecognizeLatinRuns(CPage& page, CLetterCont& latin, RMTRADEOFF trade_off);

  bool started_ = true;
  HCHK english_ = nullptr;  // the dictionary "Basic English", for the Latin engine's words
};

// What the Arabic improvements will do with a page, for the modules that prepare it; without a page, with any page
// that reads Arabic. Possible: the page is read by the Arabic module, and the improvements are not switched off.
bool ArabicImprovementsPossible(const CPage* page, RECOGNITIONMODULE module);
// The Latin engine reads the page too, and the Zelto engine's clumps of it screen what it read: only at the accurate
// setting that prefers the accurate engine, unless the Latin improvement is switched off.
bool ArabicImprovementsNeedClumps(const CPage* page);
// The Zelto engine's page parse is needed: unless the fast setting is asked for, when any improvement is on.
bool ArabicImprovementsNeedPParse(const CPage* page);

// Whether a page (or, without one, any page) in `module` has its Latin words read by the Latin engine first: only
// for RM_ARABIC, when the improvements need the clumps.
bool WillArabicImproveLatinRun(const CPage* page, RECOGNITIONMODULE module);

}  // namespace velmora
