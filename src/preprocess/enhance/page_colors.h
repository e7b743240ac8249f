// The tones and colours of a page's current image.
#pragma once

#include "image/kernels/gray.h"

namespace velmora {

class CPage;

// Levels up to `black` become 0, those from `white` 255, and the others are spread between.
struct ToneRange {
  uint8_t black;
  uint8_t white;
};

// A gray image takes the red range, a palette image changes its palette alone, and a 1-bit image stays as it is.
// API_PARAMETER_ERR for a range that is used and empty.
RECERR ImgAutoEnhance(CPage& page, ToneRange red, ToneRange green, ToneRange blue);

// Measures the weights that drop out the colour of a rectangle, in the coordinates of II_CURRENT or II_BW, and makes
// them the page's.
RECERR ImgDetectDropoutColorWeights(CPage& page, IMAGEINDEX location, const RECT* rect, GrayWeights* weights);

}  // namespace velmora
