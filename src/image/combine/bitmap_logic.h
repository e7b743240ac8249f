// Pixel by pixel logic on the common area of two 1-bit images. False when one cannot be locked.
#pragma once

#include "image/image.h"

namespace velmora {

bool AndImgs(CImage* target, const CImage* source);
bool OrImgs(CImage* target, const CImage* source);
bool XorImgs(CImage* target, const CImage* source);
// Whitens what is black in the source.
bool NandImgs(CImage* target, const CImage* source);
// XorImgs for two images of one depth, size and line length; false for any others.
bool XorImageInto(CImage* target, const CImage* source);

}  // namespace velmora
