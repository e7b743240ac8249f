// Fitting the zones of form fields to the frame lines printed around them.
#pragma once

#include <velmora/types.h>

#include <span>

#include "imaging/lines/rec_line.h"

namespace velmora {

class CImage;
class CPage;
class CZone;

inline constexpr int kNoFormLine = 0x7FFFFFFF;  // an axis or side on which no frame line was found

// Looks for the frame lines that the field of `zone` (user zone `zone_index` of the image's page) expects in the
// black-and-white image near it, stores the lines found as the zone's form lines, and gives the field's displacement
// and, per side, how far the line found lies outside the field. A zone whose field is no fill text is also moved.
// `small` narrows the search around narrow fields.
RECERR ImgFormZonePosition(CImage& image, int zone_index, CZone& zone, int& dx, int& dy, RECT& sides, bool small);

// Orders frame lines found near a field row by row: a line comes after another when its bottom lies more than a few
// pixels lower, or when it lies about as low and starts further right.
void SortFrameLines(std::span<RECLINE> lines);

// Positions every flow zone of the page that has a form field, and moves the fill-text zones by displacements
// smoothed over the page.
RECERR ImgFormZonePosition(CPage& page);

}  // namespace velmora
