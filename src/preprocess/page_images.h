// Palettes, depth and pixels of a page's images, and of images that a module holds. For descriptions and coordinates
// see page/images/page_geometry.h.
#pragma once

#include "image/image.h"

namespace velmora {

RECERR ImgIsPalette(HPAGE handle, IMAGEINDEX ii, int* has_palette);
RECERR ImgGetPalette(HPAGE handle, IMAGEINDEX ii, uint8_t* palette);
RECERR ImgSetPalette(HPAGE handle, IMAGEINDEX ii, const uint8_t* palette);

// Replaces the current image by one of 1, 4, 8 or 24 bits; `flags` are CONV_PALETTE and CONV_DITHER.
RECERR ImgConvertDepth(CPage& page, int bits_per_pixel, unsigned flags);

// A new page with a copy of the caller's pixels.
RECERR ImgNewPage(SIZE size, SIZE resolution, int bits_per_pixel, const uint8_t* bits, unsigned bytes_per_line,
                  std::unique_ptr<CPage>* page);

// A new page with the current image in gray at two or three times its size. If the page has a black-and-white image, so
// has the new one: cut from the enlarged grays as the old one was from the old.
RECERR ImgEnlargePage(CPage* page, int factor, std::unique_ptr<CPage>* result);
inline RECERR ImgDoubling(CPage* page, std::unique_ptr<CPage>* result) { return ImgEnlargePage(page, 2, result); }
inline RECERR ImgTripling(CPage* page, std::unique_ptr<CPage>* result) { return ImgEnlargePage(page, 3, result); }

RECERR ImgGetImgInfo(const CImage* image, IMG_INFO* info);
RECERR ImgLockBitmap(CImage* image, uint8_t** bits, bool write);
RECERR ImgUnlockBitmap(CImage* image);
// An image that another thread holds is deleted all the same, with IMG_LOCKED_ERR recorded.
RECERR ImgFree(CImage* image);
// For the pixels that host_areas.h hands out.
RECERR ImgFreeArea(uint8_t* bits);

}  // namespace velmora
