// The images that a page derives from its current one.
#pragma once

namespace velmora {

class CImage;
class CPage;

// The black-and-white image, made when it is missing; null with the image error set. `made`, unless null, is set to
// true, and cleared by a binarization that finds nothing on the page to go by.
CImage* GetBWImg(CPage* page, bool* made = nullptr);

// Whether despeckling is worthwhile at the image's resolution. `high_resolution`: at least 250 dpi both ways.
bool IsDespeckleResolution(const CImage& image, bool dithering, bool* high_resolution);

}  // namespace velmora
