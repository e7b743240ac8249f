#include <gtest/gtest.h>

#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/auto_invert.h"
#include "tests/support/bit_grid.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

// Page numbers as a 300 dpi scan gave them, each in the zone that the decomposition drew tight around its ink: "77"
// with the bars of both sevens parted from their stems, and "47" whose four lost its slanting stroke.
// clang-format off
const BitGrid kSeventySeven = {
    "........................................",
    "..##############......##############....",
    "..###############....################...",
    "..##############.....################...",
    ".##############......##############.....",
    ".###.........#.......##.........###.....",
    ".##...................#.................",
    "##......................................",
    "##......................................",
    ".#.........#............................",
    "...........#............................",
    "..........##...................#........",
    "..........#..................###........",
    "........###..................##.........",
    "........###.................###.........",
    "........###.................###.........",
    ".......####................###..........",
    ".......###.................###..........",
    ".......###................####..........",
    "......####................####..........",
    "......####................####..........",
    ".....#####................####..........",
    ".....#####...............#####..........",
    ".....#####...............#####..........",
    ".....#####...............#####..........",
    ".....#####...............#####..........",
    ".....#####...............####...........",
    ".....####................####...........",
};
const BitGrid kFortySeven = {
    "..............#..........##..........###",
    ".............###.........###############",
    "............####........################",
    "............####........################",
    "...........#####........####....######..",
    "..........######........#..........##...",
    "..........######........#...............",
    "..........######..................#.....",
    "...........#####..................#.....",
    "............####..................#.....",
    "............####.................#......",
    "............####................##......",
    "............####...............###......",
    "......#.....####...............###......",
    "............####...............##.......",
    "............####..............###.......",
    "............####..............###.......",
    "...###....######.............###........",
    "..#################..........###........",
    "..#################..........###........",
    "...........#####............####........",
    "............####............####........",
    "............####............####........",
    "............####............#####.......",
    "............####............#####.......",
    "...........#####............#####.......",
    ".........##########..........##.........",
    "..........########......................",
};
// clang-format on

constexpr POINT kZoneCorner = {60, 40};

class ZoneInversion : public testing::Test {
 protected:
  // The OCR image once the zone over `rect` has been tested for inverse print.
  Picture Tested(const Picture& drawn, const RECT& rect) {
    CPage page;
    EXPECT_TRUE(page.Attach(II_OCR, ToImage(drawn)));
    CZone zone;
    zone.rect = rect;
    zone.type = ZT_FLOW;
    EXPECT_TRUE(page.InsertOCRZone(0, zone));
    EXPECT_EQ(ImageAutoInvertZone(&page, 0), REC_OK);
    return ToPicture(*page.GetImage(II_OCR));
  }

  StartedLibrary library_{INIT_IMAGES};
};

TEST_F(ZoneInversion, APageNumberPrintedBlackStaysAsItIs) {
  for (const BitGrid* digits : {&kSeventySeven, &kFortySeven}) {
    Picture drawn(200, 120);
    digits->ForEachPixel([&](int x, int y) {
      if (digits->At(x, y)) drawn.At(kZoneCorner.x + x, kZoneCorner.y + y) = 0;
    });
    const RECT zone = Offset(digits->Bounds(), kZoneCorner.x, kZoneCorner.y);
    EXPECT_EQ(Tested(drawn, zone).pixels, ToPicture(*ToImage(drawn)).pixels) << digits->Text();
  }
}

TEST_F(ZoneInversion, WhitePrintOnABlackBandIsTurnedBlackOnWhite) {
  PagePainter painter(300, 140);
  const RECT band = {40, 30, 240, 110};
  painter.Fill(band);
  const RECT ink = painter.Line(70, 85, "47", {.points = 14, .gray = 255});
  const Picture tested = Tested(painter.Pixels(), band);
  EXPECT_EQ(tested.At(band.left + 2, band.top + 2), 255);
  int black_in_letters = 0;
  for (int y = ink.top; y < ink.bottom; ++y) {
    for (int x = ink.left; x < ink.right; ++x)
      black_in_letters += painter.Pixels().At(x, y) > 128 && tested.At(x, y) == 0;
  }
  EXPECT_GT(black_in_letters, 100);
}

}  // namespace
}  // namespace velmora::test
