// The tones and colours of a page's current image.
#pragma once

#include <velmora/image_types.h>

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

// The colour that a form is printed in, which the black-and-white image is to lose.
enum class DropoutColor { kRed, kGreen, kBlue, kMeasured };

struct DropoutConversion {
  IMG_CONVERSION mode = CNV_GLOBAL;
  int brightness = 50;
  int threshold = 128;
};

// Makes the black-and-white image anew from a gray image in which the colour is as light as the paper: one channel,
// or the weights measured in `area` (given in the coordinates of `location`) for kMeasured. The weights become the
// page's. API_PARAMETER_ERR for another colour, before anything changes; IMG_BITSPERPIXEL_ERR for a current image
// below 8 bits or of 16 or 32, IMG_MISMATCH_ERR for a gray one.
RECERR ImgDropOutColor(CPage& page, DropoutColor color, RECT area, IMAGEINDEX location, DropoutConversion conversion);

// Cleans the board of a photographed whiteboard in the current image, with the strength of the settings, and drops
// the images made from it. IMG_BITSPERPIXEL_ERR unless it is 24 bits deep; an image under 48 pixels stays as it is.
RECERR ImgEnhanceWhiteboard(CPage& page);

// Grays the red pupils of a photograph in a rectangle of the current image, clipped to it; a null or empty one changes
// nothing. IMG_BITSPERPIXEL_ERR, left off the record, unless the image is 24 bits deep.
RECERR ImgRemoveRedEye(CPage& page, const RECT* rect);

}  // namespace velmora
