// The calls of the spell service: dictionaries, check handles, word checks, suggestions and user dictionaries.
//
// Every call answers a RECERR. Registry changes (loading, releasing, reference counting) are not serialised: they must
// not run at the same time as each other or as checks that use the dictionaries concerned. A check handle keeps the
// state of its last word and suggestions, so it serves one thread at a time; threads that check at once each use a
// handle of their own (ChkAttachDictSet copies one), and such checks do not wait for each other.
#pragma once

#include "spell/spell_types.h"

namespace velmora {

// The C entries of the service are those of the public header (included through spell/spell_types.h); their
// bodies are defined with C linkage inside this namespace.

// ---- The service ----

// Starts the spell service: finds the speller modules and their dictionaries (without loading any). Counted.
RECERR SpellInit();
// Stops it when every start has been matched: all dictionaries are destroyed.
RECERR SpellQuit();
// The service's version number.
int SpellGetVer();

}  // namespace velmora
