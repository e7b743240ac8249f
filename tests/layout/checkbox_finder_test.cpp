#include "layout/checkbox/checkbox_finder.h"

#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/rect.h"
#include "page/letters/letter_store.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"

namespace velmora {
namespace {

constexpr int kBoxSize = 48;  // pixels at 300 dpi, within the default size range
constexpr int kStroke = 3;

struct DrawnBox {
  RECT box;
  bool crossed;
};

void DrawCross(test::PagePainter& painter, const RECT& box) {
  for (int i = 10; i < kBoxSize - 12; ++i) {
    painter.Fill({box.left + i, box.top + i, box.left + i + 3, box.top + i + 3});
    painter.Fill({box.right - i - 3, box.top + i, box.right - i, box.top + i + 3});
  }
}

// Two rows of ten boxes with a label after each, eight of them crossed, above a paragraph of prose.
std::vector<DrawnBox> DrawForm(test::PagePainter& painter, RECT& prose) {
  std::vector<DrawnBox> boxes;
  for (int i = 0; i < 20; ++i) {
    const int left = 120 + (i % 10) * 220;
    const int top = 200 + (i / 10) * 160;
    const RECT box = {left, top, left + kBoxSize, top + kBoxSize};
    painter.Grid(box, 1, 1, kStroke);
    painter.Line(left + kBoxSize + 16, top + 38, i % 2 ? "Yes" : "No", {.points = 12});
    const bool crossed = i % 5 < 2;
    if (crossed) DrawCross(painter, box);
    boxes.push_back({box, crossed});
  }
  prose = {120, 700, 2300, 1250};
  painter.Paragraph(prose,
                    "The applicant declares that the statements made above are true and complete, and agrees that "
                    "the office may check them with the records kept by other authorities. Boxes left empty are "
                    "read as a refusal. Older forms of this kind, with their quaint ruled margins, stay valid until "
                    "the end of the year in which the new form was first published.",
                    {.points = 12});
  return boxes;
}

bool Near(const RECT& a, const RECT& b, int tolerance) {
  return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
         std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

// The code of the first letter that the mark module gave the zone, or 0.
char16_t MarkOf(const CPage& page, int zone) {
  const CLetterCont& letters = page.GetLetters();
  for (int i = 0; i < letters.Count(); ++i) {
    if (letters[i].zone == zone) return letters[i].code;
  }
  return 0;
}

TEST(CheckboxFinder, FindsDrawnBoxesAndReadsTheirMarks) {
  const test::StartedLibrary library;
  test::PagePainter painter(2480, 1400);
  RECT prose;
  const std::vector<DrawnBox> boxes = DrawForm(painter, prose);
  const auto page = test::PageOf(painter);
  ASSERT_EQ(FindCheckboxes(*page), REC_OK);

  int found = 0, marks_right = 0;
  for (const DrawnBox& drawn : boxes) {
    for (int z = 0; z < page->OCRZoneCount(); ++z) {
      const CZone& zone = *page->OCRZone(z);
      if (zone.fm != FM_OMR || zone.rm != RM_OMR || !Near(zone.rect, drawn.box, 3)) continue;
      ++found;
      marks_right += MarkOf(*page, z) == (drawn.crossed ? u'1' : u'0');
      break;
    }
  }
  EXPECT_GE(found, 19);
  EXPECT_EQ(marks_right, found);
  for (int z = 0; z < page->OCRZoneCount(); ++z) {
    EXPECT_TRUE(IsEmpty(Intersection(page->OCRZone(z)->rect, prose))) << "a box in the prose at zone " << z;
  }
  EXPECT_EQ(page->LineCount(), 0);
}

TEST(CheckboxFinder, LeavesBoxesUnderExistingZonesAlone) {
  const test::StartedLibrary library;
  test::PagePainter painter(2480, 1400);
  RECT prose;
  const std::vector<DrawnBox> boxes = DrawForm(painter, prose);
  const auto page = test::PageOf(painter);
  _ZONE taken = {};
  taken.rect = Inflate(boxes[4].box, 10, 10);
  ASSERT_TRUE(page->InsertOCRZone(0, taken));
  ASSERT_EQ(FindCheckboxes(*page), REC_OK);
  EXPECT_GE(page->OCRZoneCount(), 19);
  for (int z = 1; z < page->OCRZoneCount(); ++z) {
    EXPECT_TRUE(IsEmpty(Intersection(page->OCRZone(z)->rect, taken.rect)));
  }
}

// Drawn pages (tests/data/forms/draw_checkbox_pages.py holds the boxes' true places, in inches): boxes of four sizes,
// empty, ticked, crossed and filled, each with its label beside it and a rule line below its row, are found where
// they are printed and read right; boxes outside the size range are not taken.
TEST(CheckboxFinder, FindsAndReadsTheBoxesOfDrawnPages) {
  const test::StartedLibrary library;
  const double sizes[][2] = {{0.13, 0.13}, {0.16, 0.16}, {0.19, 0.19}, {0.18, 0.10}};  // width, height
  for (const int dpi : {200, 300}) {
    const auto px = [dpi](double inches) { return static_cast<int>(std::lround(inches * dpi)); };
    const std::string path = test::SourceFolder() + "tests/data/forms/checkboxes-" + std::to_string(dpi) + "dpi.png";
    HPAGE handle = nullptr;
    ASSERT_EQ(kRecLoadImgFU8(0, path.c_str(), &handle, 0), REC_OK) << path;
    CPage& page = *static_cast<CPage*>(handle);
    ASSERT_EQ(FindCheckboxes(page), REC_OK);
    int found = 0;
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        const double left = 0.3 + column * 1.2, top = 0.3 + row * 0.6;
        const RECT truth = {px(left), px(top), px(left + sizes[row][0]), px(top + sizes[row][1])};
        const bool marked = column > 0;  // empty, then ticked, crossed and filled
        for (int z = 0; z < page.OCRZoneCount(); ++z) {
          if (!Near(page.OCRZone(z)->rect, truth, 1)) continue;
          ++found;
          EXPECT_EQ(MarkOf(page, z), marked ? u'1' : u'0') << "row " << row << " column " << column << " at " << dpi;
        }
      }
    }
    EXPECT_EQ(found, 16) << dpi;
    EXPECT_EQ(page.OCRZoneCount(), 16) << dpi;
    kRecFreeImg(handle);
  }
}

// The same form as a scanner gives it back (tests/data/forms/draw_scanned_checkbox_pages.py): labels in another face,
// the page turned a little about its centre and shifted, in gray with soft edges or in black and white. Each box is
// found around the bounding box of its turned frame and read right.
TEST(CheckboxFinder, FindsAndReadsTheBoxesOfScannedPages) {
  const test::StartedLibrary library;
  const double sizes[][2] = {{0.13, 0.13}, {0.16, 0.16}, {0.19, 0.19}, {0.18, 0.10}};  // width, height
  constexpr double kPage[] = {5.0, 3.4};                                               // inches
  constexpr int kDrawnScale = 4;  // the pages are drawn at four times their resolution
  const struct {
    const char* name;
    int dpi;
    double degrees;   // clockwise
    double shift[2];  // inches
  } pages[] = {{"gray-200dpi", 200, 0.5, {0.05, 0.03}},
               {"bw-300dpi", 300, -0.6, {-0.04, 0.06}},
               {"gray-300dpi", 300, 0.9, {0.02, -0.05}}};
  for (const auto& drawn : pages) {
    const int drawn_dpi = drawn.dpi * kDrawnScale;
    const auto big = [&](double inches) { return static_cast<double>(std::lround(inches * drawn_dpi)); };
    const double turn = -drawn.degrees * std::numbers::pi / 180;
    const double centre_x = big(kPage[0]) / 2, centre_y = big(kPage[1]) / 2;
    // The place on the page of a point of the form as drawn.
    const auto placed = [&](double x, double y) {
      const double dx = x - centre_x, dy = y - centre_y;
      return std::pair{(centre_x + dx * std::cos(turn) + dy * std::sin(turn) + big(drawn.shift[0])) / kDrawnScale,
                       (centre_y - dx * std::sin(turn) + dy * std::cos(turn) + big(drawn.shift[1])) / kDrawnScale};
    };
    const std::string path = test::SourceFolder() + "tests/data/forms/checkboxes-" + drawn.name + ".png";
    HPAGE handle = nullptr;
    ASSERT_EQ(kRecLoadImgFU8(0, path.c_str(), &handle, 0), REC_OK) << path;
    CPage& page = *static_cast<CPage*>(handle);
    ASSERT_EQ(FindCheckboxes(page), REC_OK);
    // A gray page of low resolution is enhanced when it is made black and white.
    IMG_INFO black_and_white{};
    ASSERT_EQ(kRecGetImgInfo(0, handle, II_BW, &black_and_white), REC_OK);
    const double enhanced = static_cast<double>(black_and_white.DPI.cx) / drawn.dpi;
    int found = 0;
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        const double left = big(0.3 + column * 1.2), top = big(0.3 + row * 0.6);
        const double right = big(0.3 + column * 1.2 + sizes[row][0]), bottom = big(0.3 + row * 0.6 + sizes[row][1]);
        double box[4] = {1e9, 1e9, -1e9, -1e9};
        for (const auto& [x, y] :
             {placed(left, top), placed(right, top), placed(left, bottom), placed(right, bottom)}) {
          box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
          box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
        }
        const auto at = [&](double value) { return static_cast<int>(std::lround(value * enhanced)); };
        const RECT truth = {at(box[0]), at(box[1]), at(box[2]), at(box[3])};
        int matches = 0;
        for (int z = 0; z < page.OCRZoneCount(); ++z) {
          if (!Near(page.OCRZone(z)->rect, truth, 2)) continue;
          ++matches;
          EXPECT_EQ(MarkOf(page, z), column > 0 ? u'1' : u'0') << drawn.name << " row " << row << " column " << column;
        }
        EXPECT_EQ(matches, 1) << drawn.name << " row " << row << " column " << column << " near " << truth.left << ","
                              << truth.top << "," << truth.right << "," << truth.bottom;
        found += matches;
      }
    }
    EXPECT_EQ(page.OCRZoneCount(), found) << drawn.name;
    kRecFreeImg(handle);
  }
}

// Boxes traced row by row from one rule line of a small drawn page; the line's ends are the frame's outer columns.
TEST(CheckboxFinder, TracesBoxesRowByRowFromOneLine) {
  const test::StartedLibrary library;
  struct Case {
    const char* name;
    int dpi;
    RECT frame;
    int stroke;
    bool from_bottom;            // trace from the bottom line rather than the top one
    std::vector<RECT> extra;     // ink drawn beside the frame
    std::vector<RECT> erased;    // frame rows replaced by the extra ink
    std::vector<RECT> expected;  // the zones added
  };
  const Case cases[] = {
      // A mark on the top line: the box takes in its first row too.
      {"a mark on the top line, traced upward",
       300,
       {100, 100, 148, 148},
       3,
       true,
       {{140, 98, 148, 100}},
       {},
       {{100, 98, 148, 148}}},
      // The bottom line runs past both sides with a speck beyond it, so that no run of the row ends the box on the
      // right: the row is taken from its first run.
      {"a bottom row without a last run",
       300,
       {100, 100, 148, 148},
       3,
       false,
       {{94, 145, 155, 148}, {156, 145, 160, 148}},
       {{100, 145, 148, 148}},
       {{94, 100, 155, 148}}},
      // A column of boxes a blank row apart, traced upward from the lower one's bottom line: past the ragged top of
      // the lower box and the blank row above it, the trace goes on into the box above.
      {"a column of boxes a blank row apart, traced upward",
       300,
       {100, 200, 148, 248},
       3,
       true,
       {{100, 199, 110, 200}, {100, 150, 148, 153}, {100, 195, 148, 198}, {100, 150, 103, 198}, {145, 150, 148, 198}},
       {},
       {{100, 199, 148, 248}, {100, 150, 148, 199}}},
      // Only the first rows keep their edges, so the right side of a tall box traced upward is not seen near its top.
      {"a box taller than the edge profiles, traced upward", 1200, {100, 100, 300, 300}, 12, true, {}, {}, {}},
  };
  for (const Case& test : cases) {
    test::PagePainter painter(400, 400, test.dpi);
    painter.Grid(test.frame, 1, 1, test.stroke);
    for (const RECT& area : test.erased) painter.Fill(area, 255);
    for (const RECT& area : test.extra) painter.Fill(area);
    const auto page = test::PageOf(painter);
    const int y = test.from_bottom ? test.frame.bottom - test.stroke : test.frame.top;
    const RLINE line = {
        .x1 = test.frame.left, .y1 = y, .x2 = test.frame.right, .y2 = y, .width = static_cast<uint16_t>(test.stroke)};
    EXPECT_TRUE(TraceCheckboxesFromLine(*page, line)) << test.name;
    std::vector<RECT> zones;
    for (int z = 0; z < page->OCRZoneCount(); ++z) zones.push_back(page->OCRZone(z)->rect);
    ASSERT_EQ(zones.size(), test.expected.size()) << test.name;
    for (size_t i = 0; i < zones.size(); ++i) {
      EXPECT_TRUE(Near(zones[i], test.expected[i], 0)) << test.name << ": " << zones[i].left << "," << zones[i].top
                                                       << "," << zones[i].right << "," << zones[i].bottom;
    }
  }
}

TEST(CheckboxFinder, TellsDriftingEdgesFromStraightOnes) {
  const struct {
    const char* name;
    std::vector<int> edges;
    bool drifting;
  } cases[] = {
      {"straight", std::vector<int>(40, 100), false},
      {"a jog of one pixel", {100, 100, 100, 101, 101, 101, 101, 101, 101, 101, 101, 101, 101, 101, 101, 101}, false},
      {"a slope all the way", {140, 137, 134, 131, 128, 125, 122, 119, 116, 113, 110, 107, 104, 101, 98, 95}, true},
      {"a round side", {120, 112, 106, 102, 100, 99, 99, 99, 99, 99, 99, 100, 102, 106, 112, 120}, true},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(IsEdgeDrifting(test.edges, static_cast<int>(test.edges.size()) - 1), test.drifting) << test.name;
  }
}

}  // namespace
}  // namespace velmora
