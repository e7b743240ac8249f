// The 3D deskew of one image: analysis, correcting transform, frame fit, optional page shape for curved text lines,
// and the warp.
#pragma once

#include <velmora/errors.h>

#include <cstdint>

#include "geometry/transform/transform.h"

namespace velmora {

class CImage;

// `target` null is detection alone. Gives up with REC_OK and no image when the analysis finds nothing or the result
// would be implausibly large or small. `slope` receives the slope per 1000 of a plain rotation, or 0.
RECERR Image3DDeskew(CImage* source, CImage* target, CTransform* transform, float* x_height, bool no_perspective,
                     int* slope, bool* rotation_only, bool detection_only = false);

// The mean colour of the four border bands of an image, in the value space of its pixels.
uint32_t ImageBorderMeanColor(const CImage& image);
// The padding of a new result image: the setting, or the image's own.
uint32_t DeskewPaddingValue(const CImage& image);
// Fills the whole image with one colour.
void ImageFillColor(CImage& image, uint32_t color);

}  // namespace velmora
