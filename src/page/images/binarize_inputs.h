// What binarization takes from a page.
#pragma once

#include "image/image.h"
#include "page/images/binarize_options.h"

namespace velmora {

// The page's drop-out colour, enlargement flags and trade-off; for a null page, those of the settings.
BinarizeOptions BinarizeOptionsOf(const CPage* page);
inline BinarizeOptions BinarizeOptionsOf(const CImage& image) { return BinarizeOptionsOf(image.GetParentPage()); }

// The histogram of one of the page's images, as ImageHistogram of an image gives it.
bool ImageHistogram(const CPage* page, IMAGEINDEX ii, const RECT* rect, uint32_t* histogram);

}  // namespace velmora
