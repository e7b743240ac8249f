// The settings of the spell service under Kernel.OcrMgr.Spell.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CBoolSetting sts_SpellEnabled;                // spell checking of recognised text
extern CEnumSetting sts_SpellLang;                   // a language, or LANG_AUTO for those of the page
extern CStringSetting sts_UserDictionaryFileName;    // the collection's user dictionary file; empty for none
extern CStringSetting sts_UserDictionaryDefSection;  // its default section; empty for the first
extern CBoolSetting sts_UserDictionaryRemovePunctuation;
extern CBoolSetting sts_SpellCorrectionEnabled;
extern CStringSetting sts_splVertDicts;  // comma-separated names of the vertical dictionaries in use

}  // namespace velmora
