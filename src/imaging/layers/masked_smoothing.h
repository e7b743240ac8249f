// The filters from which the layers of mixed raster content are made. A layer is an 8- or 24-bit image; its selector,
// a 1-bit image of the same size, is black where the layer's colour is known and white where it is still to be found.
#pragma once

#include "image/image.h"

namespace velmora {

// Gives every open pixel the rounded mean colour of the known pixels in the `side` x `side` window around it, and
// makes `out_layer` and `out_selector` of the result. An open pixel without a known one near stays 0 and open. A side
// of 1 only zeroes the open pixels.
RECERR MaskedSmooth(const CImage* layer, const CImage* selector, int side, ImagePtr* out_layer, ImagePtr* out_selector);
// The 3 x 3 form, on the calling thread.
RECERR MaskedSmooth3(const CImage* layer, const CImage* selector, ImagePtr* out_layer, ImagePtr* out_selector);

// `target` takes the pixels of `source`, of its size and depth, where `mask` is black.
RECERR CopyMaskedPixels(CImage* target, const CImage* source, const CImage* mask);

// Replaces every pixel by the mean of the known pixels in the window of side 2 * (window / 2) + 1 around it, the
// window kept inside the image; with fewer than 9 of them the pixel becomes 0 and open, all others known. The selector
// is first shrunk at the ends of its runs, so that the colours mixed along the edges do not count. A layer under 3
// pixels either way stays as it is.
RECERR SmearLayer(CImage* layer, int window, CImage* selector);

}  // namespace velmora
