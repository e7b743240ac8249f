// The first stage of the 3D deskew: the analysis image, the text-line and vertical models, and the correcting
// transform they give, classified as a real perspective or a plain rotation.
#pragma once

#include <velmora/errors.h>
#include <velmora/types.h>

#include "imaging/dewarp/page_model.h"

namespace velmora {

class CImage;

// `slope` receives the slope per 1000 of a plain rotation, 0 when no text direction was found; `scale` the source's
// resolution over that of the analysis image.
RECERR Prepare3DAnalysis(CImage* source, Cimg3d* model, bool no_perspective, int* slope, float* scale);
RECERR Analyse3DPage(Cimg3d* model, bool no_perspective);

// Measures of the rotation and shear of `map` at `centre`, and the vanishing points of the image's axes.
struct TransformClass {
  Correction3D kind = Correction3D::kRotation;
  double rotSine = 0, axesCos = 0;
  CTPoint hvp, vvp;
};
TransformClass ClassifyTransform3D(SIZE size, const CTransform& map, const CTPoint& centre);

// The slope per 1000 of a rotation by `angle`, as the residual of the nearer axis.
int SlopePerMille(double angle);

}  // namespace velmora
