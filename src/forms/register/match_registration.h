// Registering a page onto the template that a search matched it to, by the transforms that the search fitted.
#pragma once

#include <velmora/errors.h>
#include <velmora/types.h>

namespace velmora {

class CMatchTemplate;
class CPage;
class CTransform;

// The page's user zones, which are the matched template's, are brought onto the page: the image takes what of the
// transform it can, and the zones the rest. Then the form clean-ups run and table zones get their grids.
// IMG_NOANCHORS_ERR when the match has nothing to register by; IMG_TOOFEWANCHORS_WARN when it rests on fewer than two
// anchors and no reference anchor; ZONE_OUTOFTHEIMAGE_ERR when a zone lies off the image (it becomes a pixel at the
// corner).
RECERR RegisterFormMatch(CPage& page, CMatchTemplate& match);

// Whether the transform keeps the opposite sides of a width × height image equally long, within the tolerances
// (parts of the width and of the height).
bool HasEqualOppositeSides(const CTransform& transform, SIZE size, double tolerance_x, double tolerance_y);

}  // namespace velmora
