// Numbers of Arabic-Indic digits as a whole: the dots, zeros, commas, slashes and stray marks inside a number, the
// alef before one that is a digit one, and the groups of a date.
#pragma once

#include "engine/arabic/fix_context.h"

namespace velmora {

// Over letters in display order.
void FixArabicNumbers(AraFixContext& context);

}  // namespace velmora
