// The work behind the module's entries (image/neural/neural_module.h).
#pragma once

#include "image/image.h"

namespace velmora::neurox {

RECERR LocateHandwriting(const CImage& page, bool cautious, CImage& handwriting);
RECERR RemoveLine(CImage& image, POINT start, POINT end);
RECERR GaussFilter(CImage& image, int size, double sigma_x, double sigma_y);
RECERR BilateralFilter(CImage& image, int size, double sigma_color, double sigma_space);
RECERR ResizeLinear(const CImage& source, SIZE size, CImage& target);

// The bytes of a pixel of a gray or colour image without a palette; 0, with the error recorded, for any other.
inline int PlainChannels(const CImage& image) {
  if (image.GetBitsPerPixel() >= 8 && !image.IsPalette()) return image.GetBitsPerPixel() / 8;
  SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  return 0;
}

// For a locked 1-bit image, outside which all is white.
inline bool IsInk(const CImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.Width() && y < image.Height() && image.Row(y)[x / 8] & 0x80 >> x % 8;
}

}  // namespace velmora::neurox
