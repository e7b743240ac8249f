// The detectors of the automatic pipeline. The caller holds a lock on the 1-bit image.
#pragma once

#include "image/image.h"

namespace velmora {

// Small isolated black specks spread over areas that are otherwise light.
struct PepperMap {
  int level = 0;    // about the pixels of a speck; without pepper 0, and then there may be no images
  ImagePtr specks;  // the pixels to remove
  ImagePtr areas;   // 1 bit for each block
};
PepperMap MakePepperMap(const CImage& image);

// 1 bit for each block that a thin level or upright line crosses; null when there is none.
ImagePtr MakeLineMap(const CImage& image);

// Marks in the noise map the objects that are sprinkled with white specks, and returns their number.
int MakeSaltMap(const CImage& image, CImage& noise_map);

}  // namespace velmora
