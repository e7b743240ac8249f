// UNLV zone files: a plain-text list of zone rectangles, one a line, each with its zone number, kind, recognition
// module and name (docs/zone-files.md). Writing works on the page directly, for the recognition's zone dumps; the
// test tools read them back into user zones.
#pragma once

#include <velmora/test_tools.h>
#include <velmora/zones.h>

#include <string_view>
#include <vector>

#include "page/page_types.h"

namespace velmora {

class CPage;

// The kind of a zone as a UNLV file names it: a keyword, or "=" and the zone's letter.
std::string UnlvKindOf(ZONETYPE type);

// The rectangles of an OCR zone as the zone file gives them, in the image asked for: taken back through the page's
// transforms with their far edges made exclusive when the OCR image was enlarged; otherwise as kRecGetOCRZoneLayout
// gives them.
RECERR GetOCRZoneLayoutForUNLV(const CPage& page, IMAGEINDEX ii, std::vector<RECT>* rects, int zone);

// save_UNLV_zones writes in the black-and-white image's coordinates with `binary_coordinates`, else in the current
// image's.

}  // namespace velmora
