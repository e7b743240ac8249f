// Tone changes of a page's current image, of the whole image or of areas given in the coordinates of II_CURRENT or
// II_BW. Null areas with a count of 1 (or 0) are the whole image. With II_BW the caller's areas are overwritten by
// their current-image counterparts.
//
// API_PARAMETER_ERR for areas with a count below 1, a missing current image, another location or an argument out of
// range; IMG_RECT_ERR for null areas with a count above 1, or one that is empty, outside or cannot be mapped;
// IMG_BITSPERPIXEL_ERR for a depth that the change does not take, IMG_MISMATCH_ERR for a kind of image that it does
// not suit (a palette image with a partial area, a gray image for a colour change).
#pragma once

#include <velmora/image_types.h>

namespace velmora {

class CPage;

// Brightness and contrast from -100 to 100; below 8 bits the brightness is first scaled to the image's levels.
RECERR SetImgBrightnessContrast(CPage& page, int brightness, int contrast, RECT* areas, int count, IMAGEINDEX location);

// Hue in degrees from -180 to 180, saturation and lightness from -100 to 100, of a 24-bit or palette image.
RECERR SetImgHueSaturation(CPage& page, int hue, int saturation, int lightness, RECT* areas, int count,
                           IMAGEINDEX location);

// Makes the black-and-white image of the areas anew with a binarization brightness from 0 to 100. A page without a
// black-and-white image, or an area that covers the image, is binarized whole.
RECERR SetImgBinarizationBrightness(CPage& page, int brightness, RECT* areas, int count, IMAGEINDEX location);

}  // namespace velmora
