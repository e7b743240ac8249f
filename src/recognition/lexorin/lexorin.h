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

// Repairs the top-level domains and removes the stray narrow spaces of the e-mail addresses among the page's letters.
RECERR LexorinCheckEmail(CPage& page);

}  // namespace velmora
