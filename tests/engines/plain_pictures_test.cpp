// PNG files that the image library writes while a thread holds PlainPictures.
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

// The file's size, and whether it reads back with the very pixels written.
std::pair<size_t, bool> WriteAndRead(Pix* pix, int compression = -1) {
  if (compression >= 0) pixSetZlibCompression(pix, compression);
  l_uint8* data = nullptr;
  size_t size = 0;
  if (pixWriteMem(&data, &size, pix, IFF_PNG) != 0) return {0, false};
  OwnedPix back(pixReadMem(data, size));
  lept_free(data);
  l_int32 same = 0;
  return {size, back && pixEqual(pix, back.get(), &same) == 0 && same};
}

TEST(PlainPictures, FilesWrittenMeanwhileOnTheThreadStorePixelsAsTheyAreAndReadBackTheSame) {
  const OwnedPix picture = LinePicture();
  const auto [compressed, compressed_same] = WriteAndRead(picture.get());
  ASSERT_TRUE(compressed_same);
  size_t plain_size = 0;
  bool plain_same = false;
  {
    const PlainPictures plain;
    { const PlainPictures nested; }
    // Still plain once a nested one has gone.
    std::tie(plain_size, plain_same) = WriteAndRead(picture.get());
    // Another thread writes as it would.
    std::thread([&] { EXPECT_EQ(WriteAndRead(picture.get()).first, compressed); }).join();
    // A file that asks for a compression of its own keeps it.
    const OwnedPix asking(pixCopy(nullptr, picture.get()));
    EXPECT_LT(WriteAndRead(asking.get(), 9).first, plain_size);
  }
  EXPECT_TRUE(plain_same);
  EXPECT_GE(plain_size, size_t{kWidth} * kHeight);
  EXPECT_LT(compressed, plain_size);
  // Compressed again afterwards.
  EXPECT_EQ(WriteAndRead(picture.get()).first, compressed);
}

}  // namespace
}  // namespace velmora::reader
