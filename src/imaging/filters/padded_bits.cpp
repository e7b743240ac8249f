/*
 * Copies a locked image into a zeroed buffer with margins, and can repeat edge rows and columns
 * into them.
 */
#include "imaging/filters/padded_bits.h"

namespace velmora {

PaddedBits::PaddedBits(const CImage& image)
    : size_(image.GetSize()),
      stride_(8 * (Words() + 1) + 2 * kMarginBytes),
      bytes_(stride_ * (size_.cy + 2 * kMarginRows)) {
  for (int y = 0; y < Height(); ++y) {
    std::copy_n(image.Row(y), Bytes(), MutableRow(y));
    // Padding bits after the last pixel would otherwise count as black neighbours.
    MutableRow(y)[Bytes() - 1] &= PixelsBefore(Width());
  }
}

void PaddedBits::CopyRow(int from, int to) {
  std::copy_n(Row(from) - kMarginBytes, stride_, MutableRow(to) - kMarginBytes);
}

// Sets bits but clears none, so column `to` must be white beforehand.
void PaddedBits::CopyColumn(int from, int to) {
  for (int y = -kMarginRows; y < Height() + kMarginRows; ++y) {
    if (IsBitSet(Row(y), from)) SetRowBit(MutableRow(y), to);
  }
}

}  // namespace velmora
