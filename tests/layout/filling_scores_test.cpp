// The dot-print score of the filling-method classifier, from the measures of a zone.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora::test
