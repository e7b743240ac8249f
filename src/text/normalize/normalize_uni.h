// The plain sequence that a compatibility character stands for: a ligature's letters, an Arabic presentation form's
// base letters, a fraction's digits, an ordinary space for a special one. Letter-by-letter comparisons of PDF codes
// with recognised text see through such forms with it.
#pragma once

#include <cstdint>

namespace velmora {

// Points *replacement at the sequence that replaces the low 16 bits of `code` and returns its length (1, 2, 3, 4, 8
// or 18 units); returns 0 and leaves *replacement alone when the code has none. The sequence lives in constant
// tables and is not terminated. With displayOrder, right-to-left sequences of Arabic presentation forms come
// reversed. Takes no lock and allocates nothing.
unsigned normalizeUni(const char16_t** replacement, uint32_t code, bool displayOrder);

}  // namespace velmora
