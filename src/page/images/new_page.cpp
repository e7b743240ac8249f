/*
 * Makes images either with cleared pixels or as a bare description, and wraps one in a page on
 * request. ImgNew picks between the two by a setting, ImgNewDescription takes the second way
 * regardless of it, and ImgNewPage builds on ImgNew. The functions with an output pointer empty it
 * first and fill it as their last step, so a failure leaves the caller with null.
 */
#include "page/images/new_page.h"

#include "core/settings/keys/image.h"
#include "image/image.h"

namespace velmora {
namespace {

// Attaches a header without pixel memory. A line size of 0 means that CalcLineSize has no answer
// for these arguments, and the image is then left unattached.
bool Describe(CImage& image, SIZE size, SIZE resolution, int bits_per_pixel) {
  const uint32_t line_size = CImage::CalcLineSize(size, bits_per_pixel, image.GetPadding());
  if (line_size == 0) return SetImgErrorCodeB(API_PARAMETER_ERR);
  return image.Attach(tagIMAGE{.size = size,
                               .bytes_per_line = line_size,
                               .resolution = resolution,
                               .bits_per_pixel = static_cast<uint16_t>(bits_per_pixel)});
}

}  // namespace

RECERR ImgNew(SIZE size, SIZE resolution, int bits_per_pixel, ImagePtr* image) {
  image->reset();
  if (size.cy < 1) return SetImgErrorCode(API_PARAMETER_ERR);
  // Checked ahead of both ways of making the image, so a description obeys the same limit on depth
  // as an image with pixels.
  if (!IsStandardDepth(bits_per_pixel)) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  auto made = std::make_unique<CImage>();
  const bool succeeded = sts_ImgCreateDummy ? Describe(*made, size, resolution, bits_per_pixel)
                                            : made->CreateCleared(size, resolution, bits_per_pixel);
  if (!succeeded) return GetImgErrorCode();
  *image = std::move(made);
  return REC_OK;
}

std::unique_ptr<CImage> ImgNewDescription(SIZE size, SIZE resolution) {
  auto image = std::make_unique<CImage>();
  // The move is needed because a conditional expression would otherwise copy the unique_ptr, which
  // cannot be copied.
  return Describe(*image, size, resolution, 1) ? std::move(image) : nullptr;
}

RECERR ImgNewPage(SIZE size, SIZE resolution, int bits_per_pixel, std::unique_ptr<CPage>* page) {
  page->reset();
  ImagePtr image;
  RETURN_IF_FAILED(ImgNew(size, resolution, bits_per_pixel, &image));
  auto made = std::make_unique<CPage>();
  if (!made) return SetImgErrorCode(MEM_NOMEMORY_ERR);
  if (!made->Attach(II_ORIGINAL, std::move(image))) return GetImgErrorCode();
  *page = std::move(made);
  return REC_OK;
}

}  // namespace velmora
