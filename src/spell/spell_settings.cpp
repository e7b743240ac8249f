/*
 * Defines the spell settings as namespace-scope objects, tied to their key paths by string: the
 * three switches start as true, the language starts as LANG_AUTO among the et_AUTOLANGUAGES
 * values, and the three strings are given no default here.
 */
#include "spell/spell_settings.h"

#include <velmora/languages.h>

#include "core/settings/enum_types.h"

namespace velmora {

CBoolSetting sts_SpellEnabled("Kernel.OcrMgr.Spell.SpellEnabled", 0, true);
CEnumSetting sts_SpellLang("Kernel.OcrMgr.Spell.SpellLang", 0, LANG_AUTO, et_AUTOLANGUAGES);
CStringSetting sts_UserDictionaryFileName("Kernel.OcrMgr.Spell.UserDictionary.FileName", 0);
CStringSetting sts_UserDictionaryDefSection("Kernel.OcrMgr.Spell.UserDictionary.DefSection", 0);
CBoolSetting sts_UserDictionaryRemovePunctuation("Kernel.OcrMgr.Spell.UserDictionary.RemovePunctuation", 0, true);
CBoolSetting sts_SpellCorrectionEnabled("Kernel.OcrMgr.Spell.CorrectionEnabled", 0, true);
CStringSetting sts_splVertDicts("Kernel.OcrMgr.Spell.VerticalDictionaries", 0);

}  // namespace velmora
