/*
 * Checks red-eye removal on a synthetic 24-bit photo, where the shape and size of a red patch
 * decide whether it loses its colour. The fixture attaches a plain gray image to a page, and each
 * test paints red shapes into it before calling the library. Painting goes through a pointer to
 * the attached original, while results are read from the page's current image.
 */
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <array>
#include <cmath>
#include <memory>

#include "image/image.h"
#include "page/page.h"
#include "support/error.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

using Color = std::array<uint8_t, 3>;

class RedEye : public ::testing::Test {
 protected:
  void SetUp() override {
    auto image = std::make_unique<CImage>();
    ASSERT_TRUE(image->Create({240, 140}, {150, 150}, 24));
    // The raw pointer is taken before the move below hands ownership to the page, so it is valid
    // only while the page keeps this image.
    photo = image.get();
    for (int y = 0; y < 140; ++y) {
      for (int x = 0; x < 240; ++x) Put(x, y, {128, 128, 128});
    }
    page->Attach(II_ORIGINAL, std::move(image));
  }
  void Put(int x, int y, Color c) { PutRgb(*photo, x, y, c); }
  Color At(int x, int y) const { return RgbAt(*page->GetImage(II_CURRENT), x, y); }
  void Eye(int cx, int cy) {
    for (int y = cy - 12; y <= cy + 12; ++y) {
      for (int x = cx - 12; x <= cx + 12; ++x) {
        const double d = std::hypot(x - cx, y - cy);
        // Whole-pixel offsets up to 6 pass, so the pupil is 13 pixels across; at offset 9 the iris
        // is hit.
        if (d <= 6.5) {
          Put(x, y, {210, 25, 35});  // the pupil, lit red by the flash
        } else if (d <= 11) {
          Put(x, y, {90, 70, 50});  // a brown iris
        }
      }
    }
  }
  static bool Gray(Color c) { return c[0] == c[1] && c[1] == c[2]; }

  StartedLibrary library;
  // Declared after the library, so it is destroyed first.
  std::unique_ptr<CPage> page = std::make_unique<CPage>();
  CImage* photo = nullptr;
};

TEST_F(RedEye, GraysRoundPupilsAndLeavesOtherRed) {
  Eye(60, 60);
  Eye(140, 60);
  for (int y = 110; y < 118; ++y) {
    for (int x = 30; x < 54; ++x) Put(x, y, {210, 25, 35});  // a red stripe, three times as wide as high
  }
  for (int y = 20; y < 23; ++y) {
    for (int x = 200; x < 203; ++x) Put(x, y, {210, 25, 35});  // a speck
  }
  // Reaches 60 pixels past the right and bottom edges, yet the call must succeed.
  const RECT beyond = {0, 0, 300, 200};
  ASSERT_EQ(kRecRemoveRedEye(page.get(), &beyond), REC_OK);
  for (const int cx : {60, 140}) {
    EXPECT_TRUE(Gray(At(cx, 60))) << cx;
    EXPECT_TRUE(Gray(At(cx + 4, 60))) << cx;
    // An untouched iris has unequal channels, so gray here would mean the correction spilled past
    // the pupil.
    EXPECT_FALSE(Gray(At(cx + 9, 60))) << cx;  // the iris
  }
  EXPECT_FALSE(Gray(At(45, 114)));
  EXPECT_FALSE(Gray(At(201, 21)));
}

TEST_F(RedEye, RefusesOtherDepthsAndIgnoresMissingOrEmptyRectangles) {
  // Without an eye there would be no red to remove, and the unchanged sum would prove nothing.
  Eye(60, 60);
  const uint64_t before = ImgPixelByteSum(page->GetImage(II_CURRENT));
  EXPECT_EQ(kRecRemoveRedEye(page.get(), nullptr), REC_OK);
  const RECT outside = {500, 500, 600, 600};
  EXPECT_EQ(kRecRemoveRedEye(page.get(), &outside), REC_OK);
  EXPECT_EQ(ImgPixelByteSum(page->GetImage(II_CURRENT)), before);

  auto gray = std::make_unique<CPage>();
  gray->Attach(II_ORIGINAL, RandomImage({50, 50}, 8));
  // Covers the whole image, so the depth is the only ground for refusal.
  const RECT all = {0, 0, 50, 50};
  // The refusal of the depth leaves an earlier error on record.
  SetError(FILE_READ_ERR);
  EXPECT_EQ(kRecRemoveRedEye(gray.get(), &all), IMG_BITSPERPIXEL_ERR);
  EXPECT_EQ(kRecPeekLatestError(), FILE_READ_ERR);
}

}  // namespace
}  // namespace velmora::test
