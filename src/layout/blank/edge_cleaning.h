// Takes off a 1-bit image what a scanner adds along the edges of a sheet.
#pragma once

#include "image/image.h"

namespace velmora {

enum class PageEdge { kTop, kRight, kBottom, kLeft };

// Erases the lines, an inch or longer, that run along the edges. A failure leaves the rest of them.
void EraseBorderLines(CImage& image);

// Erases from a strip along an edge of the page the objects that reach that edge or lie among specks.
RECERR EraseEdgeObjects(CImage& band, PageEdge edge, bool high_resolution, bool dithering);

}  // namespace velmora
