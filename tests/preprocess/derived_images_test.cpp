#include "preprocess/derived_images.h"

#include <gmock/gmock.h>
#include <velmora/image_conversion.h>
#include <velmora/page_images.h>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "page/page.h"
#include "preprocess/auto_invert.h"
#include "preprocess/bwres/resolution_enhancement.h"
#include "preprocess/conversion.h"
#include "preprocess/page_areas.h"
#include "preprocess/page_images.h"
#include "tests/support/library.h"
#include "tests/support/scans.h"

namespace velmora::test {
namespace {

std::unique_ptr<CPage> PageOf(const Picture& picture, int depth, int dpi = 300) {
  auto page = std::make_unique<CPage>();
  page->Attach(II_ORIGINAL, ToImage(picture, depth, dpi));
  return page;
}

class DerivedImages : public testing::Test {
  StartedLibrary library_;
};

TEST_F(DerivedImages, AShadedPageComesOutCleanAndALowResolutionEnlarged) {
  const Picture text = Text();
  for (const bool camera : {false, true}) {
    const auto page = PageOf(Scanned(text, 0.35), 24);
    page->SetPageFlag(PageFlag::kCameraImage, camera);
    const CImage* bw = page->CreateImage(II_BW);
    ASSERT_TRUE(bw);
    EXPECT_GT(LenientFMeasure(*bw, text), 0.95) << camera;
  }
  sts_imgResolEnhancement = RE_STANDARD;
  const auto small = PageOf(WithNoise(Text(150), 3), 8, 150);
  EXPECT_EQ(GetBWImg(small.get())->GetSize(), (SIZE{900, 600}));
  EXPECT_EQ(small->GetEnhRatePre2Ocr(), 2);
}

TEST_F(DerivedImages, ANegativePageComesOutPositiveAndStaysSo) {
  sts_imgDespeckleMode = false;
  const Picture text = Text();
  Picture negative = text;
  for (uint8_t& pixel : negative.pixels) pixel = 255 - pixel;
  for (const int depth : {1, 8}) {
    const auto page = PageOf(negative, depth);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(ImageAutoInvertRect(page.get(), nullptr, false));
      EXPECT_GT(LenientFMeasure(*GetBWImg(page.get()), text), 0.95) << depth;
      EXPECT_EQ(page->GetPreprocFlags(Preproc::kAutoInversionMask), Preproc::kAutoInversionApplied);
    }
    EXPECT_EQ(ToPicture(*GetPreImg(page.get())).At(0, 0), 0);
  }
}

TEST_F(DerivedImages, SlotsAnswerAsTheyAreFilled) {
  sts_imgDespeckleMode = false;
  sts_ImgThumbnailColor = 0x0000FF;
  const auto page = PageOf(Picture(2000, 1000), 1);
  CImage* image = nullptr;
  for (const IMAGEINDEX ii : {II_BW, II_OUTPUT}) {
    EXPECT_EQ(ImgGetImg(page.get(), ii, &image), REC_OK);
    EXPECT_EQ(image, page->GetImage(II_CURRENT));
  }
  EXPECT_EQ(ImgGetImg(page.get(), II_OCR, &image), IMG_NOIMAGE_ERR);
  EXPECT_EQ(ImgGetImg(page.get(), II_EXTRA, &image), API_PARAMETER_ERR);
  EXPECT_EQ(ImgDetachOriginal(nullptr), PAGE_NOPAGE_ERR);

  ASSERT_EQ(ImgGetImg(page.get(), II_THUMBNAIL, &image), REC_OK);
  EXPECT_EQ(image->GetSize(), (SIZE{100, 100}));
  for (const int y : {24, 75}) EXPECT_EQ(image->GetPixel(50, y), 0x0000FFu);
  for (const int y : {25, 74}) EXPECT_EQ(image->GetPixel(50, y), 0xFFFFFFu);
}

TEST_F(DerivedImages, BitonalEnhancementStaysWithinTheSizeLimits) {
  sts_ImgResolutionEnhancementEnabledForBW = true;
  for (const auto& [width, step] : {std::pair(2000, Enlargement::kDouble), std::pair(5000, Enlargement::kOneAndHalf),
                                    std::pair(6000, Enlargement::kNone)}) {
    EXPECT_EQ(BWResEnhStep(PageOf(Picture(width, 10), 1, 200).get()), step);
  }
}

TEST_F(DerivedImages, TriplingKeepsTheDecisionsOfTheBlackAndWhiteImage) {
  const auto page = PageOf(Scanned(Text(), 0.35), 8);
  const Picture decided = ToPicture(*GetBWImg(page.get()));
  std::unique_ptr<CPage> large;
  ASSERT_EQ(ImgTripling(page.get(), &large), REC_OK);
  CImage shrunk;
  const SIZE size{decided.width, decided.height};
  ASSERT_TRUE(shrunk.GetImageArea(large->GetImage(II_BW), nullptr, &size, kStretchAverageKeepingBits));
  EXPECT_GT(FMeasure(shrunk, decided), 0.8);
}

TEST_F(DerivedImages, AreasAreConvertedAndEditedInPlace) {
  const Picture text = Text();
  const auto page = PageOf(Scanned(text), 8);
  const RECT area{101, 50, 500, 300};
  ASSERT_TRUE(GetBWImg(page.get())->ClearRect(&area));
  ASSERT_EQ(ImgConvertRect2BW(page.get(), &area), REC_OK);
  EXPECT_GT(LenientFMeasure(*GetBWImg(page.get()), text), 0.95);
  CImage for_lines;
  ASSERT_EQ(CreateBwForLineDet(page.get(), &for_lines), REC_OK);
  EXPECT_GT(LenientFMeasure(for_lines, text), 0.8);  // the emphasis brings out noise too

  ASSERT_EQ(ImgInvertArea(page.get(), nullptr), REC_OK);
  EXPECT_TRUE(page->GetInversion());
  EXPECT_EQ(GetBWImg(page.get())->GetPixel(0, 0), 1u);
}

TEST_F(DerivedImages, HighlightingIsClippedAndCanBeTakenOff) {
  const auto page = PageOf(Picture(20, 20, 100), 24);
  const RECT beyond{10, -5, 90, 90};
  ASSERT_EQ(ImgHighLight(0, page.get(), &beyond, 0, 50, false), REC_OK);
  EXPECT_EQ(GetPreImg(page.get())->GetPixel(19, 19), 0x32B1B1u);
  EXPECT_EQ(GetPreImg(page.get())->GetPixel(9, 19), 0x646464u);
  EXPECT_EQ(ImgHighLight(0, page.get(), &beyond, 0, 0, true), API_PARAMETER_ERR);
  ASSERT_EQ(ImgHighLight(0, page.get(), &beyond, 0, 50, true), REC_OK);
  EXPECT_NEAR(ToPicture(*GetPreImg(page.get())).At(19, 19), 100, 1);
}

TEST_F(DerivedImages, DepthConversionCalls) {
  const Picture text = Text();
  const auto page = PageOf(Scanned(text), 8);
  HPAGE converted = nullptr;
  ASSERT_EQ(kRecConvertImg2BW(0, page.get(), CNV_AUTO, 50, 0, RE_NO, &converted), REC_OK);
  EXPECT_GT(LenientFMeasure(*CPage::CheckHandle(converted)->GetImage(II_CURRENT), text), 0.95);
  kRecFreeImg(converted);

  EXPECT_EQ(kRecConvertImg(page.get(), 2, 0), IMG_BITSPERPIXEL_ERR);
  EXPECT_EQ(kRecConvertImg(page.get(), 1, CONV_PALETTE), API_PARAMETER_ERR);
  for (const auto& [depth, flags] : {std::pair(8, +CONV_PALETTE), std::pair(24, 0), std::pair(1, 0)}) {
    INTBOOL has_palette = 0;
    ASSERT_EQ(kRecConvertImg(page.get(), depth, flags), REC_OK);
    ASSERT_EQ(kRecIsImgPalette(0, page.get(), II_CURRENT, &has_palette), REC_OK);
    EXPECT_EQ(has_palette, flags);
    EXPECT_EQ(GetPreImg(page.get())->GetBitsPerPixel(), depth);
  }
  EXPECT_GT(LenientFMeasure(*GetPreImg(page.get()), text), 0.95);
}

}  // namespace
}  // namespace velmora::test
