// Painting one image over another. Colours are 0x00BBGGRR.
#pragma once

#include "image/image.h"

namespace velmora {

// In place of a key colour: the alpha byte of a 32-bit layer decides.
inline constexpr COLORREF kUseLayerAlpha = 0x02000000;

// Paints a rectangle of the layer, scaled if need be, into a rectangle of an image of 1, 8 or 24 bits. The pixels of
// the colour `key` are transparent. Null rectangles are whole images.
RECERR MergeLayers(CImage* image, const RECT* rect, const CImage* layer, const RECT* layer_rect, COLORREF key);

// Blends `overlay` with an opacity of 0 to 255 into their common area. The image has no palette and more than 1 bit.
RECERR MergeLayers(CImage* image, const CImage* overlay, int opacity);
// The same into a new image of 24 bits, or of 8 bits with a palette.
RECERR MergeLayers(const CImage* background, const CImage* foreground, int opacity, ImagePtr* result, bool palette);

// image = (image * weight + other * other_weight) / 1024, byte by byte. `other` is at least as large.
RECERR MergeImages(CImage* image, int weight, const CImage* other, int other_weight);

// Makes the image 24 bits deep and paints the black pixels of a 1-bit layer of its size in `colour`.
RECERR AddLayer(CImage* image, const CImage* layer, COLORREF colour);

}  // namespace velmora
