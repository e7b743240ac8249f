#include <gtest/gtest.h>

#include "geometry/rect.h"
#include "imaging/filters/zone_noise.h"
#include "imaging/text_lines/text_segmentation.h"
#include "tests/support/images.h"

namespace velmora::test {
namespace {

TEST(TextSegmentation, GivesAZoneForEachLineOfACard) {
  PagePainter card(1400, 800);
  const RECT lines[] = {card.Line(100, 250, "HELM", {.points = 52}), card.Line(100, 450, "Jonquil Avery, \"printer\""),
                        card.Line(900, 530, "Harbour Lane 17"), card.Line(100, 620, "Open daily; élan included.")};
  const ImagePtr image = ToImage(card.Pixels());
  for (const auto segment : {TextSegmentation, TextSegmentationHW}) {
    std::vector<ZONE> zones;
    ASSERT_TRUE(segment(*image, nullptr, zones, true));
    ASSERT_EQ(zones.size(), std::size(lines));
    for (size_t i = 0; i < zones.size(); ++i) {
      EXPECT_TRUE(Contains(Inflate(lines[i], 1, 1), zones[i].rect) &&
                  Contains(zones[i].rect, Inflate(lines[i], -9, -3)))
          << i;
      EXPECT_EQ(zones[i].type, i == 0 ? ZT_TABLE : ZT_FLOW);
      EXPECT_TRUE(zones[i].userdata == 0 && !zones[i].chkfn && zones[i].chk_sect[0] == 0);
    }
  }
}

TEST(TextSegmentation, StopsAt128LinesAndRefusesDeepImages) {
  // Each square is a line of its own, which the finishing passes drop as too small for a word.
  struct Case {
    int squares;
    size_t zones;
  };
  std::vector<ZONE> zones;
  for (const Case& c : {Case{127, 0}, Case{128, 128}, Case{200, 128}}) {
    PagePainter squares(2000, 2000);
    for (int i = 0; i < c.squares; ++i) squares.Fill(RectOfSize({20, 20}, {50 + i % 10 * 150, 50 + i / 10 * 90}));
    ASSERT_TRUE(TextSegmentation(*ToImage(squares.Pixels()), nullptr, zones, false));
    EXPECT_EQ(zones.size(), c.zones) << c.squares;
  }
  PagePainter page(200, 200);
  EXPECT_FALSE(TextSegmentation(*ToImage(page.Pixels(), 8), nullptr, zones, false));
  EXPECT_EQ(GetImgErrorCode(), IMG_BITSPERPIXEL_ERR);
  EXPECT_TRUE(zones.empty());
  for (unsigned seed = 0; seed < 20; ++seed) {
    const ImagePtr noise = ToImage(WithNoise(Picture(200, 150, 145), 60, seed), 1, 100);
    EXPECT_TRUE(TextSegmentation(*noise, nullptr, zones, false) && TextSegmentationHW(*noise, nullptr, zones, true));
  }
}

// A lone object is a line of print only when it is shaped like a word whose letters ran together; in handwriting any
// object may be a word.
TEST(TextSegmentation, KeepsALoneObjectOfPrintOnlyWhenItIsShapedLikeAWord) {
  struct Case {
    SIZE size;
    bool print;
  };
  for (const auto [size, print] : {Case{{100, 40}, true}, Case{{75, 25}, true}, Case{{40, 40}, false},
                                   Case{{74, 30}, false}, Case{{100, 80}, false}, Case{{42, 14}, false}}) {
    PagePainter card(600, 400);
    card.Fill(RectOfSize(size, {200, 150}));
    const ImagePtr image = ToImage(card.Pixels());
    std::vector<ZONE> zones;
    ASSERT_TRUE(TextSegmentation(*image, nullptr, zones, false));
    EXPECT_EQ(zones.size(), print ? 1u : 0u) << size.cx << "x" << size.cy;
    ASSERT_TRUE(TextSegmentationHW(*image, nullptr, zones, false));
    EXPECT_EQ(zones.size(), 1u) << size.cx << "x" << size.cy;
  }
}

// A line of the left column that runs on past the start of the right column is cut there when the gap is wider than
// three quarters of the line's height (24 pixels here), and is left whole when it is narrower.
TEST(TextSegmentation, SplitsALineThatRunsIntoTheNextColumn) {
  for (const int gap : {20, 45}) {
    PagePainter card(1800, 600);
    const RECT left = card.Line(100, 200, "Harbour lane");
    const RECT right = card.Line(left.right + gap, 200, "seventeen");
    const RECT below = card.Line(right.left, 200 + 2 * Height(left), "Open daily");
    std::vector<ZONE> zones;
    ASSERT_TRUE(TextSegmentation(*ToImage(card.Pixels()), nullptr, zones, false));
    std::vector<RECT> found;
    for (const ZONE& zone : zones) found.push_back(zone.rect);
    std::ranges::sort(found, {}, [](const RECT& rect) { return std::pair(rect.top, rect.left); });
    const bool split = right.left - left.right > 3 * Height(left) / 4;
    EXPECT_EQ(split, gap == 45);
    const std::vector<RECT> expected =
        split ? std::vector{left, RECT{right.left, left.top, right.right, left.bottom}, below}
              : std::vector{Union(left, right), below};
    EXPECT_EQ(found, expected) << gap;
  }
}

TEST(ZoneNoise, IsFilteredOnlyWhenItIsSpreadOverTheZone) {
  for (const int speckled_width : {90, 200}) {
    PagePainter page(200, 200);
    for (int y = 0; y < 200; y += 8) {
      for (int x = 0; x < speckled_width; x += 8) page.Pixels().At(x, y) = 0;
    }
    page.Fill({50, 50, 70, 70});
    const ImagePtr image = ToImage(page.Pixels());
    ASSERT_EQ(ImgFiltRect(image.get(), nullptr), REC_OK);
    const Picture result = ToPicture(*image);
    EXPECT_EQ(result.At(8, 8), speckled_width == 200 ? 255 : 0);
    EXPECT_EQ(result.At(51, 51), 0);
    EXPECT_EQ(result.At(8, 0), 0);
  }
}

}  // namespace
}  // namespace velmora::test
