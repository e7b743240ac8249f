// A credit or caption set turned a quarter along the side of a picture, where the picture's box reaches over it: it
// becomes a zone of turned text of its own, and the picture gives up the band that holds it. A text zone that is one
// turned line and nothing else is turned text too.
#pragma once

#include "support/error.h"

namespace velmora {

class CPage;
class CZone;

// Looks along the sides of the graphic zones from `first_zone` on, and into the narrow text zones; `model` is what a
// new zone inherits.
RECERR DecompSeparateTurnedCredits(CPage& page, int first_zone, const CZone& model);

}  // namespace velmora
