// Blank images and pages.
#pragma once

#include "page/page.h"

namespace velmora {

// Every bit is zero: white at 1 bit, black when deeper. With Kernel.Img.CreateDummy the image is a description only.
RECERR ImgNew(SIZE size, SIZE resolution, int bits_per_pixel, std::unique_ptr<CImage>* image);

// A bilevel image that holds only its size and resolution, for pages whose content is described rather than drawn.
std::unique_ptr<CImage> ImgNewDescription(SIZE size, SIZE resolution);

// A page with such an image as its original and current one.
RECERR ImgNewPage(SIZE size, SIZE resolution, int bits_per_pixel, std::unique_ptr<CPage>* page);

}  // namespace velmora
