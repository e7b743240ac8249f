#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// Gives the page a check handle with the dictionaries of its languages and of the current collection.
RECERR SetUpSpell(CPage& page);

}  // namespace velmora
