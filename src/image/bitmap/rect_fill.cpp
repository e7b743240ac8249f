// Clearing, setting and inverting rectangles. They work on bits, so one kernel serves every depth.
#include <algorithm>

#include "geometry/rect.h"
#include "image/image.h"
#include "image/kernels/bit_rects.h"
#include "image/kernels/gray.h"

namespace velmora {
namespace {

// A null rectangle means the whole image, and an empty one succeeds without touching a row.
// Horizontal measures are turned into bits: at 24 bits, left 2 and width 3 become bit 48 and 72
// bits.
bool ChangeBits(CImage& image, const RECT* rect, decltype(ClearRectBits)* kernel) {
  if (!image.RectValidate(rect)) return false;
  const ImageWriteLock writing(image);
  if (!writing) return false;
  const RECT area = rect ? *rect : image.Bounds();
  if (IsEmpty(area)) return true;
  const int depth = image.GetBitsPerPixel();
  kernel(image.Row(0), image.Stride(), area.left * depth, area.top, Width(area) * depth, Height(area));
  return true;
}

}  // namespace

bool CImage::ClearRect(const RECT* rect) { return ChangeBits(*this, rect, ClearRectBits); }

bool CImage::nsW32_SetRect(const RECT* rect) { return ChangeBits(*this, rect, SetRectBits); }

bool CImage::InvertRect(const RECT* rect) {
  // Over the whole of a palette image it is enough to complement the colours, and the pixels keep
  // their indexes. A part cannot be done so, because the palette serves all pixels; there the
  // index bits are complemented.
  if (!IsPalette() || (rect && *rect != Bounds())) return ChangeBits(*this, rect, InvertRectBits);
  Palette inverted;
  std::transform(palette_.get(), palette_.get() + inverted.size(), inverted.begin(),
                 [](uint8_t value) { return static_cast<uint8_t>(~value); });
  return SetPalette(inverted.data());
}

}  // namespace velmora
