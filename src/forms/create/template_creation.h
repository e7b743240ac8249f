// A template made from a page that shows a blank form: a zone for each form field that the form-recognition module
// finds, with its field and name, and anchors near the corners, all in reading order.
#pragma once

#include <velmora/errors.h>

#include <vector>

namespace velmora {

class CPage;
class CZone;

// Afterwards the page's user zones are the template's. ZONE_NOTFOUND_ERR when no form is found on the page;
// IMG_ANCHORNOTFOUND_ERR when text anchors were wanted and could not be chosen.
RECERR CreateFormTemplate(int sid, CPage& page);

// Anchor zones first, as they stand; then the others row by row, each row from left to right.
void SortZonesInReadingOrder(CPage& page);

}  // namespace velmora
