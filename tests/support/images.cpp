/*
 * Moves pixels between plain gray pictures, library images and netpbm text, mostly through the
 * library's own depth conversion. Reading an image goes through one helper that converts to the
 * wanted depth and strips row padding, so results compare equal whenever the pixels do. A failed
 * library call becomes an exception that carries the library's error code.
 */
#include "tests/support/images.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

#include "image/kernels/line_transfer.h"

namespace velmora::test {
namespace {

void Require(bool succeeded) {
  if (!succeeded) throw std::runtime_error("image error " + std::to_string(GetImgErrorCode()));
}

// The rows at that depth, from the top and without padding.
std::string PackedRows(const CImage& image, int bits_per_pixel) {
  CImage converted;
  Require(converted.ConvertImageArea(&image, bits_per_pixel));
  const ImageReadLock reading(converted);
  std::string rows;
  for (int y = 0; y < converted.Height(); ++y) rows.append(converted.Row(y), converted.Row(y) + converted.RowBytes());
  return rows;
}

}  // namespace

ImagePtr ToImage(const Picture& picture, int bits_per_pixel, int dpi) {
  CImage gray;
  // Describes the picture's pixels as an 8-bit image whose line length equals its width. The cast
  // is needed because the descriptor takes a mutable pointer; the conversion reads from this image
  // and writes to another.
  Require(gray.Attach(tagIMAGE{.pixels = const_cast<uint8_t*>(picture.pixels.data()),
                               .size = {picture.width, picture.height},
                               .bytes_per_line = static_cast<uint32_t>(picture.width),
                               .resolution = {dpi, dpi},
                               .bits_per_pixel = 8}));
  auto image = std::make_unique<CImage>();
  Require(image->ConvertImageArea(&gray, bits_per_pixel));
  return image;
}

Picture ToPicture(const CImage& image) {
  Picture picture(image.Width(), image.Height());
  // At 8 bits the packed rows hold one byte per pixel, which fills the picture exactly.
  std::ranges::copy(PackedRows(image, 8), picture.pixels.begin());
  return picture;
}

ImagePtr RandomImage(SIZE size, int bits_per_pixel, unsigned seed) {
  auto image = std::make_unique<CImage>();
  Require(image->Create(size, kDefaultResolution, bits_per_pixel));
  const ImageWriteLock writing(*image);
  std::mt19937 random(seed);
  for (int y = 0; y < size.cy; ++y) {
    // Passed by reference, so the generator runs on from row to row; a copy would restart it and
    // make all rows alike.
    std::generate_n(image->Row(y), image->RowBytes(), std::ref(random));
    // A row of 13 one-bit pixels leaves 3 bits over in its second byte, and noise there would
    // belong to no pixel.
    ClearTrailingBits(image->Row(y), static_cast<size_t>(size.cx) * bits_per_pixel);
  }
  return image;
}

// The 1-bit test comes first, so such an image is written as P4 even with a palette. P4 has no
// maximum value, hence no 255 in its header.
std::string AsPnm(const CImage& image) {
  const std::string size = std::to_string(image.Width()) + " " + std::to_string(image.Height()) + "\n";
  if (image.GetBitsPerPixel() == 1) return "P4\n" + size + PackedRows(image, 1);
  if (image.GetBitsPerPixel() <= 8 && !image.IsPalette()) return "P5\n" + size + "255\n" + PackedRows(image, 8);
  return "P6\n" + size + "255\n" + PackedRows(image, 24);
}

void WritePnm(const CImage& image, const std::string& path) {
  // A file that cannot be opened leaves the stream failed, so it throws here too.
  if (!(std::ofstream(path, std::ios::binary) << AsPnm(image))) throw std::runtime_error("cannot write " + path);
}

std::array<uint8_t, 3> RgbAt(const CImage& image, int x, int y) {
  const uint8_t* pixel = image.Row(y) + 3 * x;
  return image.IsBlueFirst() ? std::array{pixel[2], pixel[1], pixel[0]} : std::array{pixel[0], pixel[1], pixel[2]};
}

void PutRgb(CImage& image, int x, int y, const std::array<uint8_t, 3>& rgb) {
  uint8_t* pixel = image.Row(y) + 3 * x;
  for (size_t i = 0; i < 3; ++i) pixel[i] = rgb[image.IsBlueFirst() ? 2 - i : i];
}

}  // namespace velmora::test
