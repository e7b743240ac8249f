// The choice among the binarizers that need no page.
#pragma once

#include "imaging/binarize/gradient/gradient_binarizer.h"
#include "imaging/binarize/methods.h"

namespace velmora {

// Whether the method leads to BinColorImage for this image.
bool UsesGradientBinarizer(const CImage& source, IMG_CONVERSION conversion, int method, bool fast);

// Binarizes a gray or colour image by the `method` of methods.h. The setup and the outcome concern BinColorImage.
RECERR BinarizeByMethod(const CImage* source, int method, const ConversionRequest& request,
                        const BinarizeOptions& options, GradientSetup setup, CImage* target, GradientOutcome& outcome);

// The same with CNV_AUTO, for an image that belongs to no page.
RECERR BinarizeByMethod(const CImage* source, int method, int brightness, int threshold, IMG_RESENH res_enh,
                        const BinarizeOptions& options, CImage* target);

}  // namespace velmora
