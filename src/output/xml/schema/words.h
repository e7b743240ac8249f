// The words by which the schema page XML spells values. Null means that the attribute is left out.
#pragma once

#include "output/xml/schema/layout_records.h"

namespace velmora {

const char16_t* WordFor(_LE_ALIGNMENT value);
const char16_t* WordFor(_LE_VERTICALALIGNMENT value);
const char16_t* WordFor(_LE_DIRECTION value);
const char16_t* WordFor(_LE_ROTATION value);
const char16_t* WordFor(_LE_LINESTYLE value);
const char16_t* WordFor(_LE_LINESPACINGTYPE value);
const char16_t* WordFor(_LE_UNDERLINETYPE value);
const char16_t* WordFor(_LE_SUBSUPERSCRIPT value);
const char16_t* WordFor(_LE_FONTFAMILY value);
const char16_t* WordFor(_LE_FONTPITCH value);
const char16_t* WordFor(_LE_DROPCAPTYPE value);
const char16_t* WordFor(_LE_BULLETSTYPE value);
const char16_t* WordFor(_LE_FLOWTYPE value);
const char16_t* WordFor(_LE_FIELDCODE value);
const char16_t* WordFor(_LE_FORMTYPE value);
const char16_t* WordFor(_LE_RECTCORNER value);
const char16_t* WordFor(_LE_PATTERNTYPE value);
const char16_t* WordFor(_LS_LEADERCHAR value);
const char16_t* WordFor(ContinuityType value);
const char16_t* WordFor(FILLINGMETHOD value);
const char16_t* WordFor(RECOGNITIONMODULE value);
const char16_t* WordForBullet(char16_t character);
std::u16string WordForFilter(int filter);

// The paper format of exactly this size in twips, or "Custom".
std::string PaperName(_LS_PAGESIZE size);

}  // namespace velmora
