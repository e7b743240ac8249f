// The typographic checks of a run's words: quotation marks, the numero sign and the group marks of numbers, and
// on Asian pages the pairing of quotation marks over the whole run.
#pragma once

#include "recognition/lexorin/lexorin_run.h"

namespace velmora {

// Records the repairs of the run's words. On an Asian page only the quotation marks of the whole run are looked at.
void LexorinCheckRun(const LexorinWord& run, LexorinEditList& edits, bool asian_page);

}  // namespace velmora
