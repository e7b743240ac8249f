// Fitting a zone's form field to the printed lines around it.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;
class CZone;

// Gives a zone a single-line text field whose borders are the lines found, or no field when there are none. The caller
// holds the page and its black-and-white image.
RECERR FitFieldToFormLines(CPage& page, int zone_index, CZone& zone);

}  // namespace velmora
