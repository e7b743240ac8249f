// An ICC profile of the sRGB colour space, which the output intent of a PDF/A document names as the meaning of its
// device colours.
#pragma once

#include <string>

namespace velmora::karvo {

// A display profile of version 2 (which every part of PDF/A accepts): sRGB's primaries adapted to the D50 white of the
// profile connection space, and its transfer curve as a table.
std::string SrgbProfile();

}  // namespace velmora::karvo
