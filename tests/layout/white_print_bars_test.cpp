// Which dark bands with white in them are bars of white print, drawn and scanned at two resolutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "geometry/rect.h"
#include "image/image.h"
#include "layout/decomp/refine/white_print_bars.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora {
namespace {

using test::PagePainter;
using test::TextStyle;

constexpr char kBold[] = "/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Bold.otf";
constexpr char kMono[] = "/usr/share/fonts/truetype/inconsolata/Inconsolata.otf";

// Lengths in pixels at 300 dpi, drawn at the page's own resolution.
struct Drawing {
  PagePainter& painter;
  int At(int pixels_at_300) const { return pixels_at_300 * painter.Dpi() / 300; }
  RECT Box(int left, int top, int right, int bottom) const { return {At(left), At(top), At(right), At(bottom)}; }
  void White(int left, int baseline, const char* text, const char* face = kBold, double points = 12) const {
    painter.Line(At(left), At(baseline), text, {.font = face, .points = points, .gray = 255});
  }
};

// Draws a band and what is in it, and returns the band's box.
using Draw = std::function<RECT(const Drawing&)>;

RECT Heading(const Drawing& d) {
  const RECT bar = d.Box(200, 200, 2200, 300);
  d.painter.Fill(bar);
  d.White(230, 268, "Tithes of the Parish, 1841");
  d.White(2080, 268, "217");
  return bar;
}

RECT HeaderRow(const Drawing& d) {
  const RECT bar = d.Box(200, 200, 2200, 280);
  d.painter.Fill(bar);
  d.White(230, 255, "Tenant", kMono, 11);
  d.White(1000, 255, "Acres", kMono, 11);
  d.White(1700, 255, "Rent due", kMono, 11);
  return bar;
}

RECT TallHeading(const Drawing& d) {
  const RECT bar = d.Box(200, 200, 2200, 360);
  d.painter.Fill(bar);
  d.White(240, 318, "Harvest accounts", kBold, 24);
  return bar;
}

// A heading of two lines, the second a date, and a header row of two lines with the units under the titles: the
// letters stand on two baselines.
RECT TwoLineHeading(const Drawing& d) {
  const RECT bar = d.Box(200, 200, 2200, 370);
  d.painter.Fill(bar);
  d.White(230, 262, "Tithes of the Parish");
  d.White(230, 335, "12 March 1841, the award");
  return bar;
}

RECT TwoLineHeaderRow(const Drawing& d) {
  const RECT bar = d.Box(200, 200, 2200, 330);
  d.painter.Fill(bar);
  constexpr const char* kTitles[2][3] = {{"Tenant", "Acres", "Rent due"}, {"1841", "in all", "per year"}};
  for (int row = 0; row < 2; ++row) {
    for (int k = 0; k < 3; ++k) d.White(230 + 700 * k, 250 + 55 * row, kTitles[row][k], kMono, 11);
  }
  return bar;
}

// White squares set apart in a black band, as a printed border of ornaments.
RECT Ornaments(const Drawing& d) {
  const RECT bar = d.Box(200, 200, 2200, 270);
  d.painter.Fill(bar);
  for (int x = 240; x + 30 < 2200; x += 80) d.painter.Fill(d.Box(x, 220, x + 24, 250), 255);
  return bar;
}

// Lights of letter size close together at every height, as in a dark picture.
RECT ScatteredLights(const Drawing& d) {
  const RECT bar = d.Box(200, 200, 2200, 300);
  d.painter.Fill(bar);
  constexpr int kTops[] = {208, 240, 272};
  for (int k = 0, x = 240; x + 30 < 2200; ++k, x += 30)
    d.painter.Fill(d.Box(x, kTops[k % 3] - 4, x + 22, kTops[k % 3] + 16), 255);
  return bar;
}

// A bar printed through a screen: white holes all over it between the letters, which binarizes nearly solid.
RECT Screened(const Drawing& d) {
  const RECT bar = d.Box(200, 200, 2200, 300);
  d.painter.Fill(bar);
  const int pitch = d.At(9), hole = std::max(d.At(3), 2);
  for (int y = bar.top + pitch / 2; y + hole < bar.bottom; y += pitch) {
    for (int x = bar.left + pitch / 2; x + hole < bar.right; x += pitch)
      d.painter.Fill({x, y, x + hole, y + hole}, 255);
  }
  d.White(230, 268, "Tithes of the Parish, 1841");
  return bar;
}

// A screened bar whose inside binarizes solid, its long edges still toothed by the screen's dots.
RECT ToothedEdges(const Drawing& d) {
  const RECT bar = Heading(d);
  const int pitch = d.At(9), tooth = std::max(d.At(4), 2);
  for (int x = bar.left; x + pitch < bar.right; x += pitch) {
    d.painter.Fill({x, bar.top, x + pitch / 2, bar.top + tooth}, 255);
    d.painter.Fill({x, bar.bottom - tooth, x + pitch / 2, bar.bottom}, 255);
  }
  return bar;
}

// A dark photograph with a small white mark in its corner.
RECT MarkedPhoto(const Drawing& d) {
  const RECT bar = d.Box(200, 200, 2200, 500);
  d.painter.Fill(bar, 30);
  d.White(225, 480, "Fig. 4", kBold, 8);
  return bar;
}

TEST(WhitePrintBars, OnlyLettersSetCloseOnABaselineInASolidBarMakeOne) {
  const struct {
    const char* name;
    Draw draw;
    bool bar;
  } cases[] = {{"heading", Heading, true},
               {"header row", HeaderRow, true},
               {"tall heading", TallHeading, true},
               {"heading of two lines", TwoLineHeading, true},
               {"header row of two lines", TwoLineHeaderRow, true},
               {"ornaments", Ornaments, false},
               {"screened bar", Screened, false},
               {"toothed edges", ToothedEdges, false},
               {"scattered lights", ScatteredLights, false},
               {"marked photo", MarkedPhoto, false}};
  for (const int dpi : {200, 300}) {
    for (const bool scanned : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << dpi << " dpi" << (scanned ? ", scanned" : ""));
        PagePainter painter(2400 * dpi / 300, 700 * dpi / 300, dpi);
        const RECT bar = c.draw(Drawing{painter});
        const ImagePtr image = ToImage(scanned ? test::Blurred(painter.Pixels()) : painter.Pixels(), 1, dpi);
        ASSERT_TRUE(image);
        EXPECT_EQ(IsBarOfWhitePrint(*image, bar), c.bar);
      }
    }
  }
}

TEST(WhitePrintBars, ABandOutsideTheImageOrOfGrayPixelsIsNone) {
  PagePainter painter(2400, 700);
  const RECT bar = Heading(Drawing{painter});
  EXPECT_FALSE(IsBarOfWhitePrint(*ToImage(painter.Pixels(), 8), bar));
  EXPECT_FALSE(IsBarOfWhitePrint(*ToImage(painter.Pixels(), 1), {900, 500, 1000, 600}));
}

}  // namespace
}  // namespace velmora
