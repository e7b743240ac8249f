// A row of fleurons of two kinds set in turn, between lines of text: the row is a picture, the lines stay text. A
// dinkus of small asterisks between two paragraphs is text.
#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/rect.h"
#include "layout/decomp/decomp.h"
#include "layout/page_description.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using namespace test;

constexpr char kFace[] = "/usr/share/fonts/truetype/fonts-yrsa-rasa/Yrsa-Regular.ttf";
constexpr char kMono[] = "/usr/share/fonts/truetype/freefont/FreeMono.ttf";

// A lozenge, its corners on the box's sides.
void DrawLozenge(PagePainter& painter, int cx, int cy, int radius) {
  for (int dy = -radius; dy <= radius; ++dy) {
    const int half = radius - std::abs(dy);
    painter.Fill({cx - half, cy + dy, cx + half + 1, cy + dy + 1});
  }
}

// A heart: two lobes over a point.
void DrawHeart(PagePainter& painter, int cx, int cy, int radius) {
  const int lobe = radius / 2;
  for (int dy = -lobe; dy <= lobe; ++dy) {
    const int half = static_cast<int>(std::sqrt(lobe * lobe - dy * dy));
    for (const int lx : {cx - lobe, cx + lobe})
      painter.Fill({lx - half, cy - lobe + dy, lx + half + 1, cy - lobe + dy + 1});
  }
  for (int dy = 0; dy <= radius; ++dy) {
    const int half = radius - dy;
    painter.Fill({cx - half, cy - lobe + dy, cx + half + 1, cy - lobe + dy + 1});
  }
}

bool AnyFlowZoneMeets(const CPage& page, const RECT& area) {
  const auto flows = ZonesOfType(page, ZT_FLOW);
  return std::ranges::any_of(flows, [&](const CZone* zone) { return zone->IntersectRect(area); });
}

TEST(FleuronRows, ARowOfTwoFleuronsSetInTurnIsAPictureAndTheTextAroundItStaysText) {
  StartedLibrary library;
  const std::vector<std::string_view> code{"for (int k = 0; k < n; ++k) {", "  total += rows[k];", "}"};
  for (const int dpi : {200, 300}) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    PagePainter painter = PagePainter::A4(dpi);
    const auto at = [&](double inches) { return static_cast<int>(std::lround(inches * dpi)); };
    painter.Line(at(3), at(0.9), "OF GARDENS AND ORCHARDS", {.font = kFace, .points = 10});
    painter.Paragraph({at(1), at(1.2), at(7.3), at(2.4)}, Prose(80, 3), {.font = kFace});
    const int pitch = at(0.33), radius = at(0.07), middle = at(2.7);
    const int first = at(4.15) - 3 * pitch;
    for (int k = 0; k < 7; ++k) {
      const int cx = first + k * pitch;
      if (k % 2 == 0) {
        DrawLozenge(painter, cx, middle, radius);
      } else {
        DrawHeart(painter, cx, middle, radius);
      }
    }
    const RECT row{first - pitch / 2, middle - 2 * radius, first + 6 * pitch + pitch / 2, middle + 2 * radius};
    for (int line = 0; line < std::ssize(code); ++line) {
      painter.Line(at(1), at(3.1) + line * at(0.17), code[line], {.font = kMono, .points = 10});
    }
    painter.Paragraph({at(1), at(3.8), at(7.3), at(5)}, Prose(80, 4), {.font = kFace});
    auto page = PageOf(painter);
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);

    EXPECT_FALSE(AnyFlowZoneMeets(*page, row));
    const auto zoned = std::ranges::count_if(painter.Words(), [&](const DrawnWord& word) {
      const int zone = ZoneOf(*page, word.box);
      return zone >= 0 && page->OCRZone(zone)->type == ZT_FLOW;
    });
    EXPECT_EQ(zoned, std::ssize(painter.Words()));
  }
}

// A small asterisk of eight by eight pixels as a 200 dpi scan prints it in one piece: its top arm, its bar, its body
// and its two legs.
void DrawSmallAsterisk(PagePainter& painter, int left, int top) {
  painter.Fill({left + 3, top, left + 4, top + 3});
  painter.Fill({left, top + 3, left + 7, top + 4});
  painter.Fill({left + 2, top + 4, left + 5, top + 6});
  painter.Fill({left + 1, top + 6, left + 3, top + 7});
  painter.Fill({left + 4, top + 6, left + 6, top + 7});
  painter.Fill({left + 1, top + 7, left + 2, top + 8});
  painter.Fill({left + 5, top + 7, left + 6, top + 8});
}

// The three asterisks of a dinkus at 200 dpi, eight pixels high and set an eighth of an inch apart, keep their zone
// between the paragraphs: the first fell within the smallest cells of the zoning and went as a lone speck, those set
// as far apart as these made a line each, and a block as low as the dinkus went out of the reading order.
TEST(FleuronRows, ADinkusOfSmallAsterisksAt200DpiIsText) {
  StartedLibrary library;
  PagePainter painter = PagePainter::A4(200);
  painter.Paragraph({200, 200, 1460, 280}, Prose(40, 5), {.font = kFace});
  for (const int left : {821, 846, 871}) DrawSmallAsterisk(painter, left, 304);
  painter.Paragraph({200, 380, 1460, 460}, Prose(40, 6), {.font = kFace});
  auto page = PageOf(painter);
  ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
  // One zone of text holds all three.
  const int zone = ZoneOf(*page, {821, 304, 828, 312});
  ASSERT_GE(zone, 0);
  EXPECT_EQ(page->OCRZone(zone)->type, ZT_FLOW);
  EXPECT_TRUE(Contains(page->OCRZone(zone)->rect, RECT{821, 304, 878, 312}));
}

}  // namespace
}  // namespace velmora
