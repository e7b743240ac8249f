// Removing specks from a 1-bit image in place; docs/despeckle.md tells how.
#pragma once

#include <vector>

#include "image/bitmap/pixels.h"
#include "image/image.h"

namespace velmora {

// `noise_map` receives where specks were found, at an eighth of the image's size; null when there were none. With
// `check_halftone` and without `despeckle`, only a page that is all halftone is changed; `allow_res_enh` lets such a
// page of low resolution grow by half.
RECERR DespeckleEx(CImage* image, ImagePtr* noise_map, bool despeckle, bool check_halftone, bool allow_res_enh);

// With the flags of the settings, and without the map. A null rectangle is the whole image.
RECERR DespeckleImg(CImage* image);
RECERR DespeckleImgRect(CImage* image, const RECT* rect);

// The same for a pixel buffer; returns the noise map, if there is one. A failure throws, as in all of PIXELS.
std::optional<PIXELS> despeckle(PIXELS& pixels);

// The noise map alone, null for a clean image. The page, which may be null, gives the trade-off.
RECERR MakeDespeckleNoisemap(const CPage* page, const CImage* image, ImagePtr* noise_map);

// The printed screens of a 1-bit page that despeckling would change: dark screens, and the boxes of groups of screen
// blocks (a page that is all halftone has none).
std::vector<RECT> PrintedScreens(const CImage& image);

// Whether the settings ask for the halftone check.
bool WantsHalftoneCheck();

// The highest levels of Despeckle and of the forced methods.
void GetMaxDespeckleLevel(int* level, int* forced_level);

}  // namespace velmora
