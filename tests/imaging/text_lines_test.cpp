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
