// The dot-print score of the filling-method classifier, from the measures of a zone.
#include <gtest/gtest.h>

#include <vector>

#include "image/image.h"
#include "layout/filling/filling_context.h"

namespace velmora::test {
namespace {

struct DotPrintCase {
  const char* what;
  int width_peak;  // pixels, at 300 dpi
  int zigzags, stairs, small_objects;
  int expected;  // the score after the test, from 7
};

// A zone of 1000 objects at 300 dpi whose heights and widths are not those of lone dots.
int ScoreOf(const DotPrintCase& zone) {
  FillingContext context;
  context.xres = context.yres = 300;
  context.comp_total = 1000;
  context.contour_comps = 1000;
  context.height_peaks.peaks[0] = {.index = 30, .value = 400, .mass = 500};
  context.width_peaks.peaks[0] = {.index = zone.width_peak, .value = 400, .mass = 500};
  context.zigzags = zone.zigzags;
  context.stairs = zone.stairs;
  context.small_objects = zone.small_objects;
  int score = 7;
  TestDotPrint(context, score);
  return score;
}

TEST(FillingScores, DotPrintTestScoresZigzagsThenStaircases) {
  const DotPrintCase cases[] = {
      {"wide objects with zig-zag edges: 24 pins", 25, 60, 0, 0, 14},
      {"wide objects, few zig-zags, many small objects", 25, 40, 0, 200, 7},
      {"wide objects without zig-zags but with staircase edges: 9 pins", 25, 0, 3500, 0, 10},
      {"wide objects, some staircases and many small objects", 25, 0, 1700, 250, 10},
      {"wide objects, smooth edges", 25, 0, 500, 100, 7},
      {"narrower objects with staircase edges", 15, 0, 3500, 0, 10},
  };
  for (const DotPrintCase& zone : cases) EXPECT_EQ(ScoreOf(zone), zone.expected) << zone.what;
}

// A row of ten 4 x 4 dots at 300 dpi, with the given gaps between neighbours.
int ChainedDotsOfRow(const std::vector<int>& gaps) {
  CImage image;
  EXPECT_TRUE(image.CreateCleared({400, 60}, {300, 300}, 1));
  int left = 20;
  for (size_t i = 0; i <= gaps.size(); ++i) {
    const RECT dot = {left, 20, left + 4, 24};
    EXPECT_TRUE(image.InvertRect(&dot));
    if (i < gaps.size()) left += 4 + gaps[i];
  }
  FillingContext context;
  context.xres = context.yres = 300;
  context.speck_size = 3;
  context.hist_len = 150;
  context.height_hist.assign(context.hist_len, 0);
  context.dot_max_width = context.dot_max_height = 10;
  context.image = &image;
  context.zone_rect = image.Bounds();
  MeasureDotZone(context);
  EXPECT_EQ(context.comps.size(), gaps.size() + 1);
  return context.chained_dots;
}

TEST(FillingScores, ARowOfDotsIsRegularWhenThreeQuartersOfItsGapsAgree) {
  EXPECT_EQ(ChainedDotsOfRow({4, 4, 4, 4, 4, 4, 4, 4, 4}), 10);
  EXPECT_EQ(ChainedDotsOfRow({4, 4, 4, 4, 4, 4, 4, 9, 4}), 10) << "7 of 9 pairs, three quarters of 10 rounded down";
  EXPECT_EQ(ChainedDotsOfRow({4, 4, 4, 4, 4, 4, 9, 4, 9}), 0) << "6 of 9 pairs";
}

}  // namespace
}  // namespace velmora::test
