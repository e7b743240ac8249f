// Helpers for the working images and block maps of despeckling. A working image is its maker's alone and shares no
// pixels, so it is used without locks. One that cannot be made is thrown as the image error.
#pragma once

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "imaging/filters/padded_bits.h"
#include "support/function_ref.h"

namespace velmora {

ImagePtr NewClearedImage(SIZE size, int bits_per_pixel, SIZE resolution = kDefaultResolution);
ImagePtr PrivateCopy(const CImage& image);
// DensityImage8x8.
ImagePtr BlockDensities(const CImage& image);

// The byte of an 8-bit map.
inline uint8_t& Cell(CImage& map, int x, int y) { return map.Row(y)[x]; }
inline uint8_t Cell(const CImage& map, int x, int y) { return map.Row(y)[x]; }

// In raster order.
template <class Visit>
void ForEachCell(const RECT& area, Visit visit) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) visit(x, y);
  }
}

// A 1-bit image that is set where `holds(x, y)`.
template <class Predicate>
ImagePtr MaskWhere(SIZE size, Predicate holds) {
  ImagePtr mask = NewClearedImage(size, 1);
  ForEachCell(mask->Bounds(), [&](int x, int y) {
    if (holds(x, y)) SetRowBit(mask->Row(y), x);
  });
  return mask;
}

constexpr POINT BlockOfCentre(const RECT& box) { return {Center(box).x / kBlockSide, Center(box).y / kBlockSide}; }

// On a 1-bit image that the caller has locked.
int CountBlack(const CImage& image, const RECT& box);
void FillBox(CImage& image, const RECT& box, bool black);

// Runs `method` on the image itself when the rectangle is null or all of it, else on a copy that is written back.
RECERR WorkOnArea(CImage& image, const RECT* rect, FunctionRef<RECERR(CImage& area)> method);

}  // namespace velmora
