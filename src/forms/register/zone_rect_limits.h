// Keeping a zone that a transform moved on the image, and moving rectangles from a template onto a page.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CTransform;
struct CTPoint;

// Pulls a rectangle that sticks out of a `width` by `height` image by up to a quarter inch back inside it. Gives
// ZONE_OUTOFTHEIMAGE_ERR when an edge lay further out, or when a far edge lies within 1/40 inch of the image's near
// border or a near edge that far beyond its far border; the rectangle is changed in any case.
RECERR LimitZoneRect(RECT* rect, int dpi_x, int dpi_y, int width, int height);

// Maps the corners of a rectangle in template coordinates to the page, and makes the rectangle their bounding box.
// Nothing happens without a transform.
void MapRectCorners(const CTransform* transform, RECT* rect, CTPoint* top_left, CTPoint* bottom_left,
                    CTPoint* top_right, CTPoint* bottom_right);

}  // namespace velmora
