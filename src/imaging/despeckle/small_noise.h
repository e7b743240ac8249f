// Despeckling methods without any analysis, on 1-bit images in place. A null rectangle is the whole image.
#pragma once

#include "image/image.h"

namespace velmora {

enum SpeckKind : unsigned {
  kPepper = 1,  // black specks
  kSalt = 2,    // white ones
};

// Removes the specks of the `kinds` that are at most `size` wide and high.
RECERR DespecklePepperSalt(CImage* image, const RECT* rect, unsigned kinds, int size);
// The same by outlines at every size, so black specks are 8-connected and white ones must be enclosed.
RECERR DespeckleM(CImage* image, const RECT* rect, unsigned kinds, int size);
RECERR DespeckleMPass(CImage* image, SpeckKind kind, int size);
inline RECERR FillSmallHoles(CImage* image, int size) { return DespeckleMPass(image, kSalt, size); }

// Removes single pixels that stick out of an outline, and fills those missing from it.
RECERR RemoveSpurs(CImage* image, const RECT* rect);

// Blurs and binarizes anew, the more so the higher the level (1 to 4). With `enlarge` a whole image of low resolution
// grows by half at level 1.
RECERR DespeckleByDensity(CImage* image, int level, bool enlarge, const RECT* rect);
RECERR DensityBinarize(const CImage* image, CImage* result, int window, bool enlarge);

}  // namespace velmora
