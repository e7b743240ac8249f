// Numbers of Arabic-Indic digits as a whole: the dots, zeros, commas, slashes and stray marks inside a number, the
// alef before one that is a digit one, and the groups of a date.
#pragma once

#include "engine/arabic/fix_context.h"

namespace velmora {

// Over letters in display order.
void FixArabicNumbers(AraFixContext& context);

// Turns back the codes of a run of Arabic-Indic digits that the recogniser read from the right, as its letters do,
// while their boxes stand from the left: the shapes of zero, a small dot, and of one, a tall stroke, show it. Over
// letters in display order; returns the number of runs turned.
int TurnMirroredDigitRuns(AraFixContext& context);

}  // namespace velmora
