// Mending the broken strokes of a 1-bit image. The splittiness is that of CheckSplittiness.
#pragma once

#include "image/contour/contours.h"
#include "image/image.h"

namespace velmora {

// Blurs the image and cuts it anew, at one and a half times its size.
RECERR CreateBWEnhance_MGray(const CImage* image, ImagePtr* result);

// The thousandths of the image that two erosions leave black: high for bold print.
double StrokeDensity(const CImage& image);

// The whole page at twice its size and a pixel more, thickened as its splittiness asks. A bold and unbroken `image`
// loses its single-pixel specks first.
RECERR DoublePageStrokes(CImage& image, int splittiness, ImagePtr* result);
// A text zone at twice its size: cleaned, and mended unless that has removed much.
RECERR RepairZoneStrokes(const CImage& zone, int splittiness, ImagePtr* result);

// Removes what lies away from the lines of text. `removed` is that in thousandths of the area, less an allowance for
// the splittiness.
RECERR ZoneStrokeCleanup(CImage* zone, int splittiness, int passes, double* removed);

// Takes off the spikes, and fills the notches, one pixel wide along the contour and those inside it. The image is
// locked for writing. True when it has changed.
bool SmoothContourNotches(const Contour& contour, CImage& image);

}  // namespace velmora
