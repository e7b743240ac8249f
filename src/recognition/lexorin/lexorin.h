// The semantic post-check: the last repairs of a page's recognised letters, by their meaning and their shapes.
#pragma once

#include <velmora/errors.h>

#include "spell/spell_types.h"

namespace velmora {

class CLetterCont;
class CPage;

// Cuts the letters into runs of text, records the word checks' and the trigram rules' repairs for each run, and puts
// the repaired runs in place. MEM_NOMEMORY_ERR, with the letters as they were, when memory runs out or a repair does
// not fit its run.
RECERR LexorinPostCheckLetters(CPage& page, HCHK check, CLetterCont& letters);

// Decides, word by word and from the shapes on the page, which zero-or-O letters are zeros and which are O's; the
// other reading stays as an alternative, and decided letters are marked CHARINFO_DECIDED.
RECERR LexorinPostCheckPage(CPage& page, HCHK check, CLetterCont& letters);

// Repairs the top-level domains and removes the stray narrow spaces of the e-mail addresses among the page's letters.
RECERR LexorinCheckEmail(CPage& page);

}  // namespace velmora
