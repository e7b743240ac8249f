/*
 * Runs RemoveWatermark on drawn pages of text and specks and measures what is left of each.
 * DrawWatermarkedPage keeps the page both without and with the specks, and Clean uses that pair to
 * tell strokes from specks in the result. The global sts_ImgDespeckleWatermark steers the removal,
 * so tests set it before calling Clean.
 */
#include "preprocess/despeckle/watermark.h"

#include <gtest/gtest.h>

#include <random>

#include "image/kernels/bit_words.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// A pixel dark in page but not in text belongs to a speck. The rectangles in zone all go into one
// OCR zone.
struct WatermarkedPage {
  Picture text;
  Picture page;
  std::vector<RECT> zone;
};

// Text over a field of tiny specks, one in every 4 x 4 cell on the average.
WatermarkedPage DrawWatermarkedPage(const RECT& field, const RECT& text_area = {200, 200, 1400, 1200}) {
  PagePainter painter(1600, 2000);
  painter.Paragraph(text_area, Prose(150, 4), {.points = 12});
  WatermarkedPage drawn{painter.Pixels(), painter.Pixels(), {text_area}};
  std::mt19937 random(3);
  for (int y = field.top; y < field.bottom; y += 4) {
    for (int x = field.left; x < field.right; x += 4) {
      // Three cells in four get a speck and a third of the specks are two pixels wide, which makes
      // 3/4 * 4/3 = 1 black pixel per cell.
      if (random() % 4 == 0) continue;
      // Offsets stop at 2, so the second pixel at u + 1 still falls inside the cell, even at the
      // page's right edge.
      const int u = x + static_cast<int>(random() % 3), v = y + static_cast<int>(random() % 3);
      drawn.page.At(u, v) = 0;
      if (random() % 3 == 0) drawn.page.At(u + 1, v) = 0;
    }
  }
  return drawn;
}

struct Cleaning {
  bool found = false;
  double specks_left = 0;  // of the watermark pixels off the text
  double ink_kept = 0;
  bool unchanged = false;
};

Cleaning Clean(const WatermarkedPage& drawn, bool with_zone = true) {
  // target starts as a copy, so a run that removes nothing leaves the two images equal.
  const ImagePtr current = ToImage(drawn.page), target = current->Copy();
  CPage zoned;
  if (with_zone) {
    CZone zone;
    zone.AssignRects(drawn.zone);
    EXPECT_TRUE(zoned.InsertOCRZone(0, zone));
  }
  Cleaning cleaning;
  cleaning.found = RemoveWatermark(&zoned, current.get(), target.get());
  int specks = 0, left = 0, ink = 0, kept = 0;
  bool same = true;
  for (int y = 0; y < target->Height(); ++y) {
    for (int x = 0; x < target->Width(); ++x) {
      const bool black = IsBitSet(target->Row(y), x);
      same = same && black == IsBitSet(current->Row(y), x);
      // Text is tested first, so a speck that fell on a stroke counts as ink.
      if (drawn.text.At(x, y) < 128) {
        ++ink, kept += black;
      } else if (drawn.page.At(x, y) < 128) {
        ++specks, left += black;
      }
    }
  }
  cleaning.specks_left = specks ? static_cast<double>(left) / specks : 0;
  cleaning.ink_kept = static_cast<double>(kept) / ink;
  cleaning.unchanged = same;
  return cleaning;
}

class Watermark : public testing::Test {
 protected:
  // Puts the global back to 1, so a setting does not leak into later tests.
  void TearDown() override { sts_ImgDespeckleWatermark = 1; }
  StartedLibrary library;
};

// The square opening takes more of the texture, and more of the strokes' thin parts with it.
TEST_F(Watermark, FineTextureUnderTheTextGoesAndTheStrokesStay) {
  const struct {
    int opening;
    double most_left, least_kept;
  } kCases[] = {{1, 0.10, 0.90}, {2, 0.03, 0.85}};
  for (const auto& [opening, most_left, least_kept] : kCases) {
    sts_ImgDespeckleWatermark = opening;
    const Cleaning cleaning = Clean(DrawWatermarkedPage({300, 300, 1100, 1100}));
    EXPECT_TRUE(cleaning.found) << opening;
    EXPECT_LT(cleaning.specks_left, most_left) << opening;
    EXPECT_GT(cleaning.ink_kept, least_kept) << opening;
    // Keeps the measured shares in the test report, where a drift shows before a limit is crossed.
    RecordProperty("opening_" + std::to_string(opening),
                   std::to_string(cleaning.specks_left) + " " + std::to_string(cleaning.ink_kept));
  }
}

TEST_F(Watermark, OtherPagesAreLeftAlone) {
  // Setting 3 must report the watermark and still change nothing; the other cases must not even
  // find one.
  const struct {
    const char* what;
    RECT field;
    bool with_zone;
    int setting;
    bool found;
  } kCases[] = {
      {"a field that only finds", {300, 300, 1100, 1100}, true, 3, true},
      {"a field away from the text", {300, 1400, 1100, 1950}, true, 1, false},
      {"a page without zones", {300, 300, 1100, 1100}, false, 1, false},
      {"a field over most of the page", {0, 0, 1600, 2000}, true, 1, false},
      {"a small field", {300, 300, 600, 600}, true, 1, false},
  };
  for (const auto& [what, field, with_zone, setting, found] : kCases) {
    sts_ImgDespeckleWatermark = setting;
    const Cleaning cleaning = Clean(DrawWatermarkedPage(field), with_zone);
    EXPECT_EQ(cleaning.found, found) << what;
    EXPECT_TRUE(cleaning.unchanged) << what;
  }
}

// The zone's rectangles miss the field, but the field lies within their bound.
TEST_F(Watermark, AFieldWithinAZonesBoundIsCleaned) {
  WatermarkedPage drawn = DrawWatermarkedPage({300, 1400, 1100, 1950});
  // Together the rectangles span 200..1500 by 200..1960, which holds the field, though the first
  // ends above it and the second starts to its right.
  drawn.zone = {{200, 200, 700, 1200}, {1300, 1300, 1500, 1960}};
  const Cleaning cleaning = Clean(drawn);
  EXPECT_TRUE(cleaning.found);
  EXPECT_LT(cleaning.specks_left, 0.10);
}

}  // namespace
}  // namespace velmora::test
