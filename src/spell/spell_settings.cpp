#include "spell/spell_settings.h"

namespace velmora {

CStringSetting sts_UserDictionaryFileName("Kernel.OcrMgr.Spell.UserDictionary.FileName", 0);
CStringSetting sts_UserDictionaryDefSection("Kernel.OcrMgr.Spell.UserDictionary.DefSection", 0);
CBoolSetting sts_UserDictionaryRemovePunctuation("Kernel.OcrMgr.Spell.UserDictionary.RemovePunctuation", 0, true);
CBoolSetting sts_SpellCorrectionEnabled("Kernel.OcrMgr.Spell.CorrectionEnabled", 0, true);
CStringSetting sts_splVertDicts("Kernel.OcrMgr.Spell.VerticalDictionaries", 0);

}  // namespace velmora
