/*
 * Makes an image from a caller's pixel buffer and compares two images, either exactly or by the
 * mean square of their sample differences. The comparisons require equal size and depth and hold
 * read locks on both images while they go through the rows.
 */
#include "imagefile/image_helpers.h"

#include <cstring>

#include "geometry/rect.h"
#include "support/error.h"

namespace velmora {

RECERR ImgCreateFromBuffer(SIZE size, SIZE resolution, int bits_per_pixel, uint8_t* pixels, uint32_t bytes_per_line,
                           const uint8_t* palette, ImagePtr* image) {
  // Cleared first, so that the caller has no image after a failure; the new one is handed over
  // only when it is complete.
  image->reset();
  if (size.cx < 1 || size.cy < 1) return SetImgErrorCode(API_PARAMETER_ERR);
  if (!IsStandardDepth(bits_per_pixel) || bits_per_pixel == 32) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  if (!pixels || bytes_per_line < PackedBytes(size.cx, bits_per_pixel)) return SetImgErrorCode(API_PARAMETER_ERR);
  auto made = std::make_unique<CImage>();
  const tagIMAGE description = {pixels, size, bytes_per_line, resolution, static_cast<uint16_t>(bits_per_pixel)};
  // Only an 8-bit image is given the palette; at other depths the argument is ignored.
  if (!made->Attach(description) || (bits_per_pixel == 8 && !made->SetPalette(palette))) return GetImgErrorCode();
  *image = std::move(made);
  return REC_OK;
}

bool ImgEqualPixels(const CImage* a, const CImage* b) {
  // Palettes are not compared, so equal indices count as equal whatever colours they stand for.
  if (a->GetBitsPerPixel() != b->GetBitsPerPixel() || a->GetSize() != b->GetSize()) return false;
  const ImageReadLock reading_a(*a), reading_b(*b);
  if (!reading_a || !reading_b) return false;
  const size_t bits = size_t{1} * a->Width() * a->GetBitsPerPixel(), whole_bytes = bits / 8;
  // Selects the pixels in a last, partly used byte. Ten bilevel pixels fill one byte and 2 bits,
  // which gives 0xC0, so the unused bits may differ. When the bits fill whole bytes the mask is 0,
  // and the byte after them is not read.
  const uint8_t last_mask = static_cast<uint8_t>(0xFF00 >> bits % 8);
  for (int y = 0; y < a->Height(); ++y) {
    if (std::memcmp(a->Row(y), b->Row(y), whole_bytes) != 0) return false;
    if (last_mask && ((a->Row(y)[whole_bytes] ^ b->Row(y)[whole_bytes]) & last_mask)) return false;
  }
  return true;
}

RECERR ImgComputeC24SquareDiff(const CImage* a, const CImage* b, double* result) {
  if (!a || !b) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (!result) return SetError(API_PARAMETER_ERR);
  if (a->GetBitsPerPixel() != 24 || b->GetBitsPerPixel() != 24) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  if (a->GetSize() != b->GetSize()) return SetImgErrorCode(IMG_MISMATCH_ERR);
  const ImageReadLock reading_a(*a), reading_b(*b);
  if (!reading_a || !reading_b) return SetImgErrorCode(IMG_LOCKED_ERR);
  const size_t samples = a->RowBytes();
  // One squared difference can reach 65,025, so 32 bits could overflow after some 66,000 samples.
  uint64_t sum = 0;
  for (int y = 0; y < a->Height(); ++y) {
    const uint8_t *first = a->Row(y), *second = b->Row(y);
    for (size_t i = 0; i < samples; ++i) sum += (first[i] - second[i]) * (first[i] - second[i]);
  }
  *result = static_cast<double>(sum) / (static_cast<double>(samples) * a->Height());
  return REC_OK;
}

}  // namespace velmora
