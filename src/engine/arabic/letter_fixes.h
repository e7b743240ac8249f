// Repairs of the Arabic module's letters right after it read them: letters that it split or joined wrongly, look-alike
// letters, quotes, brackets and boxes, and the digits and punctuation of numbers. Each rule looks at a letter and its
// neighbours, their boxes and codes, and where the shape decides asks the glyph patch classifier.
#pragma once

#include "engine/arabic/fix_context.h"
#include "support/error.h"

namespace velmora {

// Over letters in display order; always REC_OK.
RECERR FixArabicLetters(AraFixContext& context);

}  // namespace velmora
