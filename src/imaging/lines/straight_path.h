// The pixels of a digital straight line.
#pragma once

#include <velmora/types.h>

#include <vector>

#include "image/kernels/path_pixels.h"

namespace velmora {

class CImage;

// The steps from one point to the other, each along the longer axis or diagonal.
std::vector<PathStep> StraightPath(POINT from, POINT to);

// The pixels of a 1-bit image on that path, both ends included: 255 for black and 0 for white. False, with
// API_PARAMETER_ERR, for another depth, a point outside the image or two equal points.
bool ImgReadLine(const CImage& image, POINT from, POINT to, std::vector<uint8_t>& values);

}  // namespace velmora
