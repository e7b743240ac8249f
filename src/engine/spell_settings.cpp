/*
 * Defines the spelling switch and the spelling language, created with the values true and
 * LANG_AUTO.
 */
#include "engine/spell_settings.h"

#include <velmora/languages.h>

#include "core/settings/enum_types.h"

namespace velmora {

CBoolSetting sts_SpellEnabled("Kernel.OcrMgr.Spell.SpellEnabled", 0, true);
CEnumSetting sts_SpellLang("Kernel.OcrMgr.Spell.SpellLang", 0, LANG_AUTO, et_AUTOLANGUAGES);

}  // namespace velmora
