// Finding the printed check boxes of a form page and reading whether each is marked.
#pragma once

#include <velmora/page.h>
#include <velmora/types.h>

#include <span>

namespace velmora {

class CPage;

// Appends an OCR zone for each check box of the page's black-and-white image, has the mark module read the page's
// OCR zones into the page's letters (two letters a zone, the first "1" for a marked box and "0" for an empty one),
// and leaves the page without rule lines.
RECERR FindCheckboxes(CPage& page);

// Traces boxes row by row down and up from a horizontal rule line of the page's black-and-white image, as the
// search does where the rule lines alone close no box, and appends a check-box zone for each box that closes.
// Whether any outline closed, kept or not.
bool TraceCheckboxesFromLine(CPage& page, const RLINE& line);

// Whether the profile of one edge of a traced box wanders off along rows 0 ... last instead of running straight.
bool IsEdgeDrifting(std::span<const int> edges, int last);

}  // namespace velmora
