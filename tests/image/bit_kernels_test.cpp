/*
 * Compares fast kernels on packed pixel rows with slow, obvious versions that handle one pixel at
 * a time, and adds small worked examples for capacities and bit order. ForRandomAreas drives the
 * broad comparisons: it hands each check a random BitGrid and a rectangle whose edges fall at
 * arbitrary bit positions, so partial first and last bytes are exercised. Tests that modify pixels
 * work on a copy and compare the whole grid, so a stray change outside the rectangle also fails.
 * Random sources have fixed seeds, which makes a failing round repeatable.
 */
#include <gmock/gmock.h>

#include "image/contour/bit_access.h"
#include "image/kernels/line_transfer.h"
#include "image/kernels/pack_line.h"
#include "image/kernels/path_pixels.h"
#include "image/kernels/runs.h"
#include "image/kernels/shear.h"
#include "tests/support/bit_grid.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;

// Collects half-open runs [start, end). A pixel that does not touch the last run opens an empty
// one at x, and the increment then extends whichever run is last.
std::vector<PixelRun> NaiveRuns(int from, int to, auto belongs) {
  std::vector<PixelRun> runs;
  for (int x = from; x < to; ++x) {
    if (!belongs(x)) continue;
    if (runs.empty() || runs.back().end < x) runs.push_back({x, x});
    ++runs.back().end;
  }
  return runs;
}

// Random bitmaps from blank to black, each with a random rectangle.
void ForRandomAreas(auto check) {
  std::mt19937 random(1);
  for (int i = 0; i < 600; ++i) {
    const int width = 1 + random() % 200;
    const int left = random() % width;
    // The area is never empty, and in each third round it reaches the right edge of the bitmap,
    // where a kernel must not look past the last pixel.
    const int right = i % 3 == 0 ? width : left + 1 + random() % (width - left);
    SCOPED_TRACE(i);
    check(BitGrid::Random(width, 4, std::array{0, 2, 50, 98, 100}[i % 5], i), RECT{left, 1, right, 3});
  }
}

TEST(RunKernels, RunsSearchesAndCountsEqualANaiveScan) {
  ForRandomAreas([](const BitGrid& grid, RECT area) {
    const uint8_t* row = grid.Rows()[3];
    const auto black = NaiveRuns(area.left, area.right, [&](int x) { return grid.At(x, 3); });
    const auto white = NaiveRuns(area.left, area.right, [&](int x) { return !grid.At(x, 3); });
    RunReader reader(area.left, area.right);
    EXPECT_TRUE(std::ranges::equal(reader.Black(row), black));
    EXPECT_TRUE(std::ranges::equal(reader.White(row), white));
    // The searches take the end before the start and return the end when nothing is found.
    EXPECT_EQ(FindNextBlackPixel(row, area.right, area.left), black.empty() ? area.right : black[0].start);
    EXPECT_EQ(FindNextWhitePixel(row, area.right, area.left), white.empty() ? area.right : white[0].start);
    // Searching leftwards from the right edge, the black run begins just after the last white
    // pixel, or at the left limit when there is none.
    EXPECT_EQ(RunStartLeft(row, area.right, area.left), white.empty() ? area.left : white.back().end);
    if (!black.empty()) {
      EXPECT_EQ(FindLastBlackEnd(row, area.left, area.right), black.back().end);
    }

    std::vector<uint32_t> columns(Width(area));
    // The last argument but one is a number of rows, not a bottom edge: rows 1 to 3 are counted,
    // so a column holds at most 3.
    ColumnBitCounts(grid.Rows().first, grid.Rows().stride, area.left, 1, Width(area), 3, columns.data());
    uint32_t total = 0;
    for (int x = area.left; x < area.right; ++x) {
      EXPECT_EQ(columns[x - area.left], grid.At(x, 1) + grid.At(x, 2) + grid.At(x, 3));
      total += columns[x - area.left];
    }
    EXPECT_EQ(CountBitsInRect(grid.Rows().first, grid.Rows().stride, area.left, 1, Width(area), 3), total);
  });
}

TEST(RunKernels, ListsNeedRoomForTheirTerminator) {
  const uint8_t row[] = {0xF0, 0xFF, 0x07, 0xC0};
  std::vector<PixelRun> runs(4);
  // Three runs need four entries because the terminator takes one; the returned count leaves it
  // out. The run 21 to 26 joins the end of 0x07 to the start of 0xC0 across a byte boundary.
  EXPECT_EQ(GetRuns(row, runs.data(), 3, 3, 30), kRunListFull);
  EXPECT_EQ(GetRuns(row, runs.data(), 4, 3, 30), 3);
  EXPECT_THAT(runs, ElementsAre(PixelRun{3, 4}, PixelRun{8, 16}, PixelRun{21, 26}, kRunTerminator));
  // The last run ends at the end of the span, not at a change.
  EXPECT_EQ(GetRuns(row, runs.data(), 2, 0, 12), kRunListFull);
  EXPECT_EQ(GetRuns(row, runs.data(), 3, 0, 12), 2);
  EXPECT_THAT(std::span(runs).first(3), ElementsAre(PixelRun{0, 4}, PixelRun{8, 12}, kRunTerminator));
  ShortRun short_runs[2];
  EXPECT_EQ(GetRunsShrt(row, short_runs, 2, 5, 12), 1);
  EXPECT_THAT(short_runs, ElementsAre(ShortRun{8, 12}, kShortRunTerminator));

  const uint8_t gray[] = {200, 10, 10, 50, 200, 5, 200, 1, 1};
  EXPECT_EQ(GetRunsGray(gray, runs.data(), 2, 0, 9, 50), kRunListFull);
  // Gray runs hold values strictly below the threshold, so the 50 at index 3 belongs to none. Here
  // a capacity of 3 is enough for three runs.
  EXPECT_EQ(GetRunsGray(gray, runs.data(), 3, 0, 9, 50), 3);
  EXPECT_THAT(runs, ElementsAre(PixelRun{1, 3}, PixelRun{5, 6}, PixelRun{7, 9}, kRunTerminator));

  int gaps[4] = {};
  // The gap of 4 between 4 and 8 is bridged and counted in gaps; the gap of 5 after 16 is not, and
  // the run 21 to 26, 5 long, is dropped. Bridging must come before dropping, since the run 0 to 4
  // is shorter still.
  EXPECT_EQ(GetRuns(row, runs.data(), 4, 0, 32, 4, 5, gaps), 1);
  EXPECT_EQ(runs[0], (PixelRun{0, 16}));
  EXPECT_EQ(gaps[0], 1);
}

TEST(BitRects, ChangeExactlyTheirRectangle) {
  ForRandomAreas([](const BitGrid& grid, RECT area) {
    // The second operand is wider than the first, so a kernel has to advance each side by its own
    // stride.
    const BitGrid other = BitGrid::Random(grid.Bounds().right + 20, 4, 50, 7);
    const auto check = [&](auto kernel, auto rule) {
      BitGrid actual = grid;
      BitGrid expected = grid;
      kernel(actual.Rows());
      grid.ForEachPixel([&](int x, int y) {
        // The rule reads the untouched grid, never the copy being built.
        if (Contains(area, POINT{x, y})) expected.Set(x, y, rule(grid.At(x, y), other.At(x, y)));
      });
      EXPECT_EQ(actual.Text(), expected.Text());
    };
    const auto alone = [&](auto kernel) {
      // These kernels take a width and a height; the paired ones below take right and bottom
      // edges, both exclusive.
      return [=](PixelRows rows) { kernel(rows.first, rows.stride, area.left, 1, Width(area), 2); };
    };
    const auto paired = [&](auto kernel) {
      return [=, source = other.Rows()](PixelRows rows) {
        kernel(rows.first, rows.stride, source.first, source.stride, area.left, 1, area.right, 3);
      };
    };
    const auto clear_span = [&](PixelRows rows) {
      ClearSpan span = {area.left, area.right};
      // The masks are derived from the span, so they must be set up before the first line; they
      // then serve each row.
      InitClearLineMasks(span);
      for (int y : {1, 2}) ClearLineBits(span, rows[y]);
    };
    check(alone(InvertRectBits), [](bool a, bool) { return !a; });
    check(alone(SetRectBits), [](bool, bool) { return true; });
    check(alone(ClearRectBits), [](bool, bool) { return false; });
    check(clear_span, [](bool, bool) { return false; });
    check(paired(XorBitsRect2), std::not_equal_to());
    check(paired(AndBitsRect2), std::logical_and());
    check(paired(OrBitsRect2), std::logical_or());
    // For two bools, a > b holds only when a is set and b is not, which is exactly and-not.
    check(paired(AndNotBitsRect2), std::greater());
  });
}

TEST(BitRects, NeighbourCodesEqualThePixelsAround) {
  const BitGrid grid = BitGrid::Random(27, 5, 50, 3);
  grid.ForEachPixel([&](int x, int y) {
    int code = 0;
    // Builds the code row by row without the centre: the top left pixel ends in the highest bit,
    // the bottom right in the lowest. At the borders both sides must agree on what lies outside
    // the grid.
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) code = code << 1 | grid.At(x + i % 3 - 1, y + i / 3 - 1);
    EXPECT_EQ(NeighbourCode(grid.Rows(), x, y, grid.Bounds()), code);
  });
  const BitGrid cross = {".#.", "###", ".#."};
  // The low byte 0x55 alternates because the neighbours are taken around the ring, corner and side
  // in turn. Row order would have put the cross's three black middle pixels next to each other.
  EXPECT_EQ(NBit9(cross.Rows(), 1, 1), 0x455);
  EXPECT_EQ(BBit9(cross.Rows(), 1, 1), 0x155);
}

TEST(ShearKernels, MovePixelsAndFillWhatIsVacated) {
  ForRandomAreas([](const BitGrid& grid, RECT area) {
    for (const int shift : {area.left, -area.left, area.right, -1}) {
      BitGrid moved = grid;
      ShiftLineBits(moved.Rows().first, moved.Rows().stride, 3, grid.Bounds().right, shift, 0xFF);
      BitGrid expected = grid;
      for (int x = 0; x < grid.Bounds().right; ++x) {
        // A positive shift moves pixels right. Where the source position falls outside the grid,
        // the fill value 0xFF makes the pixel black.
        expected.Set(x, 3, !Contains(grid.Bounds(), POINT{x - shift, 3}) || grid.At(x - shift, 3));
      }
      EXPECT_EQ(moved.Text(), expected.Text());
    }
  });
  const auto shifted = [](int shift, uint8_t mask) {
    std::vector<uint8_t> column = {0x11, 0x22, 0x33, 0x44};
    ShiftColumnBitsMasked(column.data(), 1, 0, 4, shift, mask, 0xFF);
    return column;
  };
  // Bits set in the mask move one row less than the others. With shift 1 the low digits stay and
  // the high digits move down one; with -2 they move up one and two rows.
  EXPECT_THAT(shifted(1, 0x0F), ElementsAre(0xF1, 0x12, 0x23, 0x34));
  EXPECT_THAT(shifted(-2, 0x0F), ElementsAre(0x32, 0x43, 0xF4, 0xFF));
  EXPECT_THAT(shifted(2, 0), ElementsAre(0xFF, 0xFF, 0x11, 0x22));
  // A shift beyond the column's height leaves only fill.
  EXPECT_THAT(shifted(-7, 0), testing::Each(0xFF));
}

TEST(PathKernels, ReadBackWhatWasWritten) {
  const PathStep steps[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 0}};
  BitGrid grid(10, 3);
  // From (6, 0) the steps lead to (7, 0), (8, 1), (8, 2) and (7, 2). Only pixels reached by a step
  // are blackened, not the start.
  WriteLineBits(grid.Rows().first, 2, 6, 0, steps);
  EXPECT_EQ(grid.Text(), (BitGrid{".......#..", "........#.", ".......##."}).Text());
  uint8_t packed = 0xFF;
  ReadLineBits(grid.Rows().first, 2, 6, 0, steps, &packed);
  // Reading does include the start: one white and four black pixels give 01111. The rest of the
  // byte is cleared, although it began as 0xFF.
  EXPECT_EQ(packed, 0x78);

  std::vector<uint8_t> pixels(27), read(15);
  const std::vector<uint8_t> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  WriteLine24(pixels.data(), 9, 0, 0, steps, values.data());
  ReadLine24(pixels.data(), 9, 0, 0, steps, read.data());
  EXPECT_EQ(read, values);
  // The third pixel of the path is (2, 1), at byte 9 + 2 * 3, and receives the third triple, 7, 8,
  // 9. This writer fills the start pixel as well.
  EXPECT_EQ(pixels[9 + 6], 7);
}

TEST(PackBitsLine, UnpacksToItsSource) {
  std::mt19937 random(5);
  for (int length = 0; length < 400; ++length) {
    for (const unsigned values : {1, 2, 256}) {
      std::vector<uint8_t> source(length), packed(PackedLineCapacity(length)), unpacked(length);
      for (uint8_t& byte : source) byte = random() % values;
      const int size = PackBitsLine(source.data(), packed.data(), length);
      EXPECT_EQ(UnpackBitsLine(unpacked.data(), length, packed.data()), size);
      EXPECT_EQ(unpacked, source);
      if (values == 1 && length == 130) {
        // A PackBits run covers at most 128 bytes and takes two. The two bytes left over are
        // stored as a literal with its header, three more, which makes 5.
        EXPECT_EQ(size, 5);
      }
    }
  }
}

}  // namespace
}  // namespace velmora::test
