/*
 * Checks the images a page derives from its original: black-and-white, thumbnail, enlarged,
 * inverted, highlighted and depth-converted ones. Each test draws a picture, attaches it to a page
 * as the original, sets the global settings it needs and then asks for a derived image. Text
 * results are scored against the clean drawing with an F-measure, and screened scans by the share
 * of black pixels under masks drawn on the same grid. Settings have to be assigned before the
 * image is asked for, since a page keeps the black-and-white image it has made and later calls
 * work on that one.
 */
#include "preprocess/derived_images.h"

#include <gmock/gmock.h>

#include <velmora/image_conversion.h>
#include <velmora/page_images.h>
#include <cmath>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "image/image_rows.h"
#include "imaging/despeckle/despeckle_settings.h"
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

// GoogleTest builds a new fixture for each test, so the library is started before the test body
// runs. The member is private because the tests need its lifetime and not its value.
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
  // The 150 dpi drawing is doubled on the way to black and white: the result is 900 by 600 pixels,
  // and the page records the factor 2 for carrying coordinates between the two scales.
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
    // The second round calls the inversion again on a page already handled. Were it to invert
    // back, the text would score low against the drawing and the flag would no longer read as
    // applied.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(ImageAutoInvertRect(page.get(), nullptr, false));
      EXPECT_GT(LenientFMeasure(*GetBWImg(page.get()), text), 0.95) << depth;
      EXPECT_EQ(page->GetPreprocFlags(Preproc::kAutoInversionMask), Preproc::kAutoInversionApplied);
    }
    // The image from GetPreImg still has a black corner after both rounds; the positive text is
    // looked for in the image from GetBWImg.
    EXPECT_EQ(ToPicture(*GetPreImg(page.get())).At(0, 0), 0);
  }
}

TEST_F(DerivedImages, SlotsAnswerAsTheyAreFilled) {
  sts_imgDespeckleMode = false;
  sts_ImgThumbnailColor = 0x0000FF;
  const auto page = PageOf(Picture(2000, 1000), 1);
  CImage* image = nullptr;
  // The page is already 1-bit, so both slots answer with the current image itself, the same
  // pointer and not a copy.
  for (const IMAGEINDEX ii : {II_BW, II_OUTPUT}) {
    EXPECT_EQ(ImgGetImg(page.get(), ii, &image), REC_OK);
    EXPECT_EQ(image, page->GetImage(II_CURRENT));
  }
  EXPECT_EQ(ImgGetImg(page.get(), II_OCR, &image), IMG_NOIMAGE_ERR);
  EXPECT_EQ(ImgGetImg(page.get(), II_EXTRA, &image), API_PARAMETER_ERR);
  EXPECT_EQ(ImgDetachOriginal(nullptr), PAGE_NOPAGE_ERR);

  // The 2000 by 1000 page shrinks by 20 to 100 by 50 and is centred in the 100 by 100 thumbnail.
  // That leaves 25 rows above and below in the set colour: rows 0 to 24 and 75 to 99 are filled,
  // rows 25 to 74 show the white page.
  ASSERT_EQ(ImgGetImg(page.get(), II_THUMBNAIL, &image), REC_OK);
  EXPECT_EQ(image->GetSize(), (SIZE{100, 100}));
  for (const int y : {24, 75}) EXPECT_EQ(image->GetPixel(50, y), 0x0000FFu);
  for (const int y : {25, 74}) EXPECT_EQ(image->GetPixel(50, y), 0xFFFFFFu);
}

TEST_F(DerivedImages, BitonalEnhancementStaysWithinTheSizeLimits) {
  sts_ImgResolutionEnhancementEnabledForBW = true;
  // Only the width varies. Doubling 2000 gives 4000, which is allowed; 5000 would become 10000 and
  // falls back to one and a half times, 7500; 6000 would reach 9000 even then and is left alone.
  for (const auto& [width, step] : {std::pair(2000, Enlargement::kDouble), std::pair(5000, Enlargement::kOneAndHalf),
                                    std::pair(6000, Enlargement::kNone)}) {
    EXPECT_EQ(BWResEnhStep(PageOf(Picture(width, 10), 1, 200).get()), step);
  }
}

TEST_F(DerivedImages, TriplingKeepsTheDecisionsOfTheBlackAndWhiteImage) {
  const auto page = PageOf(Scanned(Text(), 0.35), 8);
  // Copied into a Picture before the tripling, so the comparison holds the decisions made at the
  // original size. The tripled image is then averaged down to that same size to be scored pixel by
  // pixel.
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
  // The left edge, 101, is 12 bytes and 5 bits into a 1-bit row, so clearing and converting must
  // both respect the neighbouring pixels within a byte.
  const RECT area{101, 50, 500, 300};
  ASSERT_TRUE(GetBWImg(page.get())->ClearRect(&area));
  // Refills the area just cleared from the gray image. The score covers the whole image, so an
  // area left blank or text damaged around it would lower it.
  ASSERT_EQ(ImgConvertRect2BW(page.get(), &area), REC_OK);
  EXPECT_GT(LenientFMeasure(*GetBWImg(page.get()), text), 0.95);
  CImage for_lines;
  ASSERT_EQ(CreateBwForLineDet(page.get(), &for_lines), REC_OK);
  EXPECT_GT(LenientFMeasure(for_lines, text), 0.8);  // the emphasis brings out noise too

  // A null area stands for the whole page. The page's inversion state changes along with the
  // pixels, and the paper in the corner now reads 1, which is black at this depth.
  ASSERT_EQ(ImgInvertArea(page.get(), nullptr), REC_OK);
  EXPECT_TRUE(page->GetInversion());
  EXPECT_EQ(GetBWImg(page.get())->GetPixel(0, 0), 1u);
}

TEST_F(DerivedImages, HighlightingIsClippedAndCanBeTakenOff) {
  const auto page = PageOf(Picture(20, 20, 100), 24);
  // Only columns 10 to 19 of the 20 by 20 page lie inside, so column 9 must keep its gray of 0x64.
  const RECT beyond{10, -5, 90, 90};
  ASSERT_EQ(ImgHighLight(0, page.get(), &beyond, 0, 50, false), REC_OK);
  // At 50 percent the gray of 100 is mixed half and half with 0 in one channel, giving 50 (0x32),
  // and with 255 in the other two, giving 177 (0xB1) after the fraction of 177.5 is dropped.
  EXPECT_EQ(GetPreImg(page.get())->GetPixel(19, 19), 0x32B1B1u);
  EXPECT_EQ(GetPreImg(page.get())->GetPixel(9, 19), 0x646464u);
  EXPECT_EQ(ImgHighLight(0, page.get(), &beyond, 0, 0, true), API_PARAMETER_ERR);
  ASSERT_EQ(ImgHighLight(0, page.get(), &beyond, 0, 50, true), REC_OK);
  // Taking the mix off yields 2 * 50 = 100 but 2 * 177 - 255 = 99, hence the tolerance of one.
  EXPECT_NEAR(ToPicture(*GetPreImg(page.get())).At(19, 19), 100, 1);
}

TEST_F(DerivedImages, DepthConversionCalls) {
  const Picture text = Text();
  const auto page = PageOf(Scanned(text), 8);
  HPAGE converted = nullptr;
  // The result is a page of its own, which the caller frees; the source stays gray for the calls
  // below.
  ASSERT_EQ(kRecConvertImg2BW(0, page.get(), CNV_AUTO, 50, 0, RE_NO, &converted), REC_OK);
  EXPECT_GT(LenientFMeasure(*CPage::CheckHandle(converted)->GetImage(II_CURRENT), text), 0.95);
  kRecFreeImg(converted);

  EXPECT_EQ(kRecConvertImg(page.get(), 2, 0), IMG_BITSPERPIXEL_ERR);
  EXPECT_EQ(kRecConvertImg(page.get(), 1, CONV_PALETTE), API_PARAMETER_ERR);
  // The conversions work in place and follow one another, each starting from the last result. The
  // unary plus turns the enumerator into an int, without which the pairs would differ in type and
  // the list would not compile.
  for (const auto& [depth, flags] : {std::pair(8, +CONV_PALETTE), std::pair(24, 0), std::pair(1, 0)}) {
    INTBOOL has_palette = 0;
    ASSERT_EQ(kRecConvertImg(page.get(), depth, flags), REC_OK);
    ASSERT_EQ(kRecIsImgPalette(0, page.get(), II_CURRENT, &has_palette), REC_OK);
    EXPECT_EQ(has_palette, flags);
    EXPECT_EQ(GetPreImg(page.get())->GetBitsPerPixel(), depth);
  }
  EXPECT_GT(LenientFMeasure(*GetPreImg(page.get()), text), 0.95);
}

// A gray scan of a heading printed white on a dark dot screen at 45 degrees, above text on a light screen, with the
// screens alone and the heading's letters alone beside it.
struct ScreenedScan {
  // All but `page` are masks in which a value below 128 marks a member. The two screen masks are
  // full rectangles that include the print on them, so the print has to be excluded when the
  // screen alone is measured.
  Picture page, dark, letters, light, text;
};
// Prints the area through a clustered-dot screen at 45 degrees.
void Screen(Picture& page, const RECT& area, double tone, double lines_per_inch, int dpi) {
  // Along the diagonals the waves repeat every dpi / lines_per_inch pixels, which is a factor of
  // the square root of two longer when counted in x + y. At 300 dpi and 85 lines the dot rows are
  // 3.5 pixels apart and the period is 5.0.
  const double period = dpi / lines_per_inch * std::sqrt(2.0);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      // Runs from 0 to 1 with its peaks at the dot centres. A tone of 0.2 blackens only values
      // above 0.8, small separate dots; 0.65 blackens those above 0.35, so the dots merge and
      // leave white holes.
      const double spot = (std::cos(2 * M_PI * (x + y) / period) + std::cos(2 * M_PI * (x - y) / period)) / 4 + 0.5;
      if (spot > 1 - tone) page.At(x, y) = 0;
    }
  }
}

ScreenedScan ScreenedGrayScan(int dpi, bool screened) {
  constexpr double kDarkTone = 0.65, kLightTone = 0.2;
  const double lines_per_inch = dpi >= 300 ? 85 : 65;
  const char* regular = "/usr/share/fonts/truetype/adf/TribunADFStd-Regular.otf";
  const char* bold = "/usr/share/fonts/truetype/adf/TribunADFStd-Bold.otf";
  const int width = 4 * dpi, height = 2 * dpi;
  // At 300 dpi the band covers rows 60 to 180 and the box rows 240 to 540, with bare paper between
  // them.
  const RECT band{dpi / 4, dpi / 5, width - dpi / 4, dpi / 5 + dpi * 2 / 5};
  const RECT box{dpi / 4, band.bottom + dpi / 5, width - dpi / 4, height - dpi / 5};
  PagePainter page(width, height, dpi), dark(width, height, dpi), letters(width, height, dpi),
      light(width, height, dpi), text(width, height, dpi);
  if (screened) {
    Screen(page.Pixels(), band, kDarkTone, lines_per_inch, dpi);
    Screen(page.Pixels(), box, kLightTone, lines_per_inch, dpi);
    dark.Fill(band);
    light.Fill(box);
  }
  TextStyle heading{.font = bold, .points = 16, .gray = 255};
  const std::string title = "Granary lanterns over the estuary";
  // Drawn after the screen so that the white letters cover its dots. The mask repeats the line in
  // black at the same place, as white would leave nothing to count.
  if (screened) page.Line(band.left + dpi / 10, band.bottom - dpi / 8, title, heading);
  heading.gray = 0;
  letters.Line(band.left + dpi / 10, band.bottom - dpi / 8, title, heading);
  const TextStyle body{.font = regular, .points = 10.5};
  page.Paragraph(Inflate(box, -dpi / 20, -dpi / 20), Prose(60, 3), body);
  text.Paragraph(Inflate(box, -dpi / 20, -dpi / 20), Prose(60, 3), body);
  return {WithNoise(Blurred(page.Pixels()), 6), dark.Pixels(), letters.Pixels(), light.Pixels(), text.Pixels()};
}

// The share of the pixels black in `among` and not in `except` that are black in the image, on the drawing's scale.
double BlackShare(const CImage& image, const Picture& among, const Picture* except = nullptr) {
  // The black-and-white image may have been enlarged, so each drawing pixel is looked up at its
  // scaled place. The width gives the factor for both axes. At least one pixel must qualify, as
  // the count is the divisor.
  const double scale = static_cast<double>(image.Width()) / among.width;
  int all = 0, black = 0;
  for (int y = 0; y < among.height; ++y) {
    for (int x = 0; x < among.width; ++x) {
      if (among.At(x, y) >= 128 || (except && except->At(x, y) < 128)) continue;
      ++all;
      black += IsBlackPixel(image, static_cast<int>(x * scale), static_cast<int>(y * scale));
    }
  }
  return static_cast<double>(black) / all;
}

// The thresholds of cells follow the dots of a gray scan's screens; one threshold and despeckling give a dark screen
// that stays black around white print, and the print on a light screen without its dots. A scan without screens, or
// one below the resolution at which small print looks like a screen, keeps the binarization of its method.
TEST_F(DerivedImages, AGrayScanWithScreensKeepsItsWhitePrintAndLosesItsDots) {
  for (const int dpi : {200, 300}) {
    const ScreenedScan drawn = ScreenedGrayScan(dpi, true);
    const auto page = PageOf(drawn.page, 8, dpi);
    const CImage* bw = GetBWImg(page.get());
    ASSERT_TRUE(bw) << dpi;
    EXPECT_GT(BlackShare(*bw, drawn.dark, &drawn.letters), 0.9) << dpi;
    EXPECT_LT(BlackShare(*bw, drawn.letters), 0.05) << dpi;
    EXPECT_LT(BlackShare(*bw, drawn.light, &drawn.text), 0.05) << dpi;
    EXPECT_GT(BlackShare(*bw, drawn.text), 0.8) << dpi;
  }
  const struct {
    Picture scan;
    int dpi;
  } kKept[] = {{ScreenedGrayScan(300, false).page, 300}, {ScreenedGrayScan(150, true).page, 150}};
  std::vector<std::string> made;
  // Made under the default setting, before the halftone handling is switched off below. Equal
  // images then show that the handling left these two scans alone. Each pass needs fresh pages,
  // because a page hands back the image it already has, while the scans are stored so that the
  // noise is identical.
  for (const auto& [scan, dpi] : kKept) made.push_back(AsPnm(*GetBWImg(PageOf(scan, 8, dpi).get())));
  sts_ImgDespeckleHalftone = 0;
  for (size_t i = 0; i < made.size(); ++i) {
    // Compared inside EXPECT_TRUE so that a failure prints the resolution and not two whole
    // images.
    EXPECT_TRUE(made[i] == AsPnm(*GetBWImg(PageOf(kKept[i].scan, 8, kKept[i].dpi).get()))) << kKept[i].dpi;
  }
}

// One threshold for a page with a dark screen lies far below the gray of a light caption printed under it, which came
// out blank; away from the screens, the page keeps the thresholds of its cells, also at a resolution at which its
// method enlarges it.
TEST_F(DerivedImages, ALightCaptionUnderADarkScreenKeepsItsLetters) {
  for (const int dpi : {200, 300}) {
    const int width = 4 * dpi, height = 2 * dpi;
    const RECT plate{dpi / 4, dpi / 5, width - dpi / 4, dpi};
    PagePainter page(width, height, dpi), dark(width, height, dpi), caption(width, height, dpi);
    Screen(page.Pixels(), plate, 0.6, dpi >= 300 ? 85 : 65, dpi);
    dark.Fill(plate);
    const TextStyle light{.font = "/usr/share/fonts/truetype/crosextra/Caladea-Italic.ttf", .points = 9, .gray = 165};
    const std::string words = "The harbour and the old lighthouse, from the pier.";
    const int baseline = plate.bottom + dpi / 6;
    page.Line(dpi, baseline, words, light);
    // Leaves out the gray of 165 and draws in the default ink: BlackShare takes only pixels below
    // 128 as members, so a mask in the caption's own gray would be empty.
    caption.Line(dpi, baseline, words, {.font = light.font, .points = light.points});
    const TextStyle body{.font = "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf", .points = 10.5};
    page.Paragraph({dpi / 4, baseline + dpi / 10, width - dpi / 4, height - dpi / 10}, Prose(50, 5), body);
    const auto scan = PageOf(WithNoise(Blurred(page.Pixels()), 4), 8, dpi);
    const CImage* bw = GetBWImg(scan.get());
    ASSERT_TRUE(bw) << dpi;
    EXPECT_GT(BlackShare(*bw, caption.Pixels()), 0.6) << dpi;
    EXPECT_GT(BlackShare(*bw, dark.Pixels()), 0.9) << dpi;
  }
}

}  // namespace
}  // namespace velmora::test
