// The settings of languages.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CIntArraySetting sts_Languages;         // Kernel.Languages
extern CBoolSetting sts_ChrTestLanguages;      // Kernel.Chr.TestLanguages
extern CBoolSetting sts_SuggestAsianLanguage;  // Vantor.SuggestAsianLanguage

}  // namespace velmora
