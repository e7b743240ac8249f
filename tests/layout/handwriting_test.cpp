/*
 * Paints upright print, italic print and a handwriting font, blurs and skews them like a scan, and
 * measures how much black each region of II_BW keeps against the untouched scan_. One fixture test
 * wants the writing erased, the other wants it kept alone within a rectangle. The last test passes
 * hand-made boxes straight to GroupWrittenZones.
 */
#include "layout/handwriting/handwriting.h"

#include <gtest/gtest.h>
#include <velmora/handwriting.h>
#include <velmora/page_images.h>

#include "geometry/rect.h"
#include "layout/handwriting/written_zones.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

constexpr RECT kPrinted = {100, 100, 1500, 700}, kWritten = {100, 800, 1500, 1400};

// Counts exact zeros, with the right and bottom edges left out. The double keeps the division in
// Left from being cut to a whole number.
double Ink(const CImage& image, const RECT& rect) {
  const Picture picture = ToPicture(image);
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) count += picture.At(x, y) == 0;
  }
  return count;
}

class Handwriting : public testing::Test {
 protected:
  Handwriting() {
    PagePainter painter(1600, 1500);
    const std::string rest = painter.Paragraph({100, 100, 1500, 400}, Prose(300));
    painter.Paragraph({100, 400, 1500, 700}, rest, {.font = "LiberationSans-Italic"});
    painter.Paragraph(kWritten, Prose(100, 3),
                      {.font = "/usr/share/fonts/truetype/sjfonts/SteveHand.ttf", .points = 18});
    scan_ = ToImage(WithNoise(Blurred(Skewed(painter.Pixels(), 0.4)), 8));
    page_.Attach(II_CURRENT, scan_->Copy());
    page_.Attach(II_BW, page_.GetImage(II_CURRENT));
  }
  double Left(const CPage& page, const RECT& rect) const {
    return Ink(*page.GetImage(II_BW), rect) / Ink(*scan_, rect);
  }

  StartedLibrary library_;
  CPage page_;
  ImagePtr scan_;
};

TEST_F(Handwriting, IsErasedFromTheBitmapAlone) {
  ASSERT_EQ(kRecLocateHandwriting(0, &page_, 1, nullptr), REC_OK);
  EXPECT_LT(Left(page_, kWritten), 0.3);
  EXPECT_GT(Left(page_, kPrinted), 0.9);
  EXPECT_EQ(AsPnm(*page_.GetImage(II_CURRENT)), AsPnm(*scan_));
}

TEST_F(Handwriting, IsKeptOnlyInsideTheRectangle) {
  // The page is 1600 wide, so outside ends one pixel too far. The other rectangle starts at 400,
  // where upright print gives way to italic, so the upright lines must keep exactly all their ink.
  const RECT area = {90, 400, 1590, 1450}, outside = {0, 0, 1601, 10};
  EXPECT_EQ(kRecLocateHandwriting(0, &page_, 0, &outside), IMG_RECT_ERR);
  EXPECT_EQ(kRecCreateHandwritingPage(0, &page_, nullptr, 0, nullptr), API_PARAMETER_ERR);
  ASSERT_EQ(LocateHandwritingZones(page_, II_CURRENT, &area, kKeepOnlyHandwriting, 1), REC_OK);
  EXPECT_EQ(Left(page_, {100, 100, 1500, 400}), 1);
  EXPECT_LT(Left(page_, {100, 400, 1500, 700}), 0.1);
  EXPECT_GT(Left(page_, kWritten), 0.7);
}

TEST(WrittenZones, SplitAtGapsAndTakeInSmallPieces) {
  const ImagePtr blank = ToImage(Picture(900, 600));
  const RECT word = {10, 10, 110, 50}, line = {5, 5, 400, 55}, block = {500, 100, 700, 300}, dot = {520, 305, 540, 315};
  // Words shifted by 220 stand 120 pixels apart and stay two zones; shifted by 180 they stand 80
  // apart and the line is one zone. The dot 5 pixels under the block stretches its bottom from 300
  // to 315, while the copy 205 pixels under it is left out.
  const struct {
    WrittenLayout layout;
    std::vector<RECT> zones;
  } kCases[] = {
      {{{word, Offset(word, 220, 0)}, {line}, {}}, {word, Offset(word, 220, 0)}},
      {{{word, Offset(word, 180, 0)}, {line}, {}}, {line}},
      {{{}, {line}, {}}, {line}},
      {{{}, {dot, Offset(dot, 0, 200)}, {block}}, {Union(block, dot)}},
      {{{}, {}, {block}}, {}},
  };
  for (const auto& [layout, zones] : kCases) EXPECT_EQ(GroupWrittenZones(*blank, layout), zones);
}

}  // namespace
}  // namespace velmora::test
