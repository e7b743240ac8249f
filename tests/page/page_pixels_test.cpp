/*
 * Turns and scales images held by a page and checks that the page's records keep up with the
 * pixels: a point mapped from the original must find the same colour in the current image, and the
 * recorded rotation must be the turn that was made.
 */
#include "page/images/page_pixels.h"

#include <gtest/gtest.h>

#include "geometry/rect.h"
#include "page/images/page_image_settings.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// The page gets a copy, so the caller's image keeps its pixels for the comparison.
std::unique_ptr<CPage> PageOf(const CImage& image) {
  std::unique_ptr<CPage> page(new CPage);
  EXPECT_TRUE(page->Attach(II_ORIGINAL, image.Copy()));
  return page;
}

TEST(PagePixels, TheTransformFollowsTheTurnedPixels) {
  // Declared first, so it is destroyed last, after the images and pages made while the library was
  // running.
  const StartedLibrary library;
  const ImagePtr original = RandomImage({40, 30}, 24);
  for (const IMG_ROTATE turn : {ROT_RIGHT, ROT_DOWN, ROT_LEFT, ROT_FLIPPED, ROT_RIGHT_FLIPPED, ROT_DOWN_FLIPPED}) {
    const auto page = PageOf(*original);
    ASSERT_TRUE(ImageRotate(page.get(), II_CURRENT, turn));
    double x = 7;
    double y = 3;
    page->TransOr2Pre(nullptr, false, x, y);
    EXPECT_EQ(page->GetImage(II_CURRENT)->GetPixel(int(x), int(y)), original->GetPixel(7, 3)) << turn;
    IMG_ROTATE recorded = ROT_AUTO;
    EXPECT_EQ(ImgAskRotation(page.get(), &recorded), REC_OK);
    EXPECT_EQ(recorded, turn);
  }
}

TEST(PagePixels, ATransformedAreaBecomesANewPage) {
  const StartedLibrary library;
  const auto page = PageOf(*RandomImage({40, 30}, 24));
  const SIZE size = {20, 10};
  std::unique_ptr<CPage> result;
  ASSERT_EQ(ImgTransformFromPage(page.get(), II_CURRENT, nullptr, &size, 8, &result), REC_OK);
  EXPECT_EQ(result->GetImage(II_CURRENT)->GetSize(), size);
  EXPECT_EQ(ImgTransformFromPage(page.get(), II_EXTRA, nullptr, &size, 8, &result), IMG_NOIMAGE_ERR);
  EXPECT_EQ(ImgTransformFromPage(nullptr, II_CURRENT, nullptr, &size, 8, &result), PAGE_HANDLE_ERR);
  EXPECT_EQ(ImgTransformPaletteFromPage(page.get(), II_CURRENT, nullptr, nullptr, &result, {.exact_only = true}),
            API_PARAMETER_ERR);
}

}  // namespace
}  // namespace velmora::test
