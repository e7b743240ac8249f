// The component labeller against a flood fill, and the order and shape of what it reports.
#include "raster/wrap/components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "raster/wrap/block_pool.h"
#include "tests/raster/raster_fixture.h"
#include "tests/support/bit_grid.h"

namespace velmora::test {
namespace {

// One component as the callback received it: the numbers the library reported, and beside them the
// pixels rebuilt from its run list, so that a test can hold the two against each other.
struct Found {
  int left, top, width, height, pixels, runs;
  std::set<std::pair<int, int>> cells;  // from the run list
  bool ordered = true;                  // bottom row first, right to left within a row
  auto Key() const { return std::tie(left, top, width, height, pixels); }
};

struct Collector {
  std::vector<Found> found;
  // The default of -1 can't equal the size of a list, so the scan runs to its end unless a test
  // sets a count.
  int stopAfter = -1;
};

// The callback given to IPWrap_ExtractComponents, with the Collector as its user pointer. It
// copies the runs into cells instead of keeping their pointers. A return of 0 lets the scan go on;
// 5 makes it stop.
int32_t Collect(IPWState*, void* user, int32_t left, int32_t top, int32_t width, int32_t height, int32_t pixels,
                int32_t runCount, TcRun* runs) {
  auto* collector = static_cast<Collector*>(user);
  Found item{left, top, width, height, pixels, runCount, {}, true};
  // Rows are implied: a run that does not lie left of the one before it with a clear column between begins the
  // next row up.
  int row = top + height - 1;
  const TcRun* previous = nullptr;
  for (const TcRun* run = runs; run; run = run->next) {
    // After a run at 4 to 6, one that ends at 2 leaves column 3 clear and belongs to the same row;
    // one that ends at 3 or beyond belongs to the row above. Two rows can't be taken for one,
    // since neighbouring rows of a connected component touch somewhere, if only at a corner, and
    // so the rightmost run of the upper row reaches at least that far.
    if (previous && run->end >= previous->start - 1) --row;
    for (int x = run->start; x <= run->end; ++x) item.cells.insert({x, row});
    previous = run;
  }
  // The steps upward must use up the height exactly: a component of three rows takes two steps.
  // Runs in another order give a different number of steps and leave row above or below top.
  item.ordered = row == top;
  collector->found.push_back(std::move(item));
  return static_cast<int>(collector->found.size()) == collector->stopAfter ? 5 : 0;
}

// A packed copy of a grid: rows of native words, first pixel in bit 31, with two words to spare on each side.
std::vector<uint32_t> Packed(const BitGrid& grid, int width, int height, int* wordsPerRow) {
  *wordsPerRow = (width + 31) / 32 + 2;
  std::vector<uint32_t> words(static_cast<size_t>(*wordsPerRow) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixel 33 is bit 30 of word 1, mask 0x40000000.
      if (grid.At(x, y)) words[y * *wordsPerRow + x / 32] |= 0x80000000u >> (x % 32);
    }
  }
  return words;
}

// Labels a whole grid and returns the components in the order of the callbacks. A connectivity of
// 1 joins pixels that touch at a corner, 0 joins those that share an edge.
class Components : public RasterTest {
 protected:
  std::vector<Found> Label(const BitGrid& grid, int width, int height, int connectivity, int minWidth = 1) {
    int wordsPerRow = 0;
    const std::vector<uint32_t> words = Packed(grid, width, height, &wordsPerRow);
    Collector collector;
    int32_t answer = 0;
    // The row stride is passed in bytes, hence the words times four. The expected 0 covers the
    // call itself; the callback's own result comes back through answer.
    EXPECT_EQ(IPWrap_ExtractComponents(state_, reinterpret_cast<const uint8_t*>(words.data()), wordsPerRow * 4, 0, 0,
                                       width, height, minWidth, 1, connectivity, &collector, Collect, &answer),
              0);
    return collector.found;
  }
};

TEST_F(Components, EqualAFloodFillOnRandomBitmapsInBothConnectivities) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // Widths run from 20 to 109 and heights from 10 to 49, so many grids cross word boundaries and
    // end inside a word: seed 1 gives 57 by 21. The seed is the sole source of variation, so a
    // failure can be repeated from the number in its message.
    const int width = 20 + static_cast<int>(seed * 37 % 90);
    const int height = 10 + static_cast<int>(seed * 11 % 40);
    const BitGrid grid = BitGrid::Random(width, height, 25 + static_cast<int>(seed * 3 % 30), seed);
    for (const bool diagonal : {false, true}) {
      std::vector<Found> found = Label(grid, width, height, diagonal ? 1 : 0);
      const std::vector<Blob> blobs =
          FloodFill(RECT{0, 0, width, height}, diagonal, [&](int x, int y) { return grid.At(x, y); });
      ASSERT_EQ(found.size(), blobs.size()) << seed;
      std::vector<std::set<std::pair<int, int>>> expected;
      for (const Blob& blob : blobs) {
        std::set<std::pair<int, int>> cells;
        for (const POINT& pixel : blob.pixels) cells.insert({pixel.x, pixel.y});
        expected.push_back(cells);
      }
      // The labeller and the flood fill find components in different orders, so both lists are
      // sorted and compared as sets of pixels. The reporting order has a test of its own.
      std::sort(expected.begin(), expected.end());
      std::vector<std::set<std::pair<int, int>>> got;
      for (const Found& item : found) {
        EXPECT_TRUE(item.ordered);
        // A set holds a pixel once, so runs that overlapped would make cells smaller than the
        // reported count.
        EXPECT_EQ(item.pixels, static_cast<int>(item.cells.size()));
        // Pairs compare by x first, so the smallest one holds the leftmost column.
        const auto [minX, maxX] = std::minmax_element(item.cells.begin(), item.cells.end());
        EXPECT_EQ(item.left, minX->first);
        got.push_back(item.cells);
      }
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, expected) << "seed " << seed << (diagonal ? " 8" : " 4") << "-connected";
    }
  }
}

TEST_F(Components, SmallShapes) {
  // The three pixels touch at corners alone: one component of three runs with diagonals, three
  // components without.
  const BitGrid vee{"#.#", ".#."};
  const std::vector<Found> eight = Label(vee, 3, 2, 1);
  ASSERT_EQ(eight.size(), 1u);
  EXPECT_EQ(eight[0].runs, 3);
  EXPECT_EQ(Label(vee, 3, 2, 0).size(), 3u);
  // A U whose arms meet only in the bottom row is reported once, with the arms' top as its top.
  const BitGrid cup{"#..#", "#..#", "####"};
  const std::vector<Found> u = Label(cup, 4, 3, 0);
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(std::tie(u[0].top, u[0].height, u[0].pixels), std::tuple(0, 3, 8));
  // The minimum width suppresses single columns.
  const BitGrid bars{"#.##", "#.##"};
  // The left column is one pixel wide and is dropped; the right bar, two wide, remains.
  EXPECT_EQ(Label(bars, 4, 2, 1, 2).size(), 1u);
  EXPECT_TRUE(Label(BitGrid(9, 9), 9, 9, 1).empty());
}

// A component is reported when it can no longer grow, not when it is first met. The left bar
// starts in the same row as the top right pixel and further left, yet comes after it because it
// goes on into row 1.
TEST_F(Components, ReportsComponentsRowByRowFromLeftToRight) {
  const BitGrid grid{"#.....#", "#..#...", "...#..#"};
  const std::vector<Found> found = Label(grid, 7, 3, 0);
  ASSERT_EQ(found.size(), 4u);
  // Last row 0: the top right pixel; last row 1: the left bar; last row 2: the middle, then the right pixel.
  EXPECT_EQ(std::tie(found[0].left, found[0].top), std::tuple(6, 0));
  EXPECT_EQ(std::tie(found[1].left, found[1].top), std::tuple(0, 0));
  EXPECT_EQ(std::tie(found[2].left, found[2].top), std::tuple(3, 1));
  EXPECT_EQ(std::tie(found[3].left, found[3].top), std::tuple(6, 2));
}

TEST_F(Components, ACallbackFailureStopsTheScan) {
  const BitGrid grid{"#.#.#"};
  int wordsPerRow = 0;
  const std::vector<uint32_t> words = Packed(grid, 5, 1, &wordsPerRow);
  Collector collector;
  // The row holds three separate pixels, so a scan that went on after the failure would collect a
  // third.
  collector.stopAfter = 2;
  int32_t answer = 0;
  EXPECT_EQ(IPWrap_ExtractComponents(state_, reinterpret_cast<const uint8_t*>(words.data()), wordsPerRow * 4, 0, 0, 5,
                                     1, 1, 1, 1, &collector, Collect, &answer),
            13);
  EXPECT_EQ(answer, 5);
  EXPECT_EQ(collector.found.size(), 2u);
  // A connectivity other than 0 or 1 is refused with a code of its own.
  EXPECT_EQ(IPWrap_ExtractComponents(state_, reinterpret_cast<const uint8_t*>(words.data()), wordsPerRow * 4, 0, 0, 5,
                                     1, 1, 1, 2, &collector, Collect, &answer),
            2);
}

TEST_F(Components, CountsBitsOfARectangle) {
  const uint32_t words[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  int64_t count = 0;
  // Columns 31 to 63 take the last bit of the first word and the whole of the second, 1 + 32 = 33,
  // so the count has to cross the word boundary.
  ASSERT_EQ(IPWrap_CountBits(state_, reinterpret_cast<const uint8_t*>(words), 31, 0, 33, 1, 1, 8, &count), 0);
  EXPECT_EQ(count, 33);
  // Here a pixel has four bits, so a width of 4 counts 16 bits.
  ASSERT_EQ(IPWrap_CountBits(state_, reinterpret_cast<const uint8_t*>(words), 3, 0, 4, 1, 4, 8, &count), 0);
  EXPECT_EQ(count, 16);
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

TEST_F(Components, RowRunsReuseTheirList) {
  IPWrap_BlockPool* pool = nullptr;
  ASSERT_EQ(
      IPWrap_PoolCreate(state_, &pool, sizeof(TcRun), 4, 0, nullptr, nullptr, IPWrap_StateAlloc, IPWrap_StateFree), 0);
  TcRun head{nullptr, -kRunListEnd, -kRunListEnd, 0};
  // The set columns are 0 to 3, 24 to 31, 32 and 63. The expected list cuts the first run to 2 to
  // 3, joins the next two across the word boundary into 24 to 32, and leaves column 63 out.
  const uint32_t row[2] = {0xF00000FFu, 0x80000001u};
  ASSERT_EQ(IPWrap_ExtractRowRuns(state_, reinterpret_cast<const uint8_t*>(row), 62, 2, &head, pool), 0);
  std::vector<std::pair<int, int>> runs;
  // The list closes with a run at kRunListEnd, matching the negative one in head, so it holds one
  // entry more than the row has runs. It is copied out before the pool goes.
  for (const TcRun* run = head.next; run; run = run->next) runs.push_back({run->start, run->end});
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{2, 3}, {24, 32}, {kRunListEnd, kRunListEnd}}));
  EXPECT_EQ(IPWrap_ExtractRowRuns(state_, reinterpret_cast<const uint8_t*>(row), 62, 2, &head, nullptr), 2);
  IPWrap_PoolDestroy(state_, &pool);
}

}  // namespace
}  // namespace velmora::test
