// The outline strings, turns and layout statistics of the shape detector, on glyphs drawn pixel by pixel.
#include <gmock/gmock.h>

#include "image/contour/object_at.h"
#include "image/image.h"
#include "imaging/script/contour_strings.h"
#include "imaging/script/detector.h"
#include "imaging/script/glyph_rotation.h"
#include "imaging/script/glyph_tests.h"
#include "imaging/script/layout_groups.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

std::array<int, LANG_SIZE> Latin() {
  std::array<int, LANG_SIZE> flags{};
  flags[LANG_ENG] = 1;
  return flags;
}

// A detector looking at one glyph of `picture`, whose outline starts at `start`.
struct OneGlyph {
  explicit OneGlyph(const Picture& picture, const RECT& box, POINT start)
      : image(ToImage(picture)), detector(Latin().data(), SCRIPT_LATIN) {
    detector.image = image.get();
    detector.page_width = picture.width;
    detector.page_height = picture.height;
    detector.dpi_x = detector.dpi_y = 300;
    detector.px100x = detector.px100y = 3;
    detector.image_box = box;
    detector.image_h = detector.h = SizeBlock::Of(box.bottom - box.top);
    detector.image_w = detector.w = SizeBlock::Of(box.right - box.left);
    detector.chain.assign(kLongestChain + 1, ChainCode::End);
    detector.chain_length = ImageContur(image.get(), start, detector.chain, nullptr);
    detector.chain_start = start;
  }
  ImagePtr image;
  CLangShapeDetector detector;
};

Picture Filled(int width, int height, const RECT& area) {
  Picture picture(width, height);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) picture.At(x, y) = 0;
  }
  return picture;
}

TEST(ContourStrings, AFilledSquareHasFourSides) {
  const RECT box = {20, 30, 60, 70};
  OneGlyph glyph(Filled(100, 100, box), box, {20, 30});
  ASSERT_EQ(glyph.detector.chain_length, 160);
  EXPECT_EQ(TraceContourString(glyph.detector), 4);
  EXPECT_EQ(glyph.detector.raw_string, "rdlu");
  const Segment& right_side = glyph.detector.raw_segments[1];
  EXPECT_EQ(right_side.sx, 60);
  EXPECT_EQ(right_side.sy, 30);
  EXPECT_EQ(right_side.ey, 70);
}

TEST(ContourStrings, ShortJogsStayInsideOneSide) {
  // A staircase of one-pixel steps down the right side, between long steps.
  Picture picture(200, 200);
  for (int y = 20; y < 180; ++y) {
    const int right = 120 + (y / 40) % 2;
    for (int x = 40; x < right; ++x) picture.At(x, y) = 0;
  }
  OneGlyph glyph(picture, {40, 20, 121, 180}, {40, 20});
  TraceContourString(glyph.detector);
  EXPECT_EQ(glyph.detector.raw_string, "rdlu");
}

// A comb of many teeth has more runs than are recorded: the sides after the last one still read a closing run.
TEST(ContourStrings, AnOutlineOfManyRunsIsCutSafely) {
  Picture picture(400, 100);
  for (int x = 10; x < 300; ++x) picture.At(x, 80) = 0;
  for (int tooth = 0; tooth < 70; ++tooth) {
    for (int y = 75; y < 80; ++y) picture.At(12 + 4 * tooth, y) = 0;
  }
  OneGlyph glyph(picture, {10, 75, 300, 81}, {12, 75});
  ASSERT_GT(glyph.detector.chain_length, 0);
  ASSERT_LE(glyph.detector.chain_length, kLongestTracedChain);
  const int segments = TraceContourString(glyph.detector);
  EXPECT_LE(segments, kMostSegments);
  EXPECT_EQ(glyph.detector.run_count, kMostRuns);
}

TEST(GlyphRotation, BoxesTurnInsideThePage) {
  CLangShapeDetector detector(Latin().data(), SCRIPT_LATIN);
  detector.page_width = 100;
  detector.page_height = 200;
  const RECT box = {10, 20, 30, 60};
  const auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  EXPECT_TRUE(same(RotateRect(detector, 0, box), box));
  EXPECT_TRUE(same(RotateRect(detector, 1, box), {20, 70, 60, 90}));
  EXPECT_TRUE(same(RotateRect(detector, 2, box), {70, 140, 90, 180}));
  EXPECT_TRUE(same(RotateRect(detector, 3, box), {140, 10, 180, 30}));
}

TEST(GlyphRotation, TheTurnedStringStartsAtItsTopCorner) {
  const RECT box = {20, 30, 60, 90};
  OneGlyph glyph(Filled(100, 120, box), box, {20, 30});
  TraceContourString(glyph.detector);
  for (int turns = 1; turns < kOrientations; ++turns) {
    ASSERT_GE(RotateGlyph(glyph.detector, turns), 0);
    EXPECT_EQ(glyph.detector.dir_string, "rdlu") << turns;
    EXPECT_EQ(glyph.detector.h.full, turns % 2 ? 40 : 60);
  }
}

TEST(LayoutGroups, EdgesWithinTwentyPixelsCountTogether) {
  std::vector<EdgeCount> edges;
  ++FindOrInsert(edges, 100, 0).count;
  ++FindOrInsert(edges, 120, 0).count;
  ++FindOrInsert(edges, 121, 0).count;
  ++FindOrInsert(edges, 50, 0).count;
  ASSERT_EQ(edges.size(), 3U);
  EXPECT_EQ(edges[0].coordinate, 50);
  EXPECT_EQ(edges[1].count, 2);
  EXPECT_EQ(edges[2].coordinate, 121);
}

TEST(LayoutGroups, StackedBoxesPairOnce) {
  std::vector<RECT> boxes = {{0, 0, 30, 30}, {0, 35, 30, 65}, {0, 70, 30, 100}};
  EXPECT_EQ(CountPairedBoxes(boxes), 3);
  EXPECT_TRUE(boxes.empty());
}

TEST(SizeHistograms, FewComponentsTellNothing) {
  CLangShapeDetector detector(Latin().data(), SCRIPT_LATIN);
  detector.components = 89;
  std::array<int, 256> histogram{};
  histogram[30] = 89;
  int main_peak = 0, second_peak = 0;
  EXPECT_EQ(ClassifySizeHistogram(detector, histogram, &main_peak, &second_peak), 2);
  EXPECT_EQ(ArgMaxIndex(std::array{1, 5, 5, 2}), 1);
  EXPECT_EQ(ArgMaxIndex(std::span<const int>()), 0);
}

}  // namespace
}  // namespace velmora::test
