// Between the painter's pictures, the library's images and netpbm files. Failures throw.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "image/image.h"
#include "tests/support/page_painter.h"

namespace velmora::test {

// At 1 bit, what is darker than 128 is black.
ImagePtr ToImage(const Picture& picture, int bits_per_pixel = 1, int dpi = 300);

// The gray levels of an image of any depth.
Picture ToPicture(const CImage& image);

// Noise in every pixel, the same for the same seed.
ImagePtr RandomImage(SIZE size, int bits_per_pixel, unsigned seed = 1);

// A pixel of a 24-bit image as red, green and blue, whichever order the image keeps them in.
std::array<uint8_t, 3> RgbAt(const CImage& image, int x, int y);
void PutRgb(CImage& image, int x, int y, const std::array<uint8_t, 3>& rgb);

// The content of a PBM, PGM or PPM file; palette images become colour. Comparing two of these compares the pixels.
std::string AsPnm(const CImage& image);
void WritePnm(const CImage& image, const std::string& path);

}  // namespace velmora::test
