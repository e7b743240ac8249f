// Dust at a page's head or foot, or in a margin beside a plate, is no text, but a page number beside it, or a row of
// bullets set there to part the text, is.
#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/rect.h"
#include "layout/decomp/decomp.h"
#include "layout/page_description.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using namespace test;

constexpr char kFolioFace[] = "/usr/share/fonts/truetype/lindenhill/LindenHill.otf";
constexpr int kDpi = 300;

// A solid disc of `diameter` pixels with its box's top left at `corner`; gives the box.
RECT DrawDisc(PagePainter& painter, POINT corner, int diameter) {
  const double radius = diameter / 2.0;
  for (int dy = 0; dy < diameter; ++dy) {
    const double off = dy - radius + 0.5;
    const int half = static_cast<int>(std::lround(std::sqrt(std::max(0.0, radius * radius - off * off))));
    const int middle = corner.x + diameter / 2;
    painter.Fill({middle - half, corner.y + dy, middle + half, corner.y + dy + 1});
  }
  return {corner.x, corner.y, corner.x + diameter, corner.y + diameter};
}

class HeadFootDust : public testing::Test {
 protected:
  HeadFootDust() { painter_.Paragraph({300, 900, 2180, 2400}, Prose(180, 3), {.font = kFolioFace, .points = 12}); }

  std::unique_ptr<CPage> Zoned() const {
    auto page = PageOf(painter_);
    EXPECT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    return page;
  }

  StartedLibrary library_;
  PagePainter painter_ = PagePainter::A4(kDpi);
  const int foot_ = painter_.Pixels().height - kDpi / 2;  // a baseline half an inch off the foot
};

// A blot of dust a quarter of an inch beside the page number, a little higher, which the zoning takes into the
// number's block: the number is read alone.
TEST_F(HeadFootDust, APageNumberIsReadWithoutTheDustBesideIt) {
  const RECT folio = painter_.Line(1200, foot_, "135", {.font = kFolioFace, .points = 12});
  const RECT blot = DrawDisc(painter_, {folio.right + kDpi / 4, folio.top - 10}, 20);
  auto page = Zoned();
  const int zone = ZoneOf(*page, folio);
  ASSERT_GE(zone, 0);
  EXPECT_FALSE(page->OCRZone(zone)->IntersectRect(blot));
  const std::string words = RecognizedWords(*page);
  EXPECT_EQ(words.substr(words.rfind(' ') + 1), "135");
}

// Three bullets of a letter's height evenly spaced in a row: a dinkus, which stays text wherever it stands; blots of
// dust strewn at the foot do not.
TEST_F(HeadFootDust, ARowOfBulletsAtTheHeadStaysAndDustAtTheFootGoes) {
  constexpr int kBullet = 18, kStep = 70;
  RECT dinkus = kInvertedRect;
  for (int k = 0; k < 3; ++k) dinkus = BoundingBox(dinkus, DrawDisc(painter_, {1140 + k * kStep, 200}, kBullet));
  RECT dust = kInvertedRect;
  for (const auto& [corner, diameter] : {std::pair{POINT{500, foot_ - 40}, 24}, std::pair{POINT{1400, foot_ + 10}, 14},
                                         std::pair{POINT{1900, foot_ - 20}, 30}}) {
    dust = BoundingBox(dust, DrawDisc(painter_, corner, diameter));
  }
  const auto page = Zoned();
  const int zone = ZoneOf(*page, dinkus);
  ASSERT_GE(zone, 0);
  EXPECT_TRUE(Inside(page->OCRZone(zone)->rect, dinkus));
  for (const CZone* flow : ZonesOfType(*page, ZT_FLOW)) EXPECT_FALSE(flow->IntersectRect(dust));
}

// A disc frayed as dust is by the scan: white pixels strewn over it leave it under two thirds of its box.
RECT DrawFrayedBlot(PagePainter& painter, POINT corner, int diameter) {
  const RECT box = DrawDisc(painter, corner, diameter);
  for (int y = box.top + 1; y < box.bottom; y += 3) {
    for (int x = box.left + 1; x < box.right; x += 2) painter.Fill({x, y, x + 1, y + 1}, 255);
  }
  return box;
}

// A plate set narrower than the text, with blots of dust half an inch from the page's edge beside it, farther in than
// the margin's strip, one in the white between the plate and the page's right edge, a frayed one and a speck smaller
// than a letter: none is read.
TEST_F(HeadFootDust, DustBesideAPlateGoesWhereverTheMarginEnds) {
  const RECT plate{700, 2600, 1800, 3500};
  painter_.Fill(plate);
  RECT dust = kInvertedRect;
  for (const auto& [corner, diameter] : {std::pair{POINT{kDpi * 2 / 3, 3300}, 22}, std::pair{POINT{2000, 3000}, 16},
                                         std::pair{POINT{kDpi * 3 / 5, 3050}, 9}}) {
    dust = BoundingBox(dust, DrawDisc(painter_, corner, diameter));
  }
  for (const POINT corner : {POINT{kDpi / 2, 2800}, POINT{painter_.Pixels().width - kDpi / 2, 2700}})
    dust = BoundingBox(dust, DrawFrayedBlot(painter_, corner, 20));
  painter_.Paragraph({300, 3700, 2180, 4400}, Prose(90, 5), {.font = kFolioFace, .points = 12});
  const auto page = Zoned();
  for (const CZone* flow : ZonesOfType(*page, ZT_FLOW)) EXPECT_FALSE(flow->IntersectRect(dust)) << flow->rect.left;
  EXPECT_NE(RecognizedWords(*page).find(' '), std::string::npos);
}

// Blots of dust a third of an inch left of the text, lined up one under the other as the bullets of a list stand: the
// upper ones beside a plate, the last beside the first line of the paragraph under it. They are no bullets, for the
// plate stands beside most of them, and the paragraph does not reach over the last one. A list whose bullets each
// stand beside their item keeps them.
TEST_F(HeadFootDust, DustLinedUpBesideAPlateIsNoColumnOfBullets) {
  constexpr int kDust = 14, kBullet = 20;
  painter_.Fill({300, 2450, 2180, 2900});
  const RECT first_line = painter_.Line(300, 3000, "Democracy is the recurrent suspicion", {.font = kFolioFace});
  painter_.Paragraph({300, 3030, 2180, 3110}, Prose(12, 11), {.font = kFolioFace});
  RECT dust = kInvertedRect;
  for (const int y : {2470, 2620, 2770, 2920, static_cast<int>(first_line.top) + 10})
    dust = BoundingBox(dust, DrawDisc(painter_, {190, y}, kDust));
  std::vector<RECT> bullets;
  for (int k = 0; k < 4; ++k) {
    const int top = 3150 + k * 60;
    bullets.push_back(DrawDisc(painter_, {300, top + 12}, kBullet));
    painter_.Line(360, top + 40, "Item of the list", {.font = kFolioFace, .points = 12});
  }
  const auto page = Zoned();
  for (const CZone* flow : ZonesOfType(*page, ZT_FLOW)) EXPECT_FALSE(flow->IntersectRect(dust));
  EXPECT_GE(ZoneOf(*page, first_line), 0);
  for (const RECT& bullet : bullets) {
    const int zone = ZoneOf(*page, bullet);
    ASSERT_GE(zone, 0) << bullet.top;
    EXPECT_EQ(page->OCRZone(zone)->type, ZT_FLOW);
  }
}

// A gutter's shadow, binarized, leaves a ragged wedge of ink where the page's edge cuts it in a corner of the foot:
// rows that widen in steps toward the edge, about half its box, beside the page number. The page is as wide as a
// Letter page at 300 dpi, which the zoning's cells of a few pixels do not divide, so that the wedge on the right ends
// a pixel or two past their last. Neither wedge is read.
TEST(CutShadowWedge, AWedgeOfShadowInACornerOfTheFootIsNotRead) {
  constexpr int kWide = 64, kHigh = 44, kStep = 6;
  StartedLibrary library;
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "right corner" : "left corner");
    PagePainter painter(2550, 3300, kDpi);
    painter.Paragraph({300, 900, 2250, 2400}, Prose(180, 3), {.font = kFolioFace, .points = 12});
    const int foot = painter.Pixels().height - kDpi / 2;
    const RECT folio = painter.Line(1240, foot, "217", {.font = kFolioFace, .points = 12});
    const int top = painter.Pixels().height - kDpi / 5, edge = right ? painter.Pixels().width : 0;
    for (int row = 0; row < kHigh; ++row) {
      const int reach = kWide * (row / kStep + 1) * kStep / kHigh;
      painter.Fill(right ? RECT{edge - std::min(reach, kWide), top + row, edge, top + row + 1}
                         : RECT{0, top + row, std::min(reach, kWide), top + row + 1});
    }
    const RECT wedge = right ? RECT{edge - kWide, top, edge, top + kHigh} : RECT{0, top, kWide, top + kHigh};
    auto page = PageOf(painter);
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    for (const auto& zone : page->OCRZones()) EXPECT_FALSE(zone->IntersectRect(wedge)) << zone->rect.left;
    EXPECT_GE(ZoneOf(*page, folio), 0);
  }
}

// The pixels of a hair: a stroke a pixel or two thick that wanders from `start` for `steps` pixels, turning a little at
// each.
std::vector<POINT> HairPixels(POINT start, int steps, int thickness, std::mt19937& random) {
  double x = start.x, y = start.y, heading = static_cast<double>(random() % 628) / 100;
  std::vector<POINT> pixels;
  for (int k = 0; k < steps; ++k) {
    heading += (static_cast<double>(random() % 21) - 10) / 100;
    x += std::cos(heading);
    y += std::sin(heading);
    for (int across = 0; across < thickness; ++across) {
      pixels.push_back({static_cast<int>(std::lround(x)) + across, static_cast<int>(std::lround(y))});
    }
  }
  return pixels;
}

// Margins strewn thick with specks of dust, with hairs longer than the tallest letter among them, some a quarter of an
// inch from the lines. A hair stands as high as a letter beside the clumps of dust and made a line of them; one that
// reached the band of a line from above stayed beside its letters; one that lay alone, the specks around it taken out
// already, was no dust. Each joined the dust around it into a zone of its own, read as junk, or widened the zone of the
// text. No zone holds a hair now, at either thickness, on either side of the text.
TEST_F(HeadFootDust, HairsAmongTheDustOfTheMarginsMakeNoZone) {
  constexpr RECT kText{300, 900, 2180, 1530};  // the lines of the fixture's paragraph
  for (const int thickness : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "hairs " << thickness << " pixels thick");
    PagePainter painter = PagePainter::A4(kDpi);
    painter.Paragraph({300, 900, 2180, 2400}, Prose(180, 3), {.font = kFolioFace, .points = 12});
    std::mt19937 random(5 + thickness);
    const int width = painter.Pixels().width, height = painter.Pixels().height;
    const RECT near_text = Inflate(kText, kDpi / 6, kDpi / 6);
    for (int k = 0; k < 5000; ++k) {
      const int side = 3 + static_cast<int>(random() % 5);
      const int x = static_cast<int>(random() % (width - side)), y = static_cast<int>(random() % (height - side));
      if (!Contains(near_text, POINT{x, y})) painter.Fill({x, y, x + side, y + side});
    }
    // Hairs apart from each other and from the text: a hair that touches a letter is one piece of ink with it.
    std::vector<RECT> hairs;
    for (int k = 0; k < 200 && hairs.size() < 40; ++k) {
      const POINT start{kDpi / 4 + static_cast<int>(random() % (width - kDpi / 2)),
                        kDpi / 4 + static_cast<int>(random() % (height - kDpi / 2))};
      const std::vector<POINT> pixels =
          HairPixels(start, kDpi / 4 + static_cast<int>(random() % (kDpi / 4)), thickness, random);
      RECT box = kInvertedRect;
      for (const POINT& pixel : pixels) box = BoundingBox(box, {pixel.x, pixel.y, pixel.x + 1, pixel.y + 1});
      const auto too_near = [&](const RECT& other) {
        return IsOverlapRects(Inflate(box, kDpi / 10, kDpi / 10), other);
      };
      if (!Contains(RECT{0, 0, width, height}, box) || too_near(near_text) || std::ranges::any_of(hairs, too_near))
        continue;
      for (const POINT& pixel : pixels) painter.Fill({pixel.x, pixel.y, pixel.x + 1, pixel.y + 1});
      hairs.push_back(box);
    }
    ASSERT_GE(hairs.size(), 20U);
    const auto page = PageOf(painter);
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    for (const auto& zone : page->OCRZones()) {
      for (const RECT& hair : hairs) {
        EXPECT_FALSE(IsOverlapRects(zone->rect, hair)) << "a zone at " << zone->rect.left << "," << zone->rect.top
                                                       << " over a hair at " << hair.left << "," << hair.top;
      }
    }
  }
}

}  // namespace
}  // namespace velmora
