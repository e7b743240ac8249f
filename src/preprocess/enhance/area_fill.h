// Painting areas of a page's images with a colour.
#pragma once

#include <velmora/image_types.h>

namespace velmora {

class CPage;

// Fills rectangles of II_CURRENT or II_BW, in its own coordinates; null `rects` with a count of 1 is the whole image.
// API_PARAMETER_ERR for another slot, a count below 1 or a colour that the depth cannot show; IMG_NOIMAGE_ERR
// without that image; IMG_RECT_ERR for null rectangles with a count above 1, or one that is empty or outside.
RECERR ImgFillRect(CPage& page, IMAGEINDEX location, const RECT* rects, int count, uint8_t red, uint8_t green,
                   uint8_t blue);

// The colour carries its opacity in its top byte, red in its lowest.
enum AreaFillFlag : unsigned {
  kFillOutside = 1,     // everything but the area
  kFillAdaptDepth = 2,  // convert the image first to a depth that shows the colour
};

// Paints an area of the current image (null: all of it) or what lies outside it. API_PARAMETER_ERR without a current
// image or for an area not inside it. The page's derived images are dropped, except a black-and-white image that a
// fill in opaque black or white paints as well; a gray or colour page's black-and-white image is made again at the
// enlargement of the one dropped.
RECERR FillImgArea(CPage& page, const RECT* area, uint32_t color, unsigned flags);

}  // namespace velmora
