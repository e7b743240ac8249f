// Fitting a zone's form field to the printed lines around it.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CImage;
class CPage;
class CZone;

struct FormLineSearch {
  static constexpr int kNotFound = INT32_MAX;

  POINT position = {kNotFound, kNotFound};
  RECT distances = {kNotFound, kNotFound, kNotFound, kNotFound};  // from each side of the zone to the line beside it
};

// Looks for the form lines that the borders of the zone's field stand for.
RECERR ImgFormZonePosition(const CImage& image, int zone_index, const CZone& zone, FormLineSearch* found,
                           bool measure_distances);

// Gives a zone a single-line text field whose borders are the lines found, or no field when there are none. The caller
// holds the page and its black-and-white image.
RECERR FitFieldToFormLines(CPage& page, int zone_index, CZone& zone);

}  // namespace velmora
