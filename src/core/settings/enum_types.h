// The lists of names that several settings share.
#pragma once

#include "support/settings/enum_type.h"

namespace velmora {

extern const CEnumType et_LANGUAGES;
extern const CEnumType et_AUTOLANGUAGES;  // with LANG_AUTO and LANG_NO
extern const CEnumType et_IMG_CONVERSION;
extern const CEnumType et_PdfColorFormat;
extern const CEnumType et_PdfBWFormat;
extern const CEnumType et_ImproveLatin;
extern const CEnumType et_BarPreprocessBW;
extern const CEnumType et_BAR_TYPE;
extern const CEnumType et_RM;
extern const CEnumType et_Tradeoff;
extern const CEnumType et_KRECMODULES;
extern const CEnumType et_BAR2D;

}  // namespace velmora
