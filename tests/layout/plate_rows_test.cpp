// The rows of a screened plate that the scan takes for text: they belong to the picture, and the title over the plate
// stays text.
#include <gtest/gtest.h>
#include <velmora/errors.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>

#include "geometry/rect.h"
#include "image/image.h"
#include "layout/decomp/decomp.h"
#include "layout/page_description.h"
#include "page/table/table.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"

namespace velmora {
namespace {

using namespace test;

constexpr char kTitleFace[] = "/usr/share/fonts/truetype/fonts-yrsa-rasa/Yrsa-Regular.ttf";
constexpr char kEngravingFace[] = "/usr/share/fonts/truetype/gentium/Gentium-R.ttf";

class PlateRows : public testing::Test {
 protected:
  static std::unique_ptr<CPage> Zoned(const PagePainter& painter) {
    auto page = PageOf(painter);
    EXPECT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    return page;
  }

  // Zones a fixture and expects the rect, within a tint, to lie in no picture and to meet a zone of text.
  static void ExpectReadAsText(const char* file, const RECT& rect);

  // A page of the test data, cleaned and zoned by the library's calls; null where one of them fails.
  static HPAGE ZonedFixture(const std::string& file) {
    const std::string path = SourceFolder() + "tests/data/layout/" + file;
    HPAGE handle = nullptr;
    if (kRecLoadImgFU8(0, path.c_str(), &handle, 0) != REC_OK) return nullptr;
    if (kRecPreprocessImg(0, handle) != REC_OK || kRecLocateZones(0, handle) != REC_OK) {
      kRecFreeImg(handle);
      return nullptr;
    }
    return handle;
  }

  StartedLibrary library_;
};

// Round dots of one size on an even grid, row after row.
void DrawDots(PagePainter& painter, const RECT& area, int period, int dot) {
  for (int y = area.top; y + dot <= area.bottom; y += period) {
    for (int x = area.left; x + dot <= area.right; x += period) {
      for (int dy = 0; dy < dot; ++dy) {
        const double off = dy - dot / 2.0 + 0.5;
        const int half = static_cast<int>(std::sqrt(dot * dot / 4.0 - off * off));
        painter.Fill({x + dot / 2 - half, y + dy, x + dot / 2 + half + 1, y + dy + 1});
      }
    }
  }
}

// The dark ground of a plate: black, with white holes on the screen's grid.
void DrawDarkGround(PagePainter& painter, const RECT& area, int period) {
  painter.Fill(area);
  for (int y = area.top + 4; y + 3 < area.bottom; y += period) {
    for (int x = area.left + 4; x + 3 < area.right; x += period) painter.Fill({x, y, x + 3, y + 3}, 255);
  }
}

// The share of the words whose middles lie in text zones.
double ShareInFlow(const CPage& page, std::span<const DrawnWord> words) {
  const auto is_zoned = [&](const DrawnWord& word) {
    const int zone = ZoneOf(page, word.box);
    return zone >= 0 && page.OCRZone(zone)->type == ZT_FLOW;
  };
  return static_cast<double>(std::ranges::count_if(words, is_zoned)) / static_cast<double>(words.size());
}

bool AnyFlowZoneMeets(const CPage& page, const RECT& area) {
  const auto flows = ZonesOfType(page, ZT_FLOW);
  return std::ranges::any_of(flows, [&](const CZone* zone) { return zone->IntersectRect(area); });
}

void PlateRows::ExpectReadAsText(const char* file, const RECT& rect) {
  SCOPED_TRACE(file);
  HPAGE handle = ZonedFixture(file);
  ASSERT_NE(handle, nullptr);
  const CPage& page = *static_cast<CPage*>(handle);
  const auto graphics = ZonesOfType(page, ZT_GRAPHIC);
  EXPECT_TRUE(std::ranges::none_of(graphics, [&](const CZone* zone) { return zone->IntersectRect(rect); }));
  EXPECT_TRUE(AnyFlowZoneMeets(page, rect));
  kRecFreeImg(handle);
}

// A plate under a coarse screen at 200 dpi, its title set close over its light rows, and a speck of dust beside the
// rows that the scan joins to them: the rows are the picture's, the title is read, and so is the text under it.
TEST_F(PlateRows, TheLightRowsUnderAPlatesTitleBelongToThePictureAndTheTitleStaysText) {
  constexpr int kPeriod = 16, kDot = 11;
  constexpr RECT kPlate{150, 300, 1100, 830}, kLight{kPlate.left, kPlate.top, kPlate.right, kPlate.top + 110};
  PagePainter painter = PagePainter::A4(200);
  painter.Paragraph({520, kPlate.top - 32, 800, kPlate.top + 3}, "PLATE IV", {.font = kTitleFace, .points = 12});
  const size_t title_words = painter.Words().size();
  DrawDots(painter, kLight, kPeriod, kDot);
  DrawDarkGround(painter, {kPlate.left, kLight.bottom + kPeriod - kDot, kPlate.right, kPlate.bottom}, kPeriod);
  painter.Fill({kPlate.left - 30, kLight.top + 60, kPlate.left - 24, kLight.top + 66});  // the dust
  painter.Paragraph({150, 880, 1100, 1500}, Prose(120, 7), {.font = kTitleFace});
  const auto page = Zoned(painter);

  const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_TRUE(Inside(graphics[0]->rect, Inflate(kLight, -20, -20)));
  EXPECT_FALSE(AnyFlowZoneMeets(*page, Inflate(kLight, -20, -20)));
  const std::span words(painter.Words());
  EXPECT_EQ(ShareInFlow(*page, words.first(title_words)), 1.0);
  EXPECT_GE(ShareInFlow(*page, words.subspan(title_words)), 0.99);
}

// A round blot of ink.
void DrawBlot(PagePainter& painter, POINT centre, int radius) {
  for (int dy = -radius; dy <= radius; ++dy) {
    const int half = static_cast<int>(std::sqrt(radius * radius - dy * dy));
    painter.Fill({centre.x - half, centre.y + dy, centre.x + half + 1, centre.y + dy + 1});
  }
}

// An engraving at 200 dpi in a frame ruled round it: the frame's top rule closes a sky whose top binarizes to sparse
// specks, with a few blots of dust on them, and whose lower part, over half an inch above the dark part, to white. The
// specks are the picture's, not a block of text or a table of garbage; the plate's title over the frame and the text
// under it are read.
TEST_F(PlateRows, TheFadedSkyOfAFramedEngravingBelongsToThePictureAndItsTitleStaysText) {
  constexpr int kPeriod = 16, kRule = 2;
  constexpr RECT kFrame{150, 240, 1040, 1320};
  constexpr RECT kSky{kFrame.left + kRule, kFrame.top + kRule, kFrame.right - kRule, kFrame.top + 210};
  constexpr int kSpecksEnd = kFrame.top + 95;
  PagePainter painter = PagePainter::A4(200);
  painter.Paragraph({520, 150, 800, 190}, "PLATE XI", {.font = kEngravingFace, .points = 12});
  const size_t title_words = painter.Words().size();
  // The frame's rule, printed faint, is lost along the sky's sides, and whole along its top.
  painter.Fill({kFrame.left, kFrame.top, kFrame.right, kFrame.top + kRule});
  // The sky's specks, sparse and of one size, thinning out away from the frame's top.
  uint32_t seed = 12345;
  const auto next = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
  };
  for (int y = kSky.top + 4; y + 3 < kSpecksEnd; y += 8) {
    for (int x = kSky.left + 4; x + 3 < kSky.right; x += 8) {
      if (next(kSpecksEnd - kSky.top) > y - kSky.top) painter.Fill({x, y, x + 3, y + 3});
    }
  }
  for (const POINT blot : {POINT{700, 270}, POINT{730, 288}, POINT{690, 305}, POINT{930, 300}})
    DrawBlot(painter, blot, 6);
  DrawDarkGround(painter, {kFrame.left, kSky.bottom, kFrame.right, kFrame.bottom}, kPeriod);
  painter.Paragraph({430, 1345, 900, 1385}, "THE ABBEY AT DUSK", {.font = kEngravingFace, .points = 12});
  painter.Paragraph({150, 1420, 1040, 1700}, Prose(60, 11), {.font = kEngravingFace});
  const auto page = Zoned(painter);

  EXPECT_FALSE(AnyFlowZoneMeets(*page, Inflate(kSky, -20, -20)));
  for (const CZone* zone : ZonesOfType(*page, ZT_TABLE)) EXPECT_FALSE(zone->IntersectRect(Inflate(kSky, -20, -20)));
  const std::span words(painter.Words());
  EXPECT_EQ(ShareInFlow(*page, words.first(title_words)), 1.0);
  EXPECT_GE(ShareInFlow(*page, words.subspan(title_words)), 0.99);
}

// An engraving at 200 dpi in a frame ruled round it, whose white sky holds a screened moon a little above the dark
// part: the moon is the picture's, not a table of garbage, though it spans far less than half the plate.
TEST_F(PlateRows, AScreenedMoonInTheSkyOfAFramedEngravingBelongsToThePicture) {
  constexpr int kPeriod = 16, kRule = 2, kMoonRadius = 60;
  constexpr RECT kFrame{150, 240, 1040, 1320};
  constexpr POINT kMoon{360, 400};
  constexpr RECT kMoonBox{kMoon.x - kMoonRadius, kMoon.y - kMoonRadius, kMoon.x + kMoonRadius, kMoon.y + kMoonRadius};
  PagePainter painter = PagePainter::A4(200);
  painter.Paragraph({520, 150, 800, 190}, "PLATE XIV", {.font = kEngravingFace, .points = 12});
  painter.Fill({kFrame.left, kFrame.top, kFrame.right, kFrame.top + kRule});
  // A screen at 45 degrees whose dots shrink towards the moon's rim.
  for (int row = 0, y = kMoonBox.top; y < kMoonBox.bottom; ++row, y += 5) {
    for (int x = kMoonBox.left + row % 2 * 5; x < kMoonBox.right; x += 10) {
      const double rim = std::hypot(x - kMoon.x, y - kMoon.y) / kMoonRadius;
      const int dot = static_cast<int>(1 + 4 * (1 - rim));
      if (rim < 1) painter.Fill({x, y, x + dot, y + dot});
    }
  }
  DrawDarkGround(painter, {kFrame.left, kMoonBox.bottom + 40, kFrame.right, kFrame.bottom}, kPeriod);
  painter.Paragraph({430, 1345, 900, 1385}, "THE MILL BY MOONLIGHT", {.font = kEngravingFace, .points = 12});
  painter.Paragraph({150, 1420, 1040, 1700}, Prose(60, 12), {.font = kEngravingFace});
  const auto page = Zoned(painter);

  const RECT moon = Inflate(kMoonBox, -10, -10);
  EXPECT_FALSE(AnyFlowZoneMeets(*page, moon));
  for (const CZone* zone : ZonesOfType(*page, ZT_TABLE)) EXPECT_FALSE(zone->IntersectRect(moon));
  EXPECT_GE(ShareInFlow(*page, painter.Words()), 0.99);
}

// Two moons over a landscape, each less than an inch across, set apart above a dark hill at 200 and 300 dpi: one
// screened dark, its dots run together round white dots of paper, the other filled solid, as the despeckling fills a
// dark screen. Both are the picture's; taken for text, each was read as rows of letters. The title over the plate and
// the text under it are read.
TEST_F(PlateRows, MoonsScreenedDarkOrFilledSolidBelongToThePicture) {
  constexpr char kFace[] = "/usr/share/fonts/truetype/adf/AccanthisADFStdNo2-Regular.otf";
  for (const int dpi : {200, 300}) {
    SCOPED_TRACE(dpi);
    const auto at = [&](int hundredths) { return hundredths * dpi / 100; };
    const int radius = at(40), period = at(5), hole = std::max(2, at(2) - 1);
    const POINT screened{at(150), at(230)}, solid{at(500), at(200)};
    PagePainter painter = PagePainter::A4(dpi);
    painter.Paragraph({at(300), at(80), at(500), at(110)}, "PLATE IX", {.font = kFace, .points = 12});
    const size_t title_words = painter.Words().size();
    for (const POINT centre : {screened, solid}) DrawBlot(painter, centre, radius);
    for (int y = screened.y - radius; y < screened.y + radius; y += period) {
      for (int x = screened.x - radius + (y / period) % 2 * period / 2; x < screened.x + radius; x += period) {
        if (std::hypot(x - screened.x, y - screened.y) < radius - period) painter.Fill({x, y, x + hole, y + hole}, 255);
      }
    }
    const RECT hill{at(75), at(330), at(725), at(480)};
    DrawDarkGround(painter, hill, period);
    painter.Paragraph({at(75), at(520), at(725), at(800)}, Prose(70, 9), {.font = kFace});
    const auto page = Zoned(painter);

    for (const POINT centre : {screened, solid}) {
      const RECT moon{centre.x - radius / 2, centre.y - radius / 2, centre.x + radius / 2, centre.y + radius / 2};
      EXPECT_FALSE(AnyFlowZoneMeets(*page, moon));
    }
    const std::span words(painter.Words());
    EXPECT_EQ(ShareInFlow(*page, words.first(title_words)), 1.0);
    EXPECT_GE(ShareInFlow(*page, words.subspan(title_words)), 0.99);
  }
}

// The left half of a book's spread at 200 dpi, cut to the page width of the book and so set off by a margin of white:
// a plate whose dark screen runs together, opened by a few lighter patches that hold some of its dots, under a light
// sky, a title over it and a caption under it. The rows of the screen make the projection of lines of text, yet the
// dark part is mostly ink and one picture: nothing of it is read, and the title and the caption are.
TEST_F(PlateRows, TheDarkScreenOfAPlateOnAHalfOfABookSpreadIsOnePicture) {
  constexpr int kFixtureWidth = 1177;
  constexpr RECT kDark{300, 700, 1050, 1000};  // within the plate's dark part, in the page's pixels
  HPAGE handle = ZonedFixture("plate-dark-screen-book-half.jpg");
  ASSERT_NE(handle, nullptr);
  const CPage& page = *static_cast<CPage*>(handle);
  // Zoning works on the page scaled up to 400 dpi.
  const CImage* zoned = page.GetImage(II_BW);
  ASSERT_NE(zoned, nullptr);
  const int scale = zoned->Width() / kFixtureWidth;
  ASSERT_GE(scale, 1);
  const auto scaled = [&](const RECT& rect) {
    return RECT{rect.left * scale, rect.top * scale, rect.right * scale, rect.bottom * scale};
  };
  const RECT dark = scaled(kDark);
  const auto graphics = ZonesOfType(page, ZT_GRAPHIC);
  EXPECT_TRUE(std::ranges::any_of(graphics, [&](const CZone* zone) { return Inside(zone->rect, dark); }));
  EXPECT_FALSE(AnyFlowZoneMeets(page, dark));
  EXPECT_GE(ZonesOfType(page, ZT_FLOW).size(), 2u);  // the title and the caption
  kRecFreeImg(handle);
}

constexpr char kLightPlateFace[] = "/usr/share/fonts/truetype/fonts-georgewilliams/Cupola.ttf";

// A light screen at 45 degrees, with no dark part, at 300 dpi: its dots shrink and swell with the tone from two
// pixels across to six, so they are not of one size.
void DrawLightScreen(PagePainter& painter, const RECT& area) {
  constexpr int kStep = 9;  // half the screen's pitch along a row, and the distance between rows
  for (int row = 0, y = area.top; y + 6 <= area.bottom; ++row, y += kStep) {
    for (int x = area.left + row % 2 * kStep; x + 6 <= area.right; x += 2 * kStep) {
      const double tone = 0.5 + 0.5 * std::sin(x / 90.0) * std::cos(y / 70.0);
      const int dot = 2 + static_cast<int>(4 * tone);
      painter.Fill({x, y, x + dot, y + dot});
    }
  }
}

// A plate whose screen is so light that it binarizes to dots alone makes no picture of its own: its dots are a
// picture all the same, not blocks of text, and the title over it, its caption and the text under it are read. The
// same crowd of specks strewn at random, as salt or toner is, stays no picture.
TEST_F(PlateRows, ALightScreenOfDotsAloneIsAPictureAndRandomSpecksAreNot) {
  constexpr RECT kScreen{260, 420, 2220, 1900};
  for (const bool lattice : {true, false}) {
    SCOPED_TRACE(lattice ? "lattice" : "random");
    PagePainter painter = PagePainter::A4(300);
    painter.Paragraph({1000, 300, 1500, 360}, "PLATE XVII", {.font = kLightPlateFace, .points = 12});
    if (lattice) {
      DrawLightScreen(painter, kScreen);
    } else {
      uint32_t seed = 2718;
      const auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
      };
      for (int k = 0; k < 3000; ++k) {
        const int x = kScreen.left + next(Width(kScreen) - 4), y = kScreen.top + next(Height(kScreen) - 4);
        const int dot = 1 + next(3);
        painter.Fill({x, y, x + dot, y + dot});
      }
    }
    painter.Paragraph({700, 1960, 1800, 2020}, "THE WEIR AT EVENING", {.font = kLightPlateFace, .points = 12});
    painter.Paragraph({260, 2080, 2220, 2600}, Prose(70, 17), {.font = kLightPlateFace});
    const auto page = Zoned(painter);

    const RECT inner = Inflate(kScreen, -40, -40);
    const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
    const bool pictured = std::ranges::any_of(graphics, [&](const CZone* zone) { return zone->IntersectRect(inner); });
    EXPECT_EQ(pictured, lattice);
    if (lattice) {
      EXPECT_FALSE(AnyFlowZoneMeets(*page, inner));
    }
    EXPECT_GE(ShareInFlow(*page, painter.Words()), 0.99);
  }
}

// A light round screen of 133 lines to the inch at 45 degrees, as a 200 dpi gray scan shows it once binarized: each
// pixel of the scan takes the screen's ink where the tone is darker than the screen's spot at its middle. Where the
// scan's blur spreads that over the pixel's neighbours, a pixel is black where four of the nine of its neighbourhood
// took ink; without the blur, the screen stays a checkerboard of pixels within each dot of the beat.
void DrawBeatingScreen(PagePainter& painter, const RECT& area, bool blurred) {
  constexpr double kLines = 133, kDpi = 200, kAngle = std::numbers::pi / 4;
  constexpr int kBlurredInk = 4;
  const double cell = kDpi / kLines;
  const auto inked = [&](int x, int y) {
    const double u = (x * std::cos(kAngle) + y * std::sin(kAngle)) / cell;
    const double v = (-x * std::sin(kAngle) + y * std::cos(kAngle)) / cell;
    const double spot = (std::cos(2 * std::numbers::pi * u) + std::cos(2 * std::numbers::pi * v)) / 4 + 0.5;
    const double tone = 0.3 + 0.12 * std::sin(x / 60.0) * std::cos(y / 80.0);
    return tone > spot;
  };
  const auto black = [&](int x, int y) {
    if (!blurred) return inked(x, y);
    int ink = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) ink += inked(x + dx, y + dy);
    }
    return ink >= kBlurredInk;
  };
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right;) {
      if (!black(x, y)) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < area.right && black(end, y)) ++end;
      painter.Fill({x, y, end, y + 1});
      x = end;
    }
  }
}

// A screen finer than a 200 dpi scan can hold beats with its pixels into a coarse grid of round dots, rows and columns
// a twentieth of an inch apart, each as tall as a small letter and swelling with the tone: the plate is a picture, not
// rows of full stops, and the text over it, the caption beside it and the text under it are read. Paragraphs of heavy
// type, whose letters are as solid and stand as close, are no screen.
TEST_F(PlateRows, TheCoarseGridOfDotsThatAFineScreenBeatsIntoIsAPicture) {
  constexpr char kHeavyFace[] = "/usr/share/fonts/truetype/adf/BaskervaldADFStd-Heavy.otf";
  constexpr RECT kPlate{230, 430, 850, 970}, kHeavy{200, 1300, 1450, 1950};
  for (const bool blurred : {true, false}) {
    SCOPED_TRACE(blurred ? "solid dots" : "dots of a checkerboard");
    PagePainter painter = PagePainter::A4(200);
    painter.Paragraph({200, 200, 1450, 380}, Prose(60, 29), {.font = kEngravingFace, .points = 11});
    DrawBeatingScreen(painter, kPlate, blurred);
    painter.Paragraph({940, 660, 1300, 740}, "Women weaving in a doorway.", {.font = kEngravingFace, .points = 11});
    painter.Paragraph({200, 1030, 1450, 1250}, Prose(70, 31), {.font = kEngravingFace, .points = 11});
    painter.Paragraph({kHeavy.left, kHeavy.top, kHeavy.right, 1600}, Prose(80, 37), {.font = kHeavyFace, .points = 9});
    painter.Paragraph({kHeavy.left, 1650, kHeavy.right, kHeavy.bottom}, Prose(80, 41),
                      {.font = kHeavyFace, .points = 12});
    const auto page = Zoned(painter);

    const RECT inner = Inflate(kPlate, -20, -20);
    const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
    EXPECT_TRUE(std::ranges::any_of(graphics, [&](const CZone* zone) { return zone->IntersectRect(inner); }));
    EXPECT_FALSE(AnyFlowZoneMeets(*page, inner));
    for (const CZone* zone : graphics) EXPECT_FALSE(zone->IntersectRect(kHeavy));
    EXPECT_GE(ShareInFlow(*page, painter.Words()), 0.99);
  }
}

// A light plate under a round screen finer than the scan, as a gray scan at 200 dpi averages it: a gray that the beat
// of the screen with the pixels mottles.
void DrawScannedFineScreen(Picture& picture, const RECT& area, double lines, double darkness) {
  constexpr int kSamples = 4;  // each way, in a pixel
  constexpr double kDpi = 200, kAngle = std::numbers::pi / 4;
  const double cell = kDpi / lines;
  const auto inked = [&](double x, double y) {
    const double tone = darkness * (0.08 + 0.11 * (1 + std::sin(4 * x / Width(area) + 2.5 * y / Height(area))));
    const double u = (x * std::cos(kAngle) + y * std::sin(kAngle)) / cell;
    const double v = (-x * std::sin(kAngle) + y * std::cos(kAngle)) / cell;
    return std::hypot(u - std::floor(u) - 0.5, v - std::floor(v) - 0.5) < std::sqrt(tone / std::numbers::pi);
  };
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      int ink = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          ink += inked(x - area.left + sx / double{kSamples}, y - area.top + sy / double{kSamples});
        }
      }
      picture.At(x, y) = static_cast<uint8_t>(255 - 255 * ink / (kSamples * kSamples));
    }
  }
}

// Such a plate on a page scanned in gray: the search for light gray rules, which sets each pixel against its
// surroundings, finds the flat gray of the plate grained, in patches whose edges run in rows and columns. The plate
// is a picture and no table, whatever the screen's beat with the scan, and the text around it is text.
TEST_F(PlateRows, ALightPlateScreenedFinerThanAGrayScanIsNoTable) {
  constexpr RECT kPlate{200, 430, 1000, 900};
  struct Case {
    double lines, darkness;
  };
  for (const Case& plate : {Case{120, 0.9}, Case{150, 1.0}}) {
    SCOPED_TRACE(testing::Message() << plate.lines << " lpi");
    PagePainter painter = PagePainter::A4(200);
    painter.Paragraph({200, 200, 1450, 380}, Prose(60, 43), {.font = kEngravingFace, .points = 11});
    painter.Paragraph({200, 960, 1450, 1180}, Prose(70, 47), {.font = kEngravingFace, .points = 11});
    Picture pixels = painter.Pixels();
    DrawScannedFineScreen(pixels, kPlate, plate.lines, plate.darkness);
    const auto page = PageWith(ToImage(WithNoise(pixels, 6), 8, 200));
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);

    EXPECT_TRUE(ZonesOfType(*page, ZT_TABLE).empty());
    EXPECT_FALSE(ZonesOfType(*page, ZT_FLOW).empty());
  }
}

// A table at 200 dpi whose rows and columns fine gray dotted rules part, and a contents page whose dotted leaders run
// from each title to its page number on paper strewn with specks. The dots of the table's rules far outnumber its
// letters, and its round letters are as solid as the coarse dots that a beating screen makes, but the letters stand
// along their lines, and the dots of rules and leaders in rows with paper between them, where a screen's fill its
// lattice both ways. Neither page holds a picture: the table is one, and every line of the contents is text.
TEST_F(PlateRows, ATableOfDottedRulesAndTheLeadersOfAContentsPageAreNoPictures) {
  struct Case {
    const char* file;
    bool table;
  };
  for (const Case& c : {Case{"table-gray-dotted-rules-200dpi.png", true}, Case{"contents-leaders-pepper.tif", false}}) {
    SCOPED_TRACE(c.file);
    HPAGE handle = ZonedFixture(c.file);
    ASSERT_NE(handle, nullptr);
    const CPage& page = *static_cast<CPage*>(handle);
    EXPECT_TRUE(ZonesOfType(page, ZT_GRAPHIC).empty());
    EXPECT_EQ(ZonesOfType(page, ZT_TABLE).size(), c.table ? 1U : 0U);
    kRecFreeImg(handle);
  }
}

// Blots of dust in a page's foot under a plate's caption, and one in its head, are no page number, and are not read
// as letters; a real page number in the foot is kept.
TEST_F(PlateRows, DustInAPagesHeadAndFootIsNoPageNumberAndARealOneIsKept) {
  constexpr int kPeriod = 16;
  constexpr RECT kPlate{150, 300, 1100, 1200};
  constexpr POINT kFootBlots[] = {{820, 2150}, {850, 2175}, {900, 2200}, {870, 2240}}, kHeadBlot{950, 40};
  for (const bool folio : {false, true}) {
    SCOPED_TRACE(folio ? "with a page number" : "dust alone");
    PagePainter painter = PagePainter::A4(200);
    painter.Paragraph({520, 220, 800, 260}, "PLATE XXI", {.font = kLightPlateFace, .points = 12});
    DrawDarkGround(painter, kPlate, kPeriod);
    painter.Paragraph({430, 1230, 900, 1270}, "THE FERRY", {.font = kLightPlateFace, .points = 12});
    painter.Paragraph({150, 1300, 1100, 1420}, Prose(20, 23), {.font = kLightPlateFace});
    if (folio) painter.Paragraph({300, 2200, 380, 2240}, "127", {.font = kLightPlateFace, .points = 11});
    for (const POINT blot : kFootBlots) DrawBlot(painter, blot, 8);
    DrawBlot(painter, kHeadBlot, 9);
    const auto page = Zoned(painter);

    // A page number set far off the blots still takes them into its row: only the number is asked for then.
    for (const POINT blot : kFootBlots) {
      if (!folio) {
        EXPECT_FALSE(AnyFlowZoneMeets(*page, {blot.x - 2, blot.y - 2, blot.x + 2, blot.y + 2}));
      }
    }
    EXPECT_FALSE(AnyFlowZoneMeets(*page, {kHeadBlot.x - 2, kHeadBlot.y - 2, kHeadBlot.x + 2, kHeadBlot.y + 2}));
    EXPECT_GE(ShareInFlow(*page, painter.Words()), 0.99);
  }
}

// The letters of small print stand at even steps along their lines, and most of them are lower than a letter of body
// text: a paragraph of five-point notes is no screen. Type under four points breaks up into specks a pixel or two
// apart, which stand as evenly; where it stays whole, into letters and words wider than high: neither is a screen.
TEST_F(PlateRows, SmallPrintIsNoScreen) {
  struct Case {
    const char* face;
    int dpi;
    double points;
  };
  constexpr char kCondensedFace[] = "/usr/share/fonts/truetype/adf/TribunADFStd-Cond.otf";
  const Case cases[] = {{kLightPlateFace, 300, 5},
                        {kCondensedFace, 150, 3.5},
                        {kCondensedFace, 300, 2.5},
                        {"LiberationSans-Regular", 300, 3},
                        {"LiberationMono-Regular", 150, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.face << " " << c.points << " points at " << c.dpi << " dpi");
    const RECT notes{260 * c.dpi / 300, 420 * c.dpi / 300, 2220 * c.dpi / 300, 1200 * c.dpi / 300};
    PagePainter painter = PagePainter::A4(c.dpi);
    painter.Paragraph(notes, Prose(400, 41), {.font = c.face, .points = c.points});
    const auto page = Zoned(painter);
    for (const CZone* zone : ZonesOfType(*page, ZT_GRAPHIC)) EXPECT_FALSE(zone->IntersectRect(notes));
  }
}

// A table at 200 dpi whose rules are light gray, printed in one bit through an ordered dither: on the page's black and
// white image the rules come apart into small bits of dots, as alike as a screen's dots, and they outnumber the
// letters. It is a table of text, not a screened plate.
TEST_F(PlateRows, ATableRuledInDitheredGrayIsNoPlate) {
  constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  constexpr int kInk = 6, kRule = 2, kRows = 8, kColumns = 4;  // of sixteen; pixels
  constexpr RECT kTable{150, 300, 1500, 940};
  PagePainter painter = PagePainter::A4(200);
  DrawTable(painter, kTable, kRows, kColumns, false);
  const auto dither = [&](const RECT& rule) {
    for (int y = rule.top; y < rule.bottom; ++y) {
      for (int x = rule.left; x < rule.right; ++x) {
        if (kMatrix[y % 4][x % 4] < kInk) painter.Fill({x, y, x + 1, y + 1});
      }
    }
  };
  for (int row = 0; row <= kRows; ++row) {
    const int y = kTable.top + row * Height(kTable) / kRows;
    dither({kTable.left, y, kTable.right + kRule, y + kRule});
  }
  for (int column = 0; column <= kColumns; ++column) {
    const int x = kTable.left + column * Width(kTable) / kColumns;
    dither({x, kTable.top, x + kRule, kTable.bottom + kRule});
  }
  const auto page = Zoned(painter);

  EXPECT_TRUE(ZonesOfType(*page, ZT_GRAPHIC).empty());
  const auto tables = ZonesOfType(*page, ZT_TABLE);
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_NE(tables[0]->table, nullptr);
  EXPECT_EQ(tables[0]->table->GetNumRows(), kRows);
}

// Tables whose thin gray rules a renderer's 1-bit output dithered into dots: at 150 dpi, rules across every few rows
// and between the columns, which the reduced page joins into thin strokes that close no cell; at 300 dpi, a full grid
// whose broken rules leave one large hole around most of the table. Their words stand in rows, and no part of either
// table is a picture.
TEST_F(PlateRows, TablesRuledInDitheredGrayDotsAreNoPictures) {
  struct Case {
    const char* file;
    int width;   // of the page, in pixels
    RECT table;  // in the page's pixels
  };
  const Case cases[] = {{"table-dithered-gray-row-rules-150dpi.png", 1241, {120, 160, 1110, 760}},
                        {"table-dithered-gray-grid-300dpi.png", 2481, {240, 330, 1740, 2440}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    HPAGE handle = ZonedFixture(c.file);
    ASSERT_NE(handle, nullptr);
    const CPage& page = *static_cast<CPage*>(handle);
    EXPECT_TRUE(ZonesOfType(page, ZT_GRAPHIC).empty());
    // Zoning may work on the page scaled up; the zones cover the table's middle.
    const CImage* zoned = page.GetImage(II_BW);
    ASSERT_NE(zoned, nullptr);
    const int scale = zoned->Width() / c.width;
    const RECT middle =
        Inflate(RECT{c.table.left * scale, c.table.top * scale, c.table.right * scale, c.table.bottom * scale},
                -Width(c.table) * scale / 4, -Height(c.table) * scale / 4);
    EXPECT_GE(ZoneOf(page, middle), 0);
    kRecFreeImg(handle);
  }
}

// A sidebar printed on a light tint beside a column of prose, as a bilevel print at 300 dpi diffuses a tint of 10 %:
// lone pixels a few pixels apart. The despeckling takes the dots where the paper is wide and leaves those among the
// words, which outnumber the letters many times over, as the dots of the faded rows of a plate do; but a box that
// holds lines of words is text. Taken for a picture, it was not read. So is the head of the table under it, printed
// on the same tint: each of its cells holds one word, whose letters stand side by side among the dots left around
// them, and the column under a cell is no picture.
TEST_F(PlateRows, TextOnALightDitheredTintIsRead) {
  constexpr RECT kSidebar{1570, 350, 2300, 570};  // within the tint, in the page's pixels
  constexpr RECT kHeadWords[] = {
      {220, 935, 330, 970}, {668, 935, 780, 970}, {1120, 935, 1244, 970}, {1568, 935, 1690, 970}};
  HPAGE handle = ZonedFixture("sidebar-light-tint-dithered-300dpi.tif");
  ASSERT_NE(handle, nullptr);
  const CPage& page = *static_cast<CPage*>(handle);
  const auto graphics = ZonesOfType(page, ZT_GRAPHIC);
  const auto pictured = [&](const RECT& area) {
    return std::ranges::any_of(graphics, [&](const CZone* zone) { return zone->IntersectRect(area); });
  };
  EXPECT_FALSE(pictured(kSidebar));
  EXPECT_TRUE(AnyFlowZoneMeets(page, kSidebar));
  const auto tables = ZonesOfType(page, ZT_TABLE);
  for (const RECT& word : kHeadWords) {
    SCOPED_TRACE(word.left);
    EXPECT_FALSE(pictured(word));
    EXPECT_TRUE(AnyFlowZoneMeets(page, word) ||
                std::ranges::any_of(tables, [&](const CZone* zone) { return zone->IntersectRect(word); }));
  }
  kRecFreeImg(handle);
}

// Boxes whose tint the reduction of the page misjudges. At 200 dpi on a tint of 12 % the despeckling clears the
// tint's middle and leaves its rim as a ragged ring of dots, which the line search takes for a frame, and the words
// of the box's first line that touch the ring join it: taken for a drawing joined to its frame, the box was one
// picture. At 300 dpi a framed box on a tint of 10 % keeps enough of its dots that the reduced page is solid over it,
// as over a block of black print, though the page is mostly paper there. Neither box was read.
TEST_F(PlateRows, TextInABoxWhoseTintTheReductionMisjudgesIsRead) {
  struct Case {
    const char* file;
    RECT sidebar;  // within the tint, in the page's pixels
  };
  for (const auto& [file, sidebar] : {Case{"sidebar-tint-dotted-rim-200dpi.tif", {1040, 230, 1540, 390}},
                                      Case{"sidebar-framed-light-tint-300dpi.tif", {1560, 380, 2300, 600}}}) {
    ExpectReadAsText(file, sidebar);
  }
}

// A lone word printed on a tint as a label, under a table whose head is on the same tint: screens of 85 lpi straight
// and 65 lpi at 45 degrees at 300 dpi. The despeckling clears the paper around the label but leaves the dots among its
// letters, which thicken them until the round ones are as solid as the dots of a coarse screen; with the dots around
// them, all of the word's letters but an i were taken for dots, the block held no letters, and the label was lost as a
// picture.
TEST_F(PlateRows, ALoneWordOnAScreenedTintIsText) {
  struct Case {
    const char* file;
    RECT label;  // within the tint, in the page's pixels
  };
  for (const auto& [file, label] : {Case{"label-tint-screen-85lpi-300dpi.tif", {210, 625, 360, 675}},
                                    Case{"label-tint-screen-65lpi-300dpi.tif", {210, 395, 430, 465}}}) {
    ExpectReadAsText(file, label);
  }
}

}  // namespace
}  // namespace velmora
