// Fonts made for the Hong Kong supplementary character set put its characters in the private-use area, one after
// the other in the order of the Big5 user-defined areas. This gives the Unicode character of such a code.
#pragma once

#include <cstdint>

namespace velmora {

// Writes the character's one or two units (a surrogate pair) and returns their number; 0 for a code that has none.
int hkscs_PUAconvert_uni(char16_t code, char16_t units[2]);

}  // namespace velmora
