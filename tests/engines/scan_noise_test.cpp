#include "engines/reader/scan_noise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/image.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::reader {
namespace {

constexpr int kEnlargement = 2;
constexpr uint8_t kPaper = 235;

// The cross of five pixels in a box of 3 by 3 that binarizing a scan enlarged twice makes of one of its pixels, at
// the scan's column x and row y.
Blob EnlargedPixel(int x, int y) {
  const int left = kEnlargement * x, top = kEnlargement * y;
  Blob blob;
  blob.Add({top, left + 1, left + 2});
  blob.Add({top + 1, left, left + 3});
  blob.Add({top + 2, left + 1, left + 2});
  return blob;
}

// A gray scan of 150 dpi read at twice its size, with a stem of print 60 dark: a pixel of the paper's noise stands
// alone, where the optics spread the smallest dot of print, as light as the noise or darker, over the pixels beside it.
// A pixel of noise fainter than the print beside it is left out; one as dark, or one that stands far from any print,
// is marked for the line finder to judge by where it stands. Nothing changes where the scan is read at its own size,
// nor for a blob larger than an enlarged pixel.
TEST(SiftScanNoise, LeavesOutFaintPixelsOfNoiseAndMarksTheDarkOnes) {
  constexpr int kStem = 20, kRow = 10, kFar = 50;
  struct Spot {
    int x, y;
    uint8_t gray;
  };
  struct Case {
    const char* what;
    std::vector<Spot> spots;
    int x, y;
    bool kept, marked;
  };
  const Case cases[] = {
      {"a faint pixel of noise beside the stem", {{kStem + 3, kRow, 170}}, kStem + 3, kRow, false, false},
      {"a pixel of noise as dark as the stem", {{kStem + 3, kRow, 70}}, kStem + 3, kRow, true, true},
      {"a faint pixel of noise far from the print", {{kFar, kRow, 170}}, kFar, kRow, true, true},
      {"a dot of print",
       {{kStem + 3, kRow, 120}, {kStem + 4, kRow, 170}, {kStem + 3, kRow + 1, 170}},
       kStem + 3,
       kRow,
       true,
       false},
      {"the dot of an i as light as the noise",
       {{kStem + 3, kRow, 150}, {kStem + 4, kRow, 190}, {kStem + 3, kRow + 1, 200}},
       kStem + 3,
       kRow,
       true,
       false},
  };
  for (const Case& test : cases) {
    test::Picture scan(60, 30, kPaper);
    for (int y = kRow - 5; y < kRow + 5; ++y) scan.At(kStem, y) = 60;
    for (const Spot& spot : test.spots) scan.At(spot.x, spot.y) = spot.gray;
    const ImagePtr gray = test::ToImage(scan, 8, 150);
    const ImageReadLock reading(*gray);
    std::vector<Blob> blobs{EnlargedPixel(test.x, test.y)};
    SiftScanNoise(blobs, {.image = gray.get(), .scale = 1.0 / kEnlargement});
    ASSERT_EQ(blobs.size(), test.kept ? 1u : 0u) << test.what;
    if (test.kept) {
      EXPECT_EQ(blobs.front().lone_scan_pixel, test.marked) << test.what;
    }
    blobs = {EnlargedPixel(test.x, test.y)};
    SiftScanNoise(blobs, {.image = gray.get(), .scale = 1});
    ASSERT_EQ(blobs.size(), 1u) << test.what << " read at the scan's size";
    EXPECT_FALSE(blobs.front().lone_scan_pixel) << test.what << " read at the scan's size";
  }
  test::Picture scan(60, 30, kPaper);
  scan.At(kFar, kRow) = 170;
  const ImagePtr gray = test::ToImage(scan, 8, 150);
  const ImageReadLock reading(*gray);
  std::vector<Blob> blobs;
  Blob larger;
  for (int y = kEnlargement * kRow; y < kEnlargement * kRow + 4; ++y)
    larger.Add({y, kEnlargement * kFar, kEnlargement * kFar + 4});
  blobs.push_back(larger);
  SiftScanNoise(blobs, {.image = gray.get(), .scale = 1.0 / kEnlargement});
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_FALSE(blobs.front().lone_scan_pixel);
}

}  // namespace
}  // namespace velmora::reader
