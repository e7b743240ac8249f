// The image that the engines read: what the OCR zones ask for, and nothing for a page that the Asian engine reads.
#include <gtest/gtest.h>

#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/zones/zone.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

class OcrImage : public ::testing::Test {
 protected:
  // A 1-bit page with a black square in each half.
  OcrImage() {
    Picture picture(800, 400);
    for (const RECT& square : {kLeftSquare, kRightSquare}) {
      for (int y = square.top; y < square.bottom; ++y)
        for (int x = square.left; x < square.right; ++x) picture.At(x, y) = 0;
    }
    EXPECT_TRUE(page_.Attach(II_CURRENT, ToImage(picture)));
  }

  void AddZone(const RECT& rect, ZONETYPE type, RECOGNITIONMODULE engine = RM_AUTO) {
    CZone zone;
    zone.rect = rect;
    zone.type = type;
    zone.rm = engine;
    ASSERT_TRUE(page_.InsertOCRZone(page_.OCRZoneCount(), zone));
  }

  bool Black(const RECT& square) const {
    const CImage* image = page_.GetImage(II_OCR);
    return image && IsBlackPixel(*image, (square.left + square.right) / 2, (square.top + square.bottom) / 2);
  }

  static constexpr RECT kLeftSquare{100, 100, 200, 200}, kRightSquare{500, 100, 600, 200};
  StartedLibrary library_;
  CPage page_;
};

TEST_F(OcrImage, HoldsTheTextZonesAndLeavesGraphicsBlank) {
  AddZone({50, 50, 350, 350}, ZT_FLOW);
  AddZone({450, 50, 750, 350}, ZT_GRAPHIC);
  ASSERT_TRUE(page_.CreateOCRImg());
  EXPECT_TRUE(Black(kLeftSquare));
  EXPECT_FALSE(Black(kRightSquare));
}

TEST_F(OcrImage, AGivenImageIsKept) {
  AddZone({50, 50, 350, 350}, ZT_FLOW);
  ASSERT_TRUE(page_.Create(II_OCR, {800, 400}, {300, 300}, 1));
  page_.GetImage(II_OCR)->ClearRect(nullptr);
  page_.SetMoreFlag(MoreFlag::kOcrImageGiven, true);
  ASSERT_TRUE(page_.CreateOCRImg());
  EXPECT_FALSE(Black(kLeftSquare));
}

// The Asian engine reads the page images itself: a page that only it reads gets no OCR image, and an old one goes.
TEST_F(OcrImage, APageForTheAsianEngineAloneHasNone) {
  page_.ChrStrucInit();
  page_.GetEnabledLanguages()[LANG_JPN] = 1;
  AddZone({50, 50, 350, 350}, ZT_FLOW, RM_ASIAN);
  ASSERT_TRUE(page_.Create(II_OCR, {800, 400}, {300, 300}, 1));
  ASSERT_TRUE(page_.CreateOCRImg());
  EXPECT_EQ(page_.GetImage(II_OCR), nullptr);
}

// An old OCR image that is still being read cannot go; the page is the Asian engine's all the same.
TEST_F(OcrImage, APageForTheAsianEngineAloneIsReadyWhileItsOldImageIsInUse) {
  page_.ChrStrucInit();
  page_.GetEnabledLanguages()[LANG_JPN] = 1;
  AddZone({50, 50, 350, 350}, ZT_FLOW, RM_ASIAN);
  ASSERT_TRUE(page_.Create(II_OCR, {800, 400}, {300, 300}, 1));
  const CImage* old = page_.GetImage(II_OCR);
  const ImageReadLock reading(*old);
  ASSERT_TRUE(reading);
  EXPECT_FALSE(page_.DropImage(II_OCR)) << "the image in use went";
  EXPECT_TRUE(page_.CreateOCRImg());
  EXPECT_EQ(page_.GetImage(II_OCR), old);
}

}  // namespace
}  // namespace velmora::test
