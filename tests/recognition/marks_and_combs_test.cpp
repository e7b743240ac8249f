// Check boxes, combs and signatures on drawn pages, whose boxes and strokes are known.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include <cmath>

#include "geometry/rect.h"
#include "image/image.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "recognition/zoning/comb_location.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// Draws boxes, combs and scribbles at known coordinates, turns the drawing into a page and checks
// what the recogniser reports against those coordinates, within a few pixels. Text and mark tests
// add their zones before recognising and read the results back by zone index, in the order the
// zones were added. Comb tests add a zone, locate the comb in it and only then ask for its cells,
// which the caller frees. One test skips drawing and hands ruled lines straight to the comb
// finder, and the last runs without a started library to check the error codes.
constexpr int kRule = 3;  // pixels

// The four bars lie inside `box`, so its sides are the outer edges of the ink, with right and
// bottom exclusive as in the fills.
void DrawFrame(PagePainter& painter, const RECT& box) {
  painter.Fill({box.left, box.top, box.right, box.top + kRule});
  painter.Fill({box.left, box.bottom - kRule, box.right, box.bottom});
  painter.Fill({box.left, box.top, box.left + kRule, box.bottom});
  painter.Fill({box.right - kRule, box.top, box.right, box.bottom});
}

// A stroke of a pen `thickness` pixels wide through the points.
void DrawStroke(PagePainter& painter, const std::vector<POINT>& points, int thickness) {
  for (size_t i = 1; i < points.size(); ++i) {
    const POINT a = points[i - 1], b = points[i];
    // The longer axis sets the number of steps, so the pen moves at most one pixel at a time and
    // leaves no gaps. The added one also keeps the division below from dividing by zero when two
    // points coincide.
    const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) + 1;
    for (int s = 0; s <= steps; ++s) {
      const int x = a.x + (b.x - a.x) * s / steps, y = a.y + (b.y - a.y) * s / steps;
      // Subtracting the half from the whole keeps the square exactly `thickness` wide for odd pens
      // too: 4 gives x-2 to x+2, and 3 gives x-1 to x+2.
      painter.Fill(
          {x - thickness / 2, y - thickness / 2, x + thickness - thickness / 2, y + thickness - thickness / 2});
    }
  }
}

class MarksAndCombs : public testing::Test {
 protected:
  // Members are built before this body runs, so library_ exists by the time the call is made.
  MarksAndCombs() { kRecSetTimeOut(0, -1); }
  StartedLibrary library_;
};

TEST_F(MarksAndCombs, CrossedAndEmptyBoxesAreToldApartBesideText) {
  PagePainter painter(1600, 800);
  const RECT line = painter.Line(100, 200, "Deliver to the harbour office");
  const bool crossed[] = {true, false, false, true, false};
  for (int i = 0; i < 5; ++i) {
    const RECT box = {150 + 200 * i, 400, 210 + 200 * i, 460};
    DrawFrame(painter, box);
    if (crossed[i]) {
      // The pen reaches two pixels past its points, so a cross starting 8 pixels in stays 3 pixels
      // clear of the 3-pixel frame.
      DrawStroke(painter, {{box.left + 8, box.top + 8}, {box.right - 8, box.bottom - 8}}, 4);
      DrawStroke(painter, {{box.right - 8, box.top + 8}, {box.left + 8, box.bottom - 8}}, 4);
    }
  }
  const RECT text_zone = Inflate(line, 30, 30);
  // The same drawing is first read with the text zone alone; that text is the measure for the
  // second page, where the mark zones must not change it.
  const auto alone = PageOf(painter);
  AddUserZone(*alone, text_zone, ZT_FLOW);
  ASSERT_EQ(kRecRecognizeU8(0, alone.get(), nullptr), REC_OK);
  const std::string text = OcrZoneText(*alone, 0);
  EXPECT_EQ(text, "Deliver to the harbour office\n");

  const auto page = PageOf(painter);
  AddUserZone(*page, text_zone, ZT_FLOW);
  for (int i = 0; i < 5; ++i) AddUserZone(*page, {140 + 200 * i, 390, 220 + 200 * i, 470}, ZT_FLOW, FM_OMR);
  ASSERT_EQ(kRecRecognizeU8(0, page.get(), nullptr), REC_OK);
  EXPECT_EQ(OcrZoneText(*page, 0), text);
  // The text zone took index 0, so box i is zone i + 1.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(OcrZoneText(*page, i + 1), crossed[i] ? "1\n" : "0\n") << i;
}

// `edges` has one entry more than there are boxes: cell i lies between edges[i] and edges[i + 1].
struct DrawnComb {
  std::unique_ptr<CPage> page;
  std::vector<int> edges;  // of the boxes, from left to right
  RECT frame;
};

// A row of boxes `pitch` pixels apart whose teeth rise `tooth` pixels from the base; with a top line, they close.
DrawnComb DrawComb(int boxes, int pitch, int tooth, bool top_line) {
  PagePainter painter(1400, 600);
  constexpr int kLeft = 200, kBase = 300;
  DrawnComb comb;
  // The last tooth adds its own width: ten boxes 60 apart end at 200 + 600 + 3 = 803.
  const int right = kLeft + boxes * pitch + kRule;
  painter.Fill({kLeft, kBase, right, kBase + kRule});
  if (top_line) painter.Fill({kLeft, kBase - tooth, right, kBase - tooth + kRule});
  for (int i = 0; i <= boxes; ++i) {
    const int x = kLeft + i * pitch;
    painter.Fill({x, kBase - tooth, x + kRule, kBase + kRule});
    comb.edges.push_back(x + kRule / 2);
  }
  painter.Line(kLeft - 150, kBase - 10, "Name");
  comb.frame = {kLeft, kBase - tooth, right, kBase + kRule};
  comb.page = PageOf(painter);
  // The zone is drawn generously round the comb, so that locating has to shrink it to the frame.
  AddUserZone(*comb.page, {kLeft - 40, kBase - 120, right + 40, kBase + 40}, ZT_FLOW);
  return comb;
}

TEST_F(MarksAndCombs, TenDrawnBoxesGiveTenCells) {
  struct Case {
    int pitch, tooth;
    bool top_line;
    COMB_SPLITTER_HEIGHT splitters;
  };
  for (const Case& test :
       {Case{60, 70, true, CSH_FULL}, Case{60, 25, false, CSH_FULL}, Case{48, 60, false, CSH_FULL}}) {
    const DrawnComb comb = DrawComb(10, test.pitch, test.tooth, test.top_line);
    ASSERT_EQ(kRecLocateComb(0, comb.page.get(), 0), REC_OK) << test.pitch << " " << test.tooth;
    COMB_CELL_INFO* cells = nullptr;
    int count = 0;
    ASSERT_EQ(kRecGetCombCells(comb.page.get(), II_BW, 0, &cells, &count), REC_OK);
    // Stops here on a wrong count, since the loop indexes the eleven known edges by cell.
    ASSERT_EQ(count, 10) << test.pitch << " " << test.tooth;
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(cells[i].left, comb.edges[i], 3) << i;
      EXPECT_NEAR(cells[i].right, comb.edges[i + 1], 3) << i;
    }
    kRecFree(cells);

    // Locating the comb also rewrites the rectangle of the user zone. Its top is checked below
    // through the height.
    const RECT zone = comb.page->UserZone(0)->rect;
    EXPECT_NEAR(zone.left, comb.frame.left, 3);
    EXPECT_NEAR(zone.right, comb.frame.right, 3);
    EXPECT_NEAR(zone.bottom, comb.frame.bottom, 3);
    INTBOOL has_top = false;
    // Starts at a value that no case expects, so the call has to write it.
    COMB_SPLITTER_HEIGHT splitters = CSH_HALF;
    ASSERT_EQ(kRecGetCombInfo(comb.page.get(), 0, &has_top, &splitters), REC_OK);
    EXPECT_EQ(has_top != 0, test.top_line);
    EXPECT_EQ(splitters, test.splitters) << test.pitch << " " << test.tooth;
    // Without a top line the field is made at least 13/10 of its cells high.
    const int height = test.top_line ? Height(comb.frame) : std::max(test.pitch * 13 / 10, test.tooth + kRule);
    // With pitch 60 and teeth of 25 the height is max(78, 28) = 78; with pitch 48 and teeth of 60
    // it is max(62, 63) = 63.
    EXPECT_NEAR(Height(zone), height, 3) << test.pitch << " " << test.tooth;
  }
}

TEST_F(MarksAndCombs, BoxesWithBasesOfTheirOwnAreCells) {
  PagePainter painter(1400, 600);
  // Boxes 36 pixels wide stand 40 apart, so the base is broken by 4-pixel gaps, which belong to no
  // cell.
  for (int i = 0; i < 8; ++i) DrawFrame(painter, {200 + 40 * i, 240, 236 + 40 * i, 300});
  auto page = PageOf(painter);
  AddUserZone(*page, {150, 200, 600, 340}, ZT_FLOW);
  ASSERT_EQ(kRecLocateComb(0, page.get(), 0), REC_OK);
  COMB_CELL_INFO* cells = nullptr;
  int count = 0;
  ASSERT_EQ(kRecGetCombCells(page.get(), II_BW, 0, &cells, &count), REC_OK);
  ASSERT_EQ(count, 8);
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(cells[i].left, 200 + 40 * i, 3) << i;
    EXPECT_NEAR(cells[i].right, 236 + 40 * i, 3) << i;
  }
  kRecFree(cells);
}

TEST(CombFinder, FillsAGapOfThreePitchesFromALooseUpright) {
  const auto upright = [](int x, int top, int bottom) {
    return RLINE{x, top, x, bottom, 2, LS_SOLID, 0, 0, RL_VERTICAL, 0};
  };
  // The teeth at 120 and 200 are two pitches of 40 apart. The upright at 162 ends at 90, ten
  // pixels above the base, and still has to divide that space into 120 to 162 and 162 to 200.
  std::vector<RLINE> lines = {{0, 100, 240, 100, 2, LS_SOLID, 0, 0, RL_HORIZONTAL, 0}, upright(162, 60, 90)};
  for (const int x : {0, 40, 80, 120, 200}) lines.push_back(upright(x, 60, 100));
  FoundComb comb;
  ASSERT_EQ(FindComb(lines, {1000, 1000}, comb), REC_OK);
  const std::vector<std::pair<int, int>> expected = {{0, 40}, {40, 80}, {80, 120}, {120, 162}, {162, 200}};
  ASSERT_EQ(comb.cells.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(comb.cells[i].left, expected[i].first) << i;
    EXPECT_EQ(comb.cells[i].right, expected[i].second) << i;
  }
  EXPECT_FALSE(comb.has_top_line);
  EXPECT_EQ(comb.frame.left, 0) << "raised to the image's edge";

  // A single tooth on the base makes no comb.
  const std::vector<RLINE> alone = {lines[0], upright(40, 60, 100)};
  // `comb` still holds the five cells found above, so an empty list also shows that the old result
  // is cleared.
  ASSERT_EQ(FindComb(alone, {1000, 1000}, comb), REC_OK);
  EXPECT_TRUE(comb.cells.empty());
}

TEST_F(MarksAndCombs, WhatIsNoCombLeavesTheZoneAlone) {
  // Boxes narrower than the gaps between them.
  PagePainter painter(1400, 600);
  for (int i = 0; i < 5; ++i) DrawFrame(painter, {200 + 70 * i, 240, 230 + 70 * i, 300});
  auto page = PageOf(painter);
  const RECT zone = {150, 200, 600, 340};
  AddUserZone(*page, zone, ZT_FLOW);
  // A failed search is a warning that leaves the zone's rectangle untouched, whereas the blank
  // zone below returns REC_OK without becoming a comb.
  EXPECT_EQ(kRecLocateComb(0, page.get(), 0), ZONE_NOTFOUND_WARN);
  EXPECT_EQ(page->UserZone(0)->rect, zone);
  EXPECT_FALSE(page->IsComb(0));

  AddUserZone(*page, {700, 100, 1300, 500}, ZT_FLOW);  // blank
  EXPECT_EQ(kRecLocateComb(0, page.get(), 1), REC_OK);
  EXPECT_FALSE(page->IsComb(1));
  AddUserZone(*page, {100, 400, 300, 500}, ZT_TABLE);
  EXPECT_EQ(kRecLocateComb(0, page.get(), 2), API_PARAMETER_ERR);
  // Three zones exist by now, so 3 is the first index past the end.
  EXPECT_EQ(kRecLocateComb(0, page.get(), 3), ZONE_INDEX_ERR);
  EXPECT_EQ(kRecLocateComb(0, page.get(), -2), ZONE_INDEX_ERR);
  EXPECT_EQ(kRecLocateComb(0, nullptr, 0), PAGE_HANDLE_ERR);
}

TEST_F(MarksAndCombs, AScribbleBesidePrintIsASignature) {
  PagePainter painter(2000, 1400);
  painter.Paragraph({100, 100, 1900, 700}, Prose(100));
  std::vector<POINT> scribble;
  for (int x = 1100; x <= 1500; x += 2) {
    // The two waves swing by 70 and 25 pixels, so the ink stays within 95 of y = 1000, which gives
    // the top and bottom expected below.
    scribble.push_back({x, 1000 + static_cast<int>(70 * std::sin(x / 17.0) + 25 * std::sin(x / 6.0))});
  }
  DrawStroke(painter, scribble, 4);
  painter.Line(300, 1040, "Signed for the harbour office");
  auto page = PageOf(painter);

  int count = 0;
  ASSERT_EQ(kRecLocateSignature(page.get(), &count), REC_OK);
  ASSERT_EQ(count, 1);
  RECT box{};
  HPAGE signature = nullptr;
  ASSERT_EQ(kRecGetSignatureImage(page.get(), 0, &box, &signature), REC_OK);
  // The printed line starts at x = 300, so a left side near 1100 shows that the print was not
  // taken into the signature.
  EXPECT_NEAR(box.left, 1100, 6);
  EXPECT_NEAR(box.right, 1500, 6);
  EXPECT_NEAR(box.top, 1000 - 95, 10);
  EXPECT_NEAR(box.bottom, 1000 + 95, 10);
  ASSERT_NE(signature, nullptr);
  EXPECT_EQ(static_cast<CPage*>(signature)->GetImage(II_ORIGINAL)->GetSize(), SizeOf(box));
  EXPECT_EQ(kRecFreeImg(signature), REC_OK);
  // Only index 0 exists. The handle freed above is still in `signature`, so the null check that
  // follows shows that a refused call resets it.
  EXPECT_EQ(kRecGetSignatureImage(page.get(), 1, &box, &signature), API_PARAMETER_ERR);
  EXPECT_EQ(signature, nullptr);
  EXPECT_EQ(kRecGetSignatureImage(nullptr, 0, &box, &signature), PAGE_HANDLE_ERR);
}

TEST(Signatures, AreRefusedBeforeTheLibraryStarts) {
  RECT box{};
  HPAGE signature = nullptr;
  // The page is null here too, but the missing start is reported ahead of the bad handle; with the
  // library running, the same call gives PAGE_HANDLE_ERR.
  EXPECT_EQ(kRecGetSignatureImage(nullptr, 0, &box, &signature), API_NOTINIT_ERR);
  int count = 0;
  EXPECT_EQ(kRecLocateSignature(nullptr, &count), API_NOTINIT_ERR);
}

}  // namespace
}  // namespace velmora::test
