// An image as the kernels see it.
#pragma once

#include <optional>

#include "image/image.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/gray.h"

namespace velmora {

// Valid while the image's bitmap is locked.
inline ConstPixelRows RowsOf(const CImage& image) {
  return {image.Height() > 0 ? image.Row(0) : nullptr, image.Stride()};
}
inline PixelRows RowsOf(CImage& image) { return {image.Height() > 0 ? image.Row(0) : nullptr, image.Stride()}; }

// Whether a pixel of a 1-bit image is black; the caller holds a lock on the image.
inline bool IsBlackPixel(const CImage& image, int x, int y) { return IsBitSet(image.Row(y), x); }

// The bytes of a pixel of an 8-bit or a 24-bit image.
inline int ByteChannels(const CImage& image) { return image.GetBitsPerPixel() == 24 ? 3 : 1; }

// The weights in the order in which the bytes of the image's 24-bit pixels lie.
inline GrayWeights WeightsInByteOrder(const CImage& image, GrayWeights weights) {
  return image.GetBitsPerPixel() == 24 && image.IsBlueFirst() ? weights.Reversed() : weights;
}

// False, with IMG_BITSPERPIXEL_ERR, for an image of another depth.
bool RequireDepth(const CImage& image, std::initializer_list<int> depths, SourcePlace place = SourcePlace::Here());

// A checked rectangle of an image, locked for reading.
struct LockedArea {
  ImageLock lock;
  ConstPixelRows rows;
  RECT rect;
};

// None, with the reason recorded, for a null image, another depth, a rectangle outside the image or a refused lock.
std::optional<LockedArea> LockArea(const CImage* image, const RECT* rect, std::initializer_list<int> depths,
                                   SourcePlace place = SourcePlace::Here());

}  // namespace velmora
