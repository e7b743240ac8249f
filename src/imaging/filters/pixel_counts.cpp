/*
 * Counts black pixels into a new 8-bit image. The window count keeps a total for each column,
 * updated by one row in and one row out, and slides a sum along those totals, so its cost per
 * pixel hardly grows with the window. The block count adds up the set bits of each byte over eight
 * rows.
 */
#include "imaging/filters/pixel_counts.h"

#include "image/image_rows.h"
#include "imaging/filters/padded_bits.h"

namespace velmora {

RECERR Numof1s(const CImage* image, CImage* counts, int side) {
  if (image->GetBitsPerPixel() != 1) return IMG_BITSPERPIXEL_ERR;
  if (!IsCountingWindow(side)) return API_PARAMETER_ERR;
  if (!counts->Create(image->GetSize(), image->GetResolution(), 8)) return GetImgErrorCode();
  const ImageReadLock reading(*image);
  const ImageWriteLock writing(*counts);
  if (!reading || !writing) return GetImgErrorCode();

  const int width = image->Width(), height = image->Height(), reach = side / 2;
  // The zeros on either side stand for white columns outside the image.
  std::vector<uint8_t> framed_columns(width + side);
  uint8_t* columns = framed_columns.data() + reach;  // the black pixels of each column in the window's rows
  const auto add_row = [&](int y, int sign) {
    if (y < 0 || y >= height) return;
    const uint8_t* row = image->Row(y);
    for (int first = 0; first < width; first += 8) {
      if (!row[first / 8]) continue;
      for (int x = first; x < std::min(first + 8, width); ++x) columns[x] += sign * IsBitSet(row, x);
    }
  };
  // Row `reach` is still missing from the first window; the main loop adds it.
  for (int y = 0; y < reach; ++y) add_row(y, 1);
  for (int y = 0; y < height; ++y) {
    add_row(y + reach, 1);
    uint8_t* row = counts->Row(y);
    int sum = 0;
    for (int x = 0; x < reach; ++x) sum += columns[x];
    for (int x = 0; x < width; ++x) {
      sum += columns[x + reach];
      // The largest window, 15 x 15, gives at most 225, which fits the byte.
      row[x] = sum;
      sum -= columns[x - reach];
    }
    add_row(y - reach, -1);
  }
  return REC_OK;
}

RECERR DensityImage8x8(const CImage* image, CImage* density) {
  const auto area = LockArea(image, nullptr, {1});
  if (!area) return GetImgErrorCode();
  const SIZE blocks = BlocksOf(image->GetSize()), dpi = image->GetResolution();
  // Cells must start at zero because eight image rows add to the same cell.
  if (!density->CreateCleared(blocks, {std::max(dpi.cx / 8, 1), std::max(dpi.cy / 8, 1)}, 8)) return GetImgErrorCode();
  const ImageWriteLock writing(*density);
  if (!writing) return GetImgErrorCode();
  const int last = blocks.cx - 1;
  for (int y = 0; y < image->Height(); ++y) {
    const uint8_t* __restrict row = area->rows[y];
    uint8_t* __restrict cells = density->Row(y / kBlockSide);
    for (int i = 0; i < last; ++i) {
      // Arithmetic, unlike a look-up, is done for many bytes at once.
      const uint8_t pairs = row[i] - (row[i] >> 1 & 0x55);
      // For 0xFF the pairs are 0xAA and the nibbles 0x44, which add up to 8.
      const uint8_t nibbles = (pairs & 0x33) + (pairs >> 2 & 0x33);
      cells[i] += (nibbles & 0x0F) + (nibbles >> 4);
    }
    // The last byte may hold padding, which must not be counted.
    cells[last] += BitCountTable[row[last] & PixelsBefore(image->Width())];
  }
  return REC_OK;
}

}  // namespace velmora
