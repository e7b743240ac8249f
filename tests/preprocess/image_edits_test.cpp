/*
 * Runs calls that change a page's images, namely despeckling, erosion, dilation and the copying
 * and merging of areas, on small generated pictures. Calls that must be refused for their slot,
 * method, level, depth or page handle stand beside calls that must succeed, and pixels are read
 * back to see what was changed.
 */
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <memory>

#include "image/image.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

class ImageEdits : public ::testing::Test {
 protected:
  StartedLibrary library;
};

TEST_F(ImageEdits, ForcedDespecklingChecksSlotMethodLevelAndDepth) {
  const auto gray = PageWith(RandomImage({60, 40}, 8));
  struct Case {
    IMAGEINDEX slot;
    DESPECKLE_METHOD method;
    int level;
    RECERR expected;
  };
  // Method 7 gets the depth error on this gray page but the parameter error on the 1-bit page
  // below, so the code for such a method depends on the depth. Both medians accept 8 bits, the
  // spurs method does not.
  const Case cases[] = {
      {II_ORIGINAL, DESPECKLE_AUTO, 0, API_PARAMETER_ERR},
      {II_CURRENT, static_cast<DESPECKLE_METHOD>(7), 1, IMG_BITSPERPIXEL_ERR},
      {II_CURRENT, DESPECKLE_MEDIAN3, 0, REC_OK},
      {II_CURRENT, DESPECKLE_MEDIAN, 5, REC_OK},
      {II_CURRENT, DESPECKLE_SPURS, 0, IMG_BITSPERPIXEL_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.slot << " " << c.method << " " << c.level);
    EXPECT_EQ(kRecForceDespeckleImgEx(0, gray.get(), c.slot, nullptr, c.method, c.level), c.expected);
  }
  const auto bits = PageWith(RandomImage({60, 40}, 1));
  for (const auto& [method, level] : {std::pair{static_cast<DESPECKLE_METHOD>(7), 1},
                                      {static_cast<DESPECKLE_METHOD>(9), 1},
                                      {DESPECKLE_PEPPER, 0},
                                      {DESPECKLE_PEPPER, 257},
                                      {DESPECKLE_NORMAL, 5}}) {
    SCOPED_TRACE(::testing::Message() << method << " " << level);
    EXPECT_EQ(kRecForceDespeckleImgEx(0, bits.get(), II_CURRENT, nullptr, method, level), API_PARAMETER_ERR);
  }

  // A 1-bit page without a black-and-white image lends it its current one.
  Picture specks(60, 40, 255);
  specks.At(10, 10) = 0;
  const auto page = PageWith(ToImage(specks, 1));
  // Makes sure that the image examined below was put there by the despeckling call.
  ASSERT_EQ(page->GetImage(II_BW), nullptr);
  ASSERT_EQ(kRecForceDespeckleImgEx(0, page.get(), II_BW, nullptr, DESPECKLE_PEPPER, 2), REC_OK);
  ASSERT_NE(page->GetImage(II_BW), nullptr);
  EXPECT_EQ(ToPicture(*page->GetImage(II_BW)).At(10, 10), 255);
}

TEST_F(ImageEdits, ErosionNeedsOneBit) {
  const auto colour = PageWith(RandomImage({30, 30}, 24));
  const uint64_t before = ImgPixelByteSum(colour->GetImage(II_CURRENT));
  EXPECT_EQ(kRecImgErosion(0, colour.get(), ERO_DIL_8), IMG_BITSPERPIXEL_ERR);
  EXPECT_EQ(ImgPixelByteSum(colour->GetImage(II_CURRENT)), before);

  Picture dot(30, 30, 255);
  dot.At(15, 15) = 0;
  const auto page = PageWith(ToImage(dot, 1));
  // The dot at (15, 15) grows over its eight neighbours into a 3 x 3 block, which blackens the
  // diagonal neighbour (16, 16). The erosion takes that rim off again and (16, 16) turns white.
  ASSERT_EQ(kRecImgDilatation(0, page.get(), ERO_DIL_8), REC_OK);
  EXPECT_EQ(ToPicture(*page->GetImage(II_CURRENT)).At(16, 16), 0);
  ASSERT_EQ(kRecImgErosion(0, page.get(), ERO_DIL_8), REC_OK);
  EXPECT_EQ(ToPicture(*page->GetImage(II_CURRENT)).At(16, 16), 255);
}

TEST_F(ImageEdits, CopiesAndMergesRectanglesBetweenPages) {
  const auto wide = PageWith(RandomImage({40, 40}, 32));
  const auto narrow = PageWith(RandomImage({40, 40}, 24));
  const RECT rect = {0, 0, 10, 10};
  // The destination comes before the source: 32-bit pixels may go into a 24-bit page, but not the
  // other way round.
  EXPECT_EQ(kRecCopyImgArea(0, narrow.get(), &rect, wide.get(), &rect), REC_OK);
  EXPECT_EQ(kRecCopyImgArea(0, wide.get(), &rect, narrow.get(), &rect), IMG_BITSPERPIXEL_ERR);

  // Overlapping rectangles of one page: the source is copied as it was.
  Picture ramp(40, 1);
  for (int x = 0; x < 40; ++x) ramp.At(x, 0) = static_cast<uint8_t>(x);
  const auto page = PageWith(ToImage(ramp, 8));
  const RECT from = {0, 0, 20, 1}, to = {5, 0, 25, 1};
  ASSERT_EQ(kRecCopyImgArea(0, page.get(), &to, page.get(), &from), REC_OK);
  const Picture copied = ToPicture(*page->GetImage(II_CURRENT));
  // Column 10 must hold 5. Copying in place from left to right would find column 5 already
  // overwritten with 0 and pass that on.
  for (int x = 5; x < 25; ++x) EXPECT_EQ(copied.At(x, 0), x - 5) << x;

  int bogus = 0;
  // The handle points to an int that is no page. After the refusal column 10 still holds the 5
  // left by the copy.
  EXPECT_EQ(kRecMergeImgArea(0, page.get(), &to, reinterpret_cast<HPAGE>(&bogus), &from, 0xFFFFFF), PAGE_HANDLE_ERR);
  EXPECT_EQ(ToPicture(*page->GetImage(II_CURRENT)).At(10, 0), 5);
}

}  // namespace
}  // namespace velmora::test
