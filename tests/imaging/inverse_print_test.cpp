#include <gtest/gtest.h>

#include "geometry/rect.h"
#include "imaging/binarize/inverse_print.h"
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

// A band of white print scanned aslant, in a zone drawn square around the band, around a piece of it narrower than an
// inch, as a table's cell is, or cut across its letters, as the cells of a header row may be: the paper that the zone
// takes in above the band at one end and below it at the other is paper still once the zone is turned, and the letters,
// whole or cut, are black.
TEST_F(ZoneInversion, ThePaperBesideABandAslantStaysWhite) {
  constexpr int kWidth = 1600, kBandHeight = 80, kRise = 24, kLeft = 40, kTop = 40;
  PagePainter painter(kWidth + 2 * kLeft, kBandHeight + kRise + 2 * kTop);
  const auto band_top = [](int x) { return kTop + kRise - kRise * (x - kLeft) / kWidth; };
  for (int x = kLeft; x < kLeft + kWidth; ++x) painter.Fill({x, band_top(x), x + 1, band_top(x) + kBandHeight});
  const RECT ink =
      painter.Line(80, kTop + kRise + 52, "Monthly Members Meeting of the Council", {.points = 12, .gray = 255});
  const int middle = (ink.top + ink.bottom) / 2;
  const RECT zones[] = {{kLeft, kTop, kLeft + kWidth, kTop + kRise + kBandHeight},
                        {300, band_top(550), 550, band_top(300) + kBandHeight},
                        {kLeft, kTop, kLeft + kWidth / 2, middle}};
  for (const RECT& zone : zones) {
    SCOPED_TRACE(testing::Message() << zone.left << "," << zone.top << "," << zone.right << "," << zone.bottom);
    CImage turned;
    ASSERT_TRUE(InvertPrintArea(*ToImage(painter.Pixels()), zone, &turned));
    const Picture tested = ToPicture(turned);
    int black_paper = 0, black_letters = 0;
    for (int y = zone.top; y < zone.bottom; ++y) {
      for (int x = zone.left; x < zone.right; ++x) {
        const bool black = tested.At(x - zone.left, y - zone.top) == 0;
        const bool paper = y < band_top(x) || y >= band_top(x) + kBandHeight;
        black_paper += paper && black;
        black_letters += Contains(ink, POINT{x, y}) && painter.Pixels().At(x, y) > 128 && black;
      }
    }
    EXPECT_EQ(black_paper, 0);
    EXPECT_GT(black_letters, 300);
  }
  // The zone over the whole band is found to hold white print, and turned so.
  const Picture tested = Tested(painter.Pixels(), zones[0]);
  EXPECT_EQ(tested.At(kLeft + 2, kTop + 2), 255);
  EXPECT_EQ(tested.At(kLeft + kWidth / 2, kTop + kRise + kBandHeight / 2 - 30), 255);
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
