// Finding the printed check boxes of a form page and reading whether each is marked.
#pragma once

#include <velmora/types.h>

#include <span>

namespace velmora {

class CPage;

// Appends an OCR zone for each check box of the page's black-and-white image, has the mark module read the page's
// OCR zones into the page's letters (two letters a zone, the first "1" for a marked box and "0" for an empty one),
// and leaves the page without rule lines.
RECERR FindCheckboxes(CPage& page);

// Whether the profile of one edge of a traced box wanders off along rows 0 ... last instead of running straight.
bool IsEdgeDrifting(std::span<const int> edges, int last);

}  // namespace velmora
