/*
 * Gives callers access to palettes, pixels and locks, mostly by passing the call on to CImage and
 * turning its outcome into an error code. The palette functions find their image by page and slot,
 * while the lock and free functions work on an image the caller already holds.
 */
#include "preprocess/page_images.h"

#include "page/images/new_page.h"
#include "preprocess/images/slot_access.h"
#include "support/memory.h"

namespace velmora {

RECERR ImgIsPalette(HPAGE handle, IMAGEINDEX ii, int* has_palette) {
  return WithPageImage(handle, ii, [&](CPage&, const CImage& image) -> RECERR {
    *has_palette = image.IsPalette();
    return REC_OK;
  });
}

RECERR ImgGetPalette(HPAGE handle, IMAGEINDEX ii, uint8_t* palette) {
  return WithPageImage(handle, ii, [&](CPage&, const CImage& image) { return ImgResult(image.GetPalette(palette)); });
}

RECERR ImgSetPalette(HPAGE handle, IMAGEINDEX ii, const uint8_t* palette) {
  return WithPageImage(handle, ii, [&](CPage&, CImage& image) { return ImgResult(image.SetPalette(palette)); });
}

RECERR ImgNewPage(SIZE size, SIZE resolution, int bits_per_pixel, const uint8_t* bits, unsigned bytes_per_line,
                  std::unique_ptr<CPage>* page) {
  // Emptied first and filled only at the end, so the caller holds null after any failure.
  page->reset();
  std::unique_ptr<CPage> made;
  RETURN_IF_FAILED(ImgNewPage(size, resolution, bits_per_pixel, &made));
  CImage given;
  const tagIMAGE description{const_cast<uint8_t*>(bits), size, bytes_per_line, resolution,
                             static_cast<uint16_t>(bits_per_pixel)};
  // The new page already has a current image of the same size and depth, so the copy runs from
  // whole image to whole image.
  if (!given.Attach(description) || !made->GetImage(II_CURRENT)->nsW32_CopyRect(nullptr, &given, nullptr)) {
    return GetImgErrorCode();
  }
  *page = std::move(made);
  return REC_OK;
}

RECERR ImgGetImgInfo(const CImage* image, IMG_INFO* info) {
  *info = image->GetInfo();
  return REC_OK;
}

// `*bits` is set only when the lock succeeds, and each success needs a matching ImgUnlockBitmap.
RECERR ImgLockBitmap(CImage* image, uint8_t** bits, bool write) {
  if (!image->LockBitmapFor(write)) return GetImgErrorCode();
  *bits = image->GetBitmap();
  return REC_OK;
}

RECERR ImgUnlockBitmap(CImage* image) {
  image->UnlockBitmapFor();
  return REC_OK;
}

RECERR ImgFree(CImage* image) {
  if (!image) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  // The return value is still REC_OK in this case, so only the recorded error tells of it.
  if (!image->TryLock()) SetImgErrorCode(IMG_LOCKED_ERR);
  delete image;
  return REC_OK;
}

RECERR ImgFreeArea(uint8_t* bits) {
  D_RmFree(bits);
  return REC_OK;
}

}  // namespace velmora
