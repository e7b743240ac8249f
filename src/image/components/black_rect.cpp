/*
 * Starts from an inverted box, so that the first row with black pixels sets every edge, and widens
 * it row by row.
 */
#include "image/components/black_rect.h"

#include "geometry/rect.h"
#include "image/image.h"
#include "image/kernels/bit_rects.h"

namespace velmora {

bool GetBlackPixelRect(const CImage* image, const RECT* area, RECT* box) {
  const ImageReadLock reading(*image);
  if (!reading) return false;
  const RECT rect = area ? Intersection(*area, image->Bounds()) : image->Bounds();
  RECT found = {rect.right, rect.bottom, rect.left, rect.top};
  for (int y = rect.top; y < rect.bottom; ++y) {
    const uint8_t* row = image->Row(y);
    const int first = FindNextBlackPixel(row, rect.right, rect.left);
    if (first == rect.right) continue;
    // Black pixels left of the right edge found so far cannot widen the box: once a row has ended
    // at 50, the search starts no earlier than 50.
    const int end = FindLastBlackEnd(row, std::max(first, found.right), rect.right);
    found = BoundingBox(found, {first, y, end, y + 1});
  }
  *box = found;
  return true;
}

}  // namespace velmora
