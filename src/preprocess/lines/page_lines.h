// Finding the rule lines of a page. A rectangle is in pixels of the current image, and null means all of it; the lines
// are in pixels of the black-and-white image.
#pragma once

#include <vector>

#include "imaging/lines/line_search.h"

namespace velmora {

class CPage;

// ---- One direction

// Searches a 1-bit image itself, and for a deeper one its page. With null `lines` they are appended to that page.
RECERR ImgSearchLine(const CImage& image, const RECT* rect, const LineRequest& request, std::vector<RECLINE>* lines);
// Appends to the page's lines.
RECERR ImgSearchLine(CPage& page, const RECT* rect, const LineRequest& request);
RECERR SearchPageLinesToArray(CPage& page, const RECT* rect, const LineRequest& request, std::vector<RECLINE>& lines);

// ---- Both directions, within the limits of Kernel.Decomp.LineDetection.MinSize and MaxSlope

// Appends to the page's lines.
RECERR DecompSearchLines(CPage& page, bool solid_check, const RECT* rect);
RECERR DecompSearchLinesCore(CPage& page, bool solid_check, const RECT* rect, int gap_limit);

// Searches a black-and-white image made to show the lines of a gray or colour page. That image becomes the current one
// of `target`, which also gets the lines. Does nothing for a 1-bit page.
RECERR DecompSearchLinesForce(CPage& page, CPage& target);

// Replaces the page's lines by those within the black of `mask`, which may be null. A gray or colour page is searched
// under two binarizations, and the results are voted; with `need_both_sources` a line must be seen in both.
RECERR DecompSearchLinesEx(CPage& page, const CImage* mask, bool need_both_sources);

}  // namespace velmora
