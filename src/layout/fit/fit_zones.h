#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// Moves the edges of the user zones so that they cut through no print: outward over what belongs to a zone, inward in
// front of what does not. Table and ignore zones stay as they are.
RECERR FitUserZonesToContent(CPage& page);

}  // namespace velmora
