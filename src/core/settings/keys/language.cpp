#include "core/settings/keys/language.h"

#include "core/settings/enum_types.h"

namespace velmora {

CIntArraySetting sts_Languages("Kernel.Languages", 0, 127, {1}, et_LANGUAGES);
CBoolSetting sts_ChrTestLanguages("Kernel.Chr.TestLanguages", STS_HIDDEN | STS_TRANSIENT | STS_INTERNAL, false);
CBoolSetting sts_SuggestAsianLanguage("Vantor.SuggestAsianLanguage", STS_HIDDEN, false);

}  // namespace velmora
