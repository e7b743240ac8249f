// Replacing the black-and-white image of a page of low resolution by a larger, smoother one.
#pragma once

#include "image/convert/enlarge.h"
#include "imaging/bwres/low_resolution.h"

namespace velmora {

// How far the settings and size limits let a page with a 1-bit current image be enlarged: at most kDouble.
Enlargement BWResEnhStep(HPAGE handle);

// These drop the images derived from the current one and attach the new black-and-white image: doubled with smoothed
// edges, rebuilt to mend broken strokes, or made from a gray or colour current image at one and a half times its size.
RECERR BWResEnh(HPAGE handle);
RECERR BWResEnh_M(HPAGE handle);
RECERR BWResEnhColor(HPAGE handle);

struct StrokeMeasures {
  int splittiness;  // as CheckSplittinessNew gives it
  int density;      // as StrokeDensity does
};
StrokeMeasures GetSplittinessPage(const CImage* image);

// The page's black-and-white image `bw` doubled, with each text zone mended by its own measures.
RECERR CreateBWEnhance_M(CPage* page, const CImage* bw, ImagePtr* result);

}  // namespace velmora
