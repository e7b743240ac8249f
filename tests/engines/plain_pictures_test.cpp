// PNG files in memory that the image library writes while a thread holds PlainPictures.
#include "engines/reader/plain_pictures.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace velmora::reader {
namespace {

constexpr int kWidth = 300, kHeight = 36;

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using OwnedPix = std::unique_ptr<Pix, PixDeleter>;

// A soft gray line of letters, as the recogniser is shown: mostly paper, with ramps at the strokes' edges.
OwnedPix LinePicture() {
  OwnedPix pix(pixCreate(kWidth, kHeight, 8));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int stroke = (x % 17 < 4 && y > 8 && y < 28) ? 0 : 255;
      pixSetPixel(pix.get(), x, y, static_cast<l_uint32>((stroke + (x * 7 + y * 3) % 40) % 256));
    }
  }
  return pix;
}

struct Written {
  size_t size = 0;
  l_int32 format = IFF_UNKNOWN;
  bool same = false;  // read back with the very pixels, size and depth written
};

// Writes the picture as a PNG file in memory, through the call the recogniser makes or straight to the PNG writer.
Written WriteAndRead(Pix* pix, int compression = -1, bool png_writer = false) {
  if (compression >= 0) pixSetZlibCompression(pix, compression);
  l_uint8* data = nullptr;
  Written written;
  if ((png_writer ? pixWriteMemPng(&data, &written.size, pix, 0) : pixWriteMem(&data, &written.size, pix, IFF_PNG)) !=
      0)
    return written;
  findFileFormatBuffer(data, &written.format);
  OwnedPix back(pixReadMem(data, written.size));
  lept_free(data);
  l_int32 same = 0;
  written.same = back && pixEqual(pix, back.get(), &same) == 0 && same && pixGetDepth(back.get()) == pixGetDepth(pix);
  return written;
}

TEST(PlainPictures, FilesWrittenMeanwhileOnTheThreadKeepPixelsAsTheyAreAndReadBackTheSame) {
  const OwnedPix picture = LinePicture();
  const Written compressed = WriteAndRead(picture.get());
  ASSERT_TRUE(compressed.same);
  EXPECT_EQ(compressed.format, IFF_PNG);
  Written plain_file, stored_png;
  {
    const PlainPictures plain;
    { const PlainPictures nested; }
    // Still plain once a nested one has gone: the image library's own serialized form, a copy of the raster.
    plain_file = WriteAndRead(picture.get());
    // Where a PNG file is written all the same, it stores the pixels.
    stored_png = WriteAndRead(picture.get(), -1, true);
    // Another thread writes as it would.
    std::thread([&] {
      const Written other = WriteAndRead(picture.get());
      EXPECT_EQ(other.format, IFF_PNG);
      EXPECT_EQ(other.size, compressed.size);
    }).join();
    // A PNG file that asks for a compression of its own keeps it.
    const OwnedPix asking(pixCopy(nullptr, picture.get()));
    const Written asked = WriteAndRead(asking.get(), 9, true);
    EXPECT_EQ(asked.format, IFF_PNG);
    EXPECT_LT(asked.size, stored_png.size);
  }
  EXPECT_TRUE(plain_file.same);
  EXPECT_EQ(plain_file.format, IFF_SPIX);
  EXPECT_GE(plain_file.size, size_t{kWidth} * kHeight);
  EXPECT_TRUE(stored_png.same);
  EXPECT_EQ(stored_png.format, IFF_PNG);
  EXPECT_GE(stored_png.size, size_t{kWidth} * kHeight);
  EXPECT_LT(compressed.size, stored_png.size);
  // As before afterwards.
  const Written after = WriteAndRead(picture.get());
  EXPECT_EQ(after.format, IFF_PNG);
  EXPECT_EQ(after.size, compressed.size);
}

}  // namespace
}  // namespace velmora::reader
