/*
 * Scans the pixels under a read lock and stops at the first one that rules out a smaller depth.
 */
#include "imaging/measure/content_depth.h"

namespace velmora {

int ImgGetContentBitDepth(const CImage* image) {
  const bool colour = image->GetBitsPerPixel() == 24;
  if (!colour && (image->GetBitsPerPixel() != 8 || image->IsPalette())) return 0;
  const ImageReadLock reading(*image);
  if (!reading) return 0;
  int depth = 1;
  for (int y = 0; y < image->Height(); ++y) {
    const uint8_t* end = image->Row(y) + image->RowBytes();
    for (const uint8_t* pixel = image->Row(y); pixel < end; pixel += colour ? 3 : 1) {
      // A gray pixel does not settle the answer, since a coloured one further on still makes it 0.
      if (colour && (pixel[0] != pixel[1] || pixel[0] != pixel[2])) return 0;
      if (pixel[0] == 0 || pixel[0] == 255) continue;
      if (!colour) return 0;
      depth = 8;
    }
  }
  return depth;
}

}  // namespace velmora
