// The images that a page derives from its current one. Each is made when it is first asked for and then stays in its
// slot. A getter that answers null has set the image error.
#pragma once

#include "image/image.h"

namespace velmora {

class CDespeckleWrapper;
class INT_THRESHOLD;

// A 1-bit page of low resolution is detected on a plain copy, and enhanced only afterwards.
extern INT_THRESHOLD img_proba;

// The image of any slot; `image` is null after a failure.
RECERR ImgGetImg(HPAGE handle, IMAGEINDEX ii, CImage** image);
CImage* GetSlotImg(CPage* page, IMAGEINDEX ii);

// The black-and-white image. `gray` may be the current image already in gray and enlarged, and `despeckler` the state
// of a preprocessing run. `made`, unless null, is set to true, and cleared by a binarization that finds nothing to go
// by in some part of the page.
CImage* GetBWImg(CPage* page, CImage* gray, CDespeckleWrapper* despeckler, bool* made);
CImage* GetBWImg(CPage* page, bool* made = nullptr);

CImage* GetTNImg(CPage* page);
// That of a page with layers is made anew when the OCR zones have changed.
CImage* GetOutImg(CPage* page);

// These make nothing. A page without an original or a background layer is no error.
CImage* GetPreImg(CPage* page);
CImage* GetOCRImg(CPage* page);
CImage* GetOrigImg(CPage* page);
CImage* GetBGLImg(CPage* page);

// A black-and-white image for skew and orientation detection: the page's own, or one that `owned` then holds.
RECERR GetBWImgForDetect(CPage* page, CImage** image, ImagePtr* owned);

// Black where the current image differs from the background layer.
ImagePtr GetMaskImg(CPage* page);

// A view of a rectangle (CImage::MapImg), and its end.
RECERR ImgMapImg(const CImage* source, const RECT* rect, CImage* view, bool align64);
RECERR ImgUnmapImg(const CImage* source, CImage* view);

// Before a change of the current image: gives it pixels of its own if the original is to be kept, else drops that.
RECERR ImgDetachOriginal(CPage* page);

// Whether despeckling is worthwhile at the image's resolution. `high_resolution`: at least 250 dpi both ways.
bool IsDespeckleResolution(const CImage& image, bool dithering, bool* high_resolution);

}  // namespace velmora
