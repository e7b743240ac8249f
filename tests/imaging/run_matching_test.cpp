/*
 * Tests matching by black and white runs from the bottom up: first the overlap sums of two runs
 * under a shift, then the run table of a tiny page, then the search for a word on a painted page.
 * The search test takes pattern and window from the same image, so the word must be found at its
 * own corner with the full score of 1000.
 */
#include "imaging/anchors/run_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "geometry/rect.h"
#include "image/image.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

TEST(RunMatching, OverlapProfilesAgreeWithDirectOverlaps) {
  std::mt19937 random(3);
  for (int trial = 0; trial < 2000; ++trial) {
    const int a = random() % 60, b = a + 1 + random() % 30, c = random() % 60, d = c + 1 + random() % 30;
    constexpr int kSize = 200;
    std::vector<int> histogram(kSize, 0);
    int slope = 0, value = 0;
    AddRunOverlap(a, b, c, d, histogram.data(), kSize, &slope, &value);
    for (int x = 0; x < kSize - 1; ++x) {
      const int direct = std::max(0, std::min(b, d + x) - std::max(a, c + x));
      ASSERT_EQ(value, direct) << a << ' ' << b << ' ' << c << ' ' << d << " at " << x;
      // The histogram holds changes of slope, so two running sums rebuild the overlap. With runs
      // 10 to 12 and 0 to 2, the overlap at shifts 8 to 12 is 0, 1, 2, 1, 0, which takes +1 at 8,
      // -2 at 10 and +1 at 12. The value is checked before it is advanced, as it starts out valid
      // for shift 0.
      slope += histogram[x];
      value += slope;
    }
  }
}

TEST(RunMatching, ExtractRunsListsBlackAndWhiteOfEachRow) {
  const test::StartedLibrary library;
  test::PagePainter painter(40, 3);
  painter.Fill({5, 0, 9, 1});   // row 0 begins and ends white
  painter.Fill({0, 1, 40, 2});  // row 1 is all black; row 2 is all white
  const auto page = test::PageOf(painter);
  RunTable table;
  ASSERT_TRUE(ExtractRuns(*page->CreateImage(II_BW), {0, 0, 40, 3}, table));
  auto pairs = [&](const std::vector<int>& ranges, int row) {
    // A row owns two entries in the range list, the begin and end offsets into the shared runs,
    // where a run is stored as its start and its excluded end.
    return std::vector<int>(table.runs.begin() + ranges[2 * row], table.runs.begin() + ranges[2 * row + 1]);
  };
  EXPECT_EQ(pairs(table.black, 0), (std::vector<int>{5, 9}));
  EXPECT_EQ(pairs(table.white, 0), (std::vector<int>{0, 5, 9, 40}));
  EXPECT_EQ(pairs(table.black, 1), (std::vector<int>{0, 40}));
  EXPECT_TRUE(pairs(table.white, 1).empty());
  EXPECT_TRUE(pairs(table.black, 2).empty());
  EXPECT_EQ(pairs(table.white, 2), (std::vector<int>{0, 40}));
}

TEST(RunMatching, FindsThePatternWhereItStandsWithAFullScore) {
  const test::StartedLibrary library;
  test::PagePainter painter(800, 500);
  const RECT word = painter.Line(300, 250, "Total", {.points = 16});
  painter.Line(100, 400, "Subtotal and tax", {.points = 16});
  const auto page = test::PageOf(painter);
  const CImage& image = *page->CreateImage(II_BW);
  RunTable pattern, window_runs;
  ASSERT_TRUE(ExtractRuns(image, word, pattern));
  const RECT window = Inflate(word, 60, 40);
  ASSERT_TRUE(ExtractRuns(image, window, window_runs));

  const std::vector<RunMatch> matches = MatchScaledRuns(SizeOf(word), pattern, pattern, window, window_runs, 100, 900);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].x, word.left);
  EXPECT_EQ(matches[0].y, word.top);
  EXPECT_EQ(matches[0].score, 1000);

  // A window exactly as wide as the word, with ten spare rows above and below, gives no match.
  const RECT narrow = {word.left, word.top - 10, word.right, word.bottom + 10};
  RunTable narrow_runs;
  ASSERT_TRUE(ExtractRuns(image, narrow, narrow_runs));
  EXPECT_TRUE(MatchScaledRuns(SizeOf(word), pattern, pattern, narrow, narrow_runs, 100, 900).empty());
}

}  // namespace
}  // namespace velmora
