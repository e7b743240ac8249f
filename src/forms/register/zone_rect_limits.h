// Zone rectangles that a transform moved: pulled back onto the image, and mapped from template to page.
#pragma once

#include <velmora/errors.h>
#include <velmora/types.h>

namespace velmora {

class CTransform;

// Pulls the rectangle onto a width × height image at dpi_x × dpi_y. ZONE_OUTOFTHEIMAGE_ERR when an edge lay more than
// a quarter inch outside, or a far edge within a fortieth of an inch of the near border; the rectangle is changed
// either way.
RECERR LimitZoneRect(RECT* rect, int dpi_x, int dpi_y, int width, int height);

// The bounding box of the corners mapped template to page, rounded; nothing happens without a transform.
void MapRectCorners(const CTransform* transform, RECT* rect);
// The same the other way, page to template: where a word found on the page lies on the template.
void MapRectToTemplate(const CTransform& transform, RECT* rect);

}  // namespace velmora
