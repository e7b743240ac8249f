#include "image/combine/bitmap_logic.h"

#include <algorithm>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/bit_rects.h"

namespace velmora {
namespace {

bool Combine(CImage& target, const CImage& source, decltype(OrBitsRect2) kernel) {
  const ImageWriteLock writing(target);
  if (!writing) return false;
  const ImageReadLock reading(source);
  if (!reading) return false;
  // Every combination, erasing too, keeps to the area both images have, each read at its own line length, so that a
  // smaller or differently laid out source is never read beyond its pixels.
  kernel(RowsOf(target).first, target.Stride(), RowsOf(source).first, source.Stride(), 0, 0,
         std::min(target.Width(), source.Width()), std::min(target.Height(), source.Height()));
  return true;
}

}  // namespace

bool AndImgs(CImage* target, const CImage* source) { return Combine(*target, *source, AndBitsRect2); }
bool OrImgs(CImage* target, const CImage* source) { return Combine(*target, *source, OrBitsRect2); }
bool XorImgs(CImage* target, const CImage* source) { return Combine(*target, *source, XorBitsRect2); }
bool NandImgs(CImage* target, const CImage* source) { return Combine(*target, *source, AndNotBitsRect2); }

bool XorImageInto(CImage* target, const CImage* source) {
  const bool alike = target->GetBitsPerPixel() == source->GetBitsPerPixel() && target->GetSize() == source->GetSize() &&
                     target->GetBytesPerLine() == source->GetBytesPerLine();
  return alike && XorImgs(target, source);
}

}  // namespace velmora
