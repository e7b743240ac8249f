// The outline strings, turns and layout statistics of the shape detector, on glyphs drawn pixel by pixel.
#include <gmock/gmock.h>

#include <cstring>

#include "image/contour/object_at.h"
#include "image/image.h"
#include "imaging/script/contour_strings.h"
#include "imaging/script/decision.h"
#include "imaging/script/detector.h"
#include "imaging/script/glyph_rotation.h"
#include "imaging/script/glyph_tests.h"
#include "imaging/script/layout_groups.h"
#include "imaging/script/rect_components.h"
#include "imaging/script/shape_pass.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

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

// A histogram without a peak names 0 for both peaks, so that the callers can tell it from a page too small to
// judge (-1); a peak within two bins of the end is no size.
TEST(SizeHistograms, PeaklessAndEdgePeaks) {
  CLangShapeDetector detector(Latin().data(), SCRIPT_LATIN);
  detector.components = 200;
  std::array<int, 256> histogram{};
  int main_peak = -1, second_peak = -1;
  EXPECT_EQ(ClassifySizeHistogram(detector, histogram, &main_peak, &second_peak), 2);
  EXPECT_EQ(main_peak, 0);
  EXPECT_EQ(second_peak, 0);
  histogram[30] = 100;
  histogram[253] = 100;
  EXPECT_EQ(ClassifySizeHistogram(detector, histogram, &main_peak, &second_peak), 2);
  EXPECT_EQ(main_peak, 30);
  EXPECT_EQ(second_peak, 253);
  histogram[253] = 0;
  histogram[252] = 100;
  EXPECT_EQ(ClassifySizeHistogram(detector, histogram, &main_peak, &second_peak), 0);
  EXPECT_EQ(second_peak, 252);
}

// Kana-like votes on a page of simple shapes: Japanese is the answer only when it is a candidate, and otherwise the
// rules go on to the candidates there are.
TEST(ShapeDecision, JapaneseOnlyAmongTheCandidates) {
  const auto decide = [](std::initializer_list<int> languages) {
    std::array<int, LANG_SIZE> candidates{};
    for (const int language : languages) candidates[language] = 1;
    CLangShapeDetector detector(candidates.data(), SCRIPT_LATIN | SCRIPT_CYRILLIC | SCRIPT_ASIAN);
    detector.components = 100;
    detector.segment_counts[8] = 95;
    detector.segment_counts[20] = 5;
    detector.votes.japanese[1] = 10;
    int direction = 0;
    return DecideScriptByShape(detector, &direction, false);
  };
  EXPECT_EQ(decide({LANG_ENG, LANG_JPN}), LANG_JPN);
  EXPECT_EQ(decide({LANG_ENG, LANG_CHS}), LANG_CHS);
  EXPECT_EQ(decide({LANG_ENG, LANG_RUS}), LANG_NO);
}

// Square complex glyphs on a page of mostly simple shapes, with weak Han votes leaning one way. When the votes and the
// glyphs' proportions agree, the Han votes give the orientation; when only the square glyphs speak for Han, the
// orientation comes from the upright shapes alone, and without a candidate to name the answer stays undecided.
TEST(ShapeDecision, HanAnswersTakeTheirOrientationFromWhatDecidedThem) {
  struct Outcome {
    int language;
    int direction;
    bool operator==(const Outcome&) const = default;
  };
  const auto decide = [](std::initializer_list<int> languages, bool proportions_agree, bool decision_flag) {
    std::array<int, LANG_SIZE> candidates{};
    for (const int language : languages) candidates[language] = 1;
    CLangShapeDetector detector(candidates.data(), SCRIPT_LATIN | SCRIPT_ASIAN);
    detector.components = 200;
    detector.segment_counts[8] = 190;
    detector.segment_counts[20] = 10;
    detector.complex_glyphs = 10;
    detector.square_complex_glyphs = 8;
    detector.votes.chinese[2] = 3;  // the third orientation, by a clear lead
    if (proportions_agree) detector.aspect_classes[3] = 5;
    Outcome outcome{};
    outcome.language = DecideScriptByShape(detector, &outcome.direction, decision_flag);
    return outcome;
  };
  EXPECT_EQ(decide({LANG_ENG, LANG_CHS}, true, false), (Outcome{LANG_CHS, 3}));
  EXPECT_EQ(decide({LANG_ENG, LANG_CHS}, false, false), (Outcome{LANG_CHS, 0}));
  EXPECT_EQ(decide({LANG_ENG, LANG_JPN}, false, false), (Outcome{LANG_JPN, 0}));
  EXPECT_EQ(decide({LANG_ENG, LANG_CHS, LANG_JPN}, true, true), (Outcome{kUndecidedAsianScript, 3}));
}

TEST(ContourStrings, PointsMoveAlongChainDirections) {
  struct Case {
    int direction;
    POINT expected;
  };
  for (const Case& c : {Case{0, {10, 13}}, Case{1, {17, 20}}, Case{2, {10, 27}}, Case{3, {3, 20}}, Case{9, {10, 20}}}) {
    POINT point = {10, 20};
    MovePointInDirection(point, c.direction, 7);
    EXPECT_EQ(point.x, c.expected.x) << c.direction;
    EXPECT_EQ(point.y, c.expected.y) << c.direction;
  }
}

// Three columns are read over rows 0..40: x = 10, the middle 20 and 28 (two inside the right end 30).
TEST(ContourStrings, AVerticalGapIsASingleShortRunInOneColumn) {
  constexpr int kTop = 0, kBottom = 40;
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> middle_runs;  // [start, end) rows of black in the middle column
    bool gap;
  };
  const std::vector<Case> cases = {
      {"full stroke", {{0, 40}}, false},
      {"one short bar", {{18, 27}}, true},
      {"bar of a quarter", {{10, 20}}, false},
      {"two short bars", {{5, 9}, {30, 34}}, false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    Picture picture(50, 50);
    for (int y = kTop; y < kBottom; ++y) picture.At(10, y) = picture.At(28, y) = 0;
    for (const auto& [start, end] : c.middle_runs) {
      for (int y = start; y < end; ++y) picture.At(20, y) = 0;
    }
    OneGlyph glyph(picture, {10, 0, 29, 40}, {10, 0});
    EXPECT_EQ(HasVerticalGap(glyph.detector, 10, 30, kTop, kBottom), c.gap) << c.name;
  }
}

TEST(GlyphRotation, DirectionLettersTurnForward) {
  struct Case {
    const char* in;
    int room, turns;
    const char* out;
  };
  for (const Case& c :
       {Case{"urdl", 8, 1, "rdlu"}, Case{"urdl", 8, 3, "lurd"}, Case{"urdl", 8, -1, "lurd"}, Case{"urdl", 8, 4, "urdl"},
        Case{"u?d", 8, 1, "rrl"}, Case{"urdl", 3, 0, "ur"}, Case{"", 8, 2, ""}, Case{"urdl", 1, 1, ""}}) {
    std::array<char, 8> out;
    out.fill('#');
    const int written = RotateDirectionLetters(out.data(), c.in, c.room, c.turns);
    EXPECT_STREQ(out.data(), c.out) << c.in << " by " << c.turns;
    EXPECT_EQ(written, static_cast<int>(std::strlen(c.out)));
  }
}

// Judged by a naive model: a pixel is black when it or one of its two neighbours along the spreading line was.
TEST(ImageUtilities, DilationSpreadsOnePixelAlongOneLine) {
  Picture picture(37, 23);
  unsigned state = 7;
  for (uint8_t& pixel : picture.pixels) {
    state = state * 1103515245u + 12345u;
    pixel = (state >> 16) % 9 == 0 ? 0 : 255;
  }
  for (const int mode : {kSpreadAlongColumns, kSpreadAlongRows, 5}) {
    ImagePtr image = ToImage(picture);
    ASSERT_EQ(ApplyDilationFilter(image.get(), mode), 0u);
    const Picture result = ToPicture(*image);
    const int dx = mode == kSpreadAlongColumns ? 0 : 1, dy = 1 - dx;
    const auto black = [&](int x, int y) { return picture.Contains(x, y) && picture.At(x, y) == 0; };
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const bool expected = black(x, y) || black(x - dx, y - dy) || black(x + dx, y + dy);
        ASSERT_EQ(result.At(x, y) == 0, expected) << "mode " << mode << " at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(ApplyDilationFilter(nullptr, 0), IMG_LOCKED_ERR);
}

TEST(ImageUtilities, BoxEdgesClusterWithinTenPixels) {
  CLangShapeDetector detector(Latin().data(), SCRIPT_LATIN);
  // 100 opens a cluster, 109 joins it, 110 is too far and opens the next; then ten more far apart fill all twelve.
  for (const int left : {100, 109, 110, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1301}) {
    CountEdgeCluster(detector, kSideLeft, left);
  }
  const SideClusters& left = detector.edge_clusters[kSideLeft];
  EXPECT_EQ(left[0].position, 100);
  EXPECT_EQ(left[0].count, 2);
  EXPECT_EQ(left[1].position, 110);
  EXPECT_EQ(left[1].count, 1);
  EXPECT_EQ(left[11].position, 1200);
  int counted = 0;
  for (const EdgeCluster& cluster : left) counted += cluster.count;
  EXPECT_EQ(counted, 13);  // 1300 and 1301 found no room

  detector.image_box = {5, 6, 7, 8};
  CountBoxEdges(detector);
  EXPECT_EQ(detector.edge_clusters[kSideBottom][0].position, 8);
  EXPECT_EQ(detector.edge_clusters[kSideTop][0].position, 6);
  EXPECT_EQ(detector.edge_clusters[kSideRight][0].position, 7);
  // The left side is full and 5 lies near none of its clusters.
  counted = 0;
  for (const EdgeCluster& cluster : left) counted += cluster.count;
  EXPECT_EQ(counted, 13);
}

TEST(ImageUtilities, CounterLinesAppendValuesUpToTheEndMark) {
  TempFolder folder;
  const std::string path = folder.Path("counters.txt");
  EXPECT_EQ(AppendCounterLine(path.c_str(), "first", {3, 14, -1, 99}), 0);
  EXPECT_EQ(AppendCounterLine(path.c_str(), nullptr, {7}), 0);
  EXPECT_EQ(AppendCounterLine(path.c_str(), "text only", {-1, 5}), 0);
  EXPECT_EQ(folder.Read("counters.txt"), "3\t14\tfirst\n7\t\ntext only\n");
  EXPECT_EQ(AppendCounterLine(folder.Path("missing/counters.txt").c_str(), "x", {1}), -1);
}

// A tall leading part of a Korean syllable pairs with a following part that waits before it in reading order: to
// its left on a page read in rows, above it on a page read in columns.
// The top rows of a glyph count as short on the left while their first run, in the left half, starts right of the
// box's left edge; a row that starts at the edge ends the count however many runs it holds.
TEST(GlyphEdges, ShortLeftRowsStopAtARowThatReachesTheEdge) {
  struct Case {
    std::vector<int> run_starts;  // two-pixel runs across the left half of each of the top rows
    bool short_rows;
  };
  constexpr RECT kBox = {20, 20, 80, 70};
  for (const Case& c : {Case{{22}, true}, Case{{22, 26, 30}, true}, Case{{20}, false}, Case{{20, 26, 32}, false},
                        Case{{20, 24, 28, 32, 36}, false}}) {
    Picture picture(100, 100);
    for (int y = kBox.top; y < kBox.bottom; ++y) {
      for (const int x : c.run_starts) picture.At(x, y) = picture.At(x + 1, y) = 0;
    }
    OneGlyph glyph(picture, kBox, {c.run_starts[0], kBox.top});
    SCOPED_TRACE(c.run_starts.size());
    EXPECT_EQ(CountShortLeftRows(glyph.detector, 1, 3, 0), c.short_rows);
  }
}

TEST(KoreanPairing, ALeadingPartFindsItsFollowerAlongTheReadingDirection) {
  struct Case {
    int turns;
    RECT follower;
    int votes;
  };
  constexpr RECT kGlyph = {100, 100, 120, 140};
  constexpr RECT kLeft = {75, 100, 98, 140}, kAbove = {100, 70, 120, 98};
  for (const Case& c : {Case{0, kLeft, 3}, Case{0, kAbove, 0}, Case{1, kAbove, 3}, Case{1, kLeft, 0},
                        Case{3, kAbove, 3}, Case{2, kLeft, 3}}) {
    std::array<int, LANG_SIZE> candidates{};
    candidates[LANG_KRN] = 1;
    CLangShapeDetector detector(candidates.data(), SCRIPT_ASIAN);
    detector.px100x = detector.px100y = 3;
    detector.box = detector.image_box = kGlyph;
    detector.h = detector.image_h = SizeBlock::Of(40);
    detector.w = detector.image_w = SizeBlock::Of(20);
    detector.aspect = 2.0;
    detector.dir_string = "rdlulurulu";
    detector.segment_count = 10;
    Segment& middle = detector.segments[6];
    middle.sy = middle.ey = 120;
    Segment& rise = detector.segments[8];
    rise.sx = rise.ex = 105;
    rise.sy = 130;
    rise.ey = 120;
    detector.segments[9].sy = 100;
    detector.follow_j.push_back({c.follower, c.turns, 28});
    SCOPED_TRACE(c.turns);
    EXPECT_EQ(TestKoreanShape(detector, c.turns), c.votes);
    EXPECT_EQ(detector.votes.paired_boxes[c.turns], c.votes);
    EXPECT_EQ(detector.lead.size(), c.votes == 0 ? 1U : 0U);
  }
}

}  // namespace
}  // namespace velmora::test
