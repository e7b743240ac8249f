// Smoothing a gray or colour image only where its black-and-white form would be speckled.
#pragma once

#include "image/image.h"
#include "imaging/binarize/options.h"

namespace velmora {

// For 8 or 24 bits without a palette: in place, or unless `copy` is null in a new 8-bit image, which is made only when
// there is something to smooth. `page` may be null.
RECERR ColorDespeckle(CImage* image, const CPage* page, const BinarizeOptions& options, bool* smoothed,
                      ImagePtr* copy = nullptr);

// These filter, in place, the blocks of 8 x 8 pixels whose byte in the noise map is not 0. An image below 3 x 3 or of
// another depth stays as it is.
void FilterMean2x2Color(CImage* image, const CImage* noise_map);   // 8 or 24 bits
void FilterMedian3x3Gray(CImage* image, const CImage* noise_map);  // 8 bits
void FilterMean3x3Color(CImage* image, const CImage* noise_map);   // 24 bits

// Whether gray images are despeckled at all, and whether that is done before they are enlarged.
bool ColorDespeckleEnabled();
bool DespecklesBeforeEnlarging();

}  // namespace velmora
