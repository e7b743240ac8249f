// Arabic words that the speller does not know, rewritten where one of the letters that the engine often confuses makes
// them known, and split where a teh marbuta, which ends a word, stands inside one.
#pragma once

#include "support/error.h"

namespace velmora {

class CLetterCont;
class CPage;

// Checks the page's letters with its check handle; nothing changes without one, with spell checking off, or with
// Kernel.OcrMgr.Arabic.EnableFixBySpell at 0. Letters are in reading order.
RECERR FixWordsBySpell(CPage& page, CLetterCont& letters);

}  // namespace velmora
