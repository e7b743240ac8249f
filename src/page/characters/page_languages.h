// Deciding which languages a page is in.
#pragma once

#include <velmora/image_types.h>

#include "support/settings/setting.h"
#include "text/characters/character_state.h"

namespace velmora {

class CPage;

extern CBoolSetting sts_EnableCCJKRecognition;  // Kernel.OcrMgr.Asian.EnableCCJKRecognition

// Fills the page's languages, from the settings or by detection, unless `level` has been reached; `force` starts
// afresh. `orientation`, which may be null, receives what a detection found. The caller holds the page.
RECERR FillPageLanguage(CPage& page, LanguageLevel level, bool force, IMG_ROTATE* orientation = nullptr);

// A flag for each language.
std::array<int, LANG_SIZE> LanguagesOfSettings();

bool IsDetectSingleLanguage();

// Forgets languages that were settled for orientation detection only.
void ResetPageLanguageData(CPage& page);

}  // namespace velmora
