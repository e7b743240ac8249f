// Whether and how much a scan of low resolution is enlarged before binarization.
#pragma once

#include "image/image.h"
#include "imaging/binarize/options.h"

namespace velmora {

constexpr int Enlarged(int length, Enlargement step) {
  return step == Enlargement::kOneAndHalf ? length + length / 2
                                          : length * (step == Enlargement::kNone ? 1 : static_cast<int>(step));
}
constexpr SIZE Enlarged(SIZE size, Enlargement step) { return {Enlarged(size.cx, step), Enlarged(size.cy, step)}; }

// The step that `mode` gives for the image, lowered until the result is within Kernel.Img.Max.Pix.
Enlargement ImgResEnhStep(const CImage* image, IMG_RESENH mode, const BinarizeOptions& options);

// The same for an image that is checked to be fit for it. RE_STANDARD leaves pure black and white as it is.
RECERR ImgCheckResEnhStep(const CImage* image, IMG_RESENH mode, const BinarizeOptions& options, Enlargement* step);

// The same for the line converter, where a size limit of 0 forbids enlarging.
Enlargement LineConvEnhStep(SIZE size, SIZE resolution, IMG_RESENH mode, const BinarizeOptions& options);

// API_PARAMETER_ERR for an impossible size or resolution, IMG_SIZE_ERR beyond Kernel.Img.Max.Pix.
RECERR CheckBinarizableSize(SIZE size, SIZE resolution);

// The factor 1, 1.5 or 2 that the mode asks for, whatever the size limits; RE_AUTO gives 1.
double CalcEnhRate(SIZE resolution, SIZE size, IMG_RESENH mode, const BinarizeOptions& options);
double EnhRateByResolution(SIZE resolution, SIZE size);

// `target` becomes the source in gray, enlarged by the step of ImgCheckResEnhStep.
RECERR ImgConvert2BResEnh(const CImage* source, IMG_RESENH mode, const BinarizeOptions& options, CImage* target);

}  // namespace velmora
