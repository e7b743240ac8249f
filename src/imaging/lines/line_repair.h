// Redrawing rule lines. Each gives false, with API_PARAMETER_ERR, for another depth, a point outside the image or two
// equal points.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CImage;

// Sets the pixels of a 1-bit image on the straight path, without its first.
bool ImgWriteLine(CImage& image, POINT from, POINT to);

// Close the light gaps of a dark line on that path; the middle of a thick line has longer ones closed.
bool ImgImproveLine8(CImage& image, POINT from, POINT to, bool centre_line);
bool ImgImproveLine24(CImage& image, POINT from, POINT to, bool centre_line);

}  // namespace velmora
