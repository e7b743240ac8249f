// The settings under Kernel.OcrMgr.Spell that the engines read too.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CBoolSetting sts_SpellEnabled;
extern CEnumSetting sts_SpellLang;  // a language, or LANG_AUTO for those of the page

}  // namespace velmora
