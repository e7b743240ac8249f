/*
 * Draws text inside a black frame, runs automatic cropping or border removal on it, and measures
 * the result against the text bounds. FramedPage makes the drawing and hands it out as a CPage;
 * InkBounds measures both the drawing and the cropped result. Pages go in as II_ORIGINAL and
 * results are read from II_CURRENT. The parameterised tests set a decomposition method first and
 * put DCM_AUTO back at their end.
 */
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <memory>

#include "image/image.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

constexpr int kWidth = 1400, kHeight = 1800;
constexpr int kFrame = 45;  // the scanner's black border

// Pixels below 128 count as ink. Right and bottom are exclusive, so a single dark pixel at (5, 7)
// gives {5, 7, 6, 8}; a picture without ink keeps the inverted start {width, height, 0, 0}.
RECT InkBounds(const Picture& picture) {
  RECT ink = {picture.width, picture.height, 0, 0};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y) >= 128) continue;
      ink = {std::min<int>(ink.left, x), std::min<int>(ink.top, y), std::max<int>(ink.right, x + 1),
             std::max<int>(ink.bottom, y + 1)};
    }
  }
  return ink;
}

// A page of text inside the black frame that a scanner leaves around a smaller sheet; `padding` white pixels lie
// between the frame and the edge of the image.
struct FramedPage {
  explicit FramedPage(int padding = 0) {
    painter.Paragraph({260, 320, 1100, 1400}, Prose(250));
    // Must come before the frame is painted, or the bounds would take in the frame too.
    text = InkBounds(painter.Pixels());
    Picture& pixels = painter.Pixels();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int edge = std::min({x, y, kWidth - 1 - x, kHeight - 1 - y});
        // The last term makes the frame 45 to 55 pixels thick, so its inner edge is ragged: x = 1,
        // y = 1 adds 10.
        if (edge >= padding && edge < padding + kFrame + (x * 7 + y * 3) % 11) pixels.At(x, y) = 0;
      }
    }
  }
  std::unique_ptr<CPage> Page(int depth) const {
    auto page = std::make_unique<CPage>();
    page->Attach(II_ORIGINAL, ToImage(painter.Pixels(), depth));
    return page;
  }

  PagePainter painter{kWidth, kHeight};
  RECT text;
};

class ContentCrop : public ::testing::TestWithParam<int> {
 protected:
  StartedLibrary library;
};
INSTANTIATE_TEST_SUITE_P(DecompMethods, ContentCrop, ::testing::Values(DCM_AUTO, DCM_LEGACY));

TEST_P(ContentCrop, LandsOnTheContentWithoutTheScannerBorder) {
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.Decomp.Method", GetParam()), REC_OK);
  // With 0 the black reaches the edge of the image; with 2 a white ring separates them.
  for (const int padding : {0, 2}) {
    SCOPED_TRACE(padding);
    const FramedPage framed(padding);
    const auto page = framed.Page(8);
    ASSERT_EQ(kRecAutoCropImg(0, page.get(), 0, 0, 0), REC_OK);
    const CImage& cropped = *page->GetImage(II_CURRENT);
    EXPECT_NEAR(cropped.Width(), framed.text.right - framed.text.left, 20);
    EXPECT_NEAR(cropped.Height(), framed.text.bottom - framed.text.top, 20);
    const RECT ink = InkBounds(ToPicture(cropped));
    // The right size could still be cut from the wrong place, so ink must also come within 10
    // pixels of all four sides.
    EXPECT_LE(ink.left, 10);
    EXPECT_LE(ink.top, 10);
    EXPECT_GE(ink.right, cropped.Width() - 10);
    EXPECT_GE(ink.bottom, cropped.Height() - 10);
    EXPECT_EQ(page->OCRZoneCount(), 0);
  }
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.Decomp.Method", DCM_AUTO), REC_OK);
}

TEST_P(ContentCrop, WhitensTheBorderAndLeavesTheText) {
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.Decomp.Method", GetParam()), REC_OK);
  const FramedPage framed;
  const auto page = framed.Page(8);
  WritePnm(*page->GetImage(II_CURRENT), "/tmp/borders_before.pgm");
  ASSERT_EQ(kRecRemoveBorders(0, page.get(), 150), REC_OK);
  const Picture after = ToPicture(*page->GetImage(II_CURRENT));
  WritePnm(*page->GetImage(II_CURRENT), "/tmp/borders_after.pgm");
  int64_t changed = 0, dark = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool in_text =
          x >= framed.text.left && x < framed.text.right && y >= framed.text.top && y < framed.text.bottom;
      if (in_text) {
        // The frame lies outside the text box, so the framed drawing still holds the untouched
        // text here.
        changed += after.At(x, y) != framed.painter.Pixels().At(x, y);
      } else {
        dark += after.At(x, y) < 128;
      }
    }
  }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(dark, 0);
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.Decomp.Method", DCM_AUTO), REC_OK);
}

TEST_F(ContentCrop, RefusesBadArgumentsAndLeavesAnEmptyPage) {
  Picture blank(600, 400, 255);
  auto page = std::make_unique<CPage>();
  page->Attach(II_ORIGINAL, ToImage(blank, 1));
  EXPECT_EQ(kRecAutoCropImg(0, page.get(), -1, 0, 0), API_PARAMETER_ERR);
  EXPECT_EQ(kRecRemoveBorders(0, page.get(), 0), API_PARAMETER_ERR);
  // Valid arguments on a blank page give a warning, and the width checked next shows that the
  // image was not cropped.
  EXPECT_EQ(kRecAutoCropImg(0, page.get(), 10, 10, REC_CROP_PAINTMARGINS), ZONE_NOTFOUND_WARN);
  EXPECT_EQ(page->GetImage(II_CURRENT)->Width(), 600);
}

TEST_F(ContentCrop, PaintsTheMarginsItKeeps) {
  const FramedPage framed;
  const auto page = framed.Page(8);
  ASSERT_EQ(kRecAutoCropImg(0, page.get(), 120, 150, REC_CROP_PAINTMARGINS), REC_OK);
  const Picture cropped = ToPicture(*page->GetImage(II_CURRENT));
  // The margin of 120 is kept on both the left and the right, hence 240.
  EXPECT_NEAR(cropped.width, framed.text.right - framed.text.left + 240, 20);
  const RECT ink = InkBounds(cropped);
  EXPECT_NEAR(ink.left, 120, 10);
  EXPECT_NEAR(ink.top, 150, 10);
}

}  // namespace
}  // namespace velmora::test
