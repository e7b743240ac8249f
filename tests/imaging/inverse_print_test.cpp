#include <gtest/gtest.h>

#include "geometry/rect.h"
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

// A band of white print scanned aslant, in a zone as wide and high as the band: the paper that the zone takes in above
// the band at one end and below it at the other is paper still once the zone is turned, and the letters are black.
TEST_F(ZoneInversion, ThePaperBesideABandAslantStaysWhite) {
  constexpr int kWidth = 1600, kBandHeight = 80, kRise = 12;
  PagePainter painter(kWidth + 80, kBandHeight + kRise + 80);
  const auto band_top = [](int x) { return 40 + kRise - kRise * x / kWidth; };
  for (int x = 0; x < kWidth; ++x) painter.Fill({40 + x, band_top(x), 41 + x, band_top(x) + kBandHeight});
  const RECT ink = painter.Line(80, 40 + kRise + 52, "Monthly Members Meeting", {.points = 12, .gray = 255});
  const RECT zone = {40, 40, 40 + kWidth, 40 + kRise + kBandHeight};
  const Picture tested = Tested(painter.Pixels(), zone);
  int black_paper = 0, black_letters = 0;
  for (int y = zone.top; y < zone.bottom; ++y) {
    for (int x = zone.left; x < zone.right; ++x) {
      const bool black = tested.At(x, y) == 0, paper = y < band_top(x - 40) || y >= band_top(x - 40) + kBandHeight;
      black_paper += paper && black;
      black_letters += Contains(ink, POINT{x, y}) && painter.Pixels().At(x, y) > 128 && black;
    }
  }
  EXPECT_EQ(black_paper, 0);
  EXPECT_GT(black_letters, 1000);
}

// Short texts in either polarity, each in a zone either tight around the ink, as the decomposition draws it, or holding
// a margin of ground. The zone of white print lies within its black band: tight around the ink, it holds the exact
// inverse of tight black print, and only the band around it tells them apart.
TEST_F(ZoneInversion, OnlyWhitePrintOnBlackIsInverted) {
  const char* const texts[] = {"8", "80", "08", "1890", "B", "go", "Page 80", "47", "Ml", "mean"};
  const char* const fonts[] = {"LiberationSerif-Regular", "LiberationSans-Regular", "LiberationSans-Bold"};
  for (const bool white_on_black : {false, true}) {
    for (const int margin : {0, 2, 12}) {
      for (const char* text : texts) {
        for (const char* font : fonts) {
          for (const double points : {8.0, 10.0, 14.0, 24.0}) {
            PagePainter painter(420, 220);
            if (white_on_black) painter.Fill({20, 20, 400, 200});
            const uint8_t ink_gray = white_on_black ? 255 : 0;
            const RECT zone = Inflate(painter.Line(60, 140, text, {.font = font, .points = points, .gray = ink_gray}),
                                      margin, margin);
            const Picture tested = Tested(painter.Pixels(), zone);
            int64_t turned = 0;
            for (int y = zone.top; y < zone.bottom; ++y) {
              for (int x = zone.left; x < zone.right; ++x)
                turned += (painter.Pixels().At(x, y) > 128) != (tested.At(x, y) > 128);
            }
            EXPECT_EQ(turned > Area(zone) / 2, white_on_black)
                << '"' << text << "\" " << font << " " << points << " pt, margin " << margin
                << (white_on_black ? ", white on black" : ", black on white") << ": " << turned << " of " << Area(zone)
                << " pixels turned";
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmora::test
