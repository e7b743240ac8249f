// Small rotations in place, by moving columns and then rows by whole pixels. Where the amount changes, a seam cuts
// through the picture; in a 1-bit image, the letters on a seam are put together again.
#pragma once

#include <optional>
#include <vector>

#include "geometry/transform/matrix.h"

namespace velmora {

class CImage;

struct ShearPass {
  TransformMatrix matrix = kIdentityMatrix;
  std::vector<int> seams;  // ascending, from 0
};

// Both shear by a / b, with b positive, an image that is locked for writing.
ShearPass ShearColumns(CImage& image, int a, int b);
ShearPass ShearRows(CImage& image, int a, int b);

// The column about which ShearColumns works.
int ShearCentre(int width, int bits_per_pixel);

// Levels what rises dy1 rows in dx1 columns, and sets upright what leans by dy2 in dx2. Gives the map of the pixels, or
// nothing when the image cannot be locked.
std::optional<TransformMatrix> ImageShearRotate(CImage& image, int dy1, int dx1, int dy2, int dx2);

}  // namespace velmora
