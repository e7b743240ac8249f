/*
 * Checks the image filters by working out every output value again from the plain definition of
 * the filter. Most filters work in place, so the expected values come from the bit grid or from a
 * copy taken before the call. ExpectSame walks the output and compares two functions of x and y,
 * ExpectBits adapts it to 1-bit images, and SumOver and CodeAt supply the windows. The
 * parameterized tests run with one and with four worker threads; the rolling sums are tested once,
 * outside that fixture.
 */
#include <gtest/gtest.h>

#include <functional>

#include "image/worker_pool.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/integral_image.h"
#include "imaging/filters/median.h"
#include "imaging/filters/morphology.h"
#include "imaging/filters/pixel_counts.h"
#include "imaging/filters/separable_filter.h"
#include "tests/support/bit_grid.h"

namespace velmora::test {
namespace {

// The widths cover a row shorter than a byte, whole bytes, one pixel over whole bytes, and a
// larger odd size.
constexpr SIZE kSizes[] = {{7, 9}, {64, 8}, {65, 17}, {331, 283}};

// The parameter is the number of threads.
class Filters : public testing::TestWithParam<int> {
  void SetUp() override {
    StopWorkerPool();
    StartWorkerPool(GetParam());
  }
  void TearDown() override { StopWorkerPool(); }
};
INSTANTIATE_TEST_SUITE_P(Threads, Filters, testing::Values(1, 4));

// With rubbish in the bits behind each row.
ImagePtr Dirty(const BitGrid& grid) {
  ImagePtr image = grid.Image();
  // The bits are only added behind the last pixel, so the picture is unchanged and the grid still
  // describes it. A filter that lets these bits into its windows would differ from the model in
  // the last columns.
  for (int y = 0; y < image->Height(); ++y) image->Row(y)[image->RowBytes() - 1] |= ~PixelsBefore(image->Width());
  return image;
}

template <class Actual, class Expected>
void ExpectSame(SIZE size, Actual actual, Expected expected) {
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x)
      ASSERT_EQ(actual(x, y), expected(x, y)) << x << "," << y << " of width " << size.cx;
  }
}

template <class Expected>
void ExpectBits(const CImage& image, Expected expected) {
  ExpectSame(
      image.GetSize(), [&](int x, int y) { return IsBitSet(image.Row(y), x); }, expected);
}

template <class Value>
int SumOver(const RECT& area, Value value) {
  int sum = 0;
  for (int i = 0; i < Area(area); ++i) sum += value(area.left + i % Width(area), area.top + i / Width(area));
  return sum;
}

// A reach of 1 gives the 3 by 3 window centred on the pixel, and a reach of 4 gives 9 by 9.
RECT Around(int x, int y, int reach) { return Inflate({x, y, x + 1, y + 1}, reach, reach); }

// The window starts one pixel above and to the left whatever its side, and its first pixel ends up
// in the highest bit. Side 2 therefore ends at the pixel itself, side 3 is centred on it, and side
// 4 reaches two pixels to the right and below.
unsigned CodeAt(const BitGrid& grid, int x, int y, int side) {
  unsigned code = 0;
  for (int i = 0; i < side * side; ++i) code = code << 1 | grid.At(x - 1 + i % side, y - 1 + i / side);
  return code;
}

TEST_P(Filters, MorphologyEqualsItsDefinition) {
  const struct {
    RECERR (*erode)(CImage*), (*dilate)(CImage*);
    // Each octal digit is one row of the 3 by 3 code: 0272 is 010, 111, 010, a cross, and 0660 is
    // the pixel with its left, upper and upper left neighbours.
    unsigned element;
  } kCases[] = {
      {ImgErosion3, ImgDilatation3, 0660}, {ImgErosion4, ImgDilatation4, 0272}, {ImgErosion8, ImgDilatation8, 0777}};
  for (const auto& [erode, dilate, element] : kCases) {
    EXPECT_EQ(erode(nullptr), IMG_NOIMAGE_ERR);
    for (const SIZE size : kSizes) {
      const BitGrid dark = BitGrid::Random(size.cx, size.cy, 88, 1), light = BitGrid::Random(size.cx, size.cy, 12, 2);
      const ImagePtr eroded = Dirty(dark), dilated = Dirty(light);
      ASSERT_EQ(erode(eroded.get()) | dilate(dilated.get()), REC_OK);
      // Erosion needs every pixel of the element to be black, whereas dilation below needs just
      // one.
      ExpectBits(*eroded, [&](int x, int y) { return (CodeAt(dark, x, y, 3) & element) == element; });
      ExpectBits(*dilated, [&](int x, int y) { return (CodeAt(light, x, y, 3) & element) != 0; });
    }
  }
}

TEST_P(Filters, TablesApplyToTheBlocksThatSelectThem) {
  // Sixteen bits index a 4 by 4 window; the 3 by 3 filter uses the first 512 entries and the 2 by
  // 2 filter the first 16. Entry 0 stays 0, so an all-white window gives white.
  std::vector<uint8_t> table(1 << 16);
  std::mt19937 random(5);
  for (size_t code = 1; code < table.size(); ++code) table[code] = random() & 1;
  const std::array<const uint8_t*, 2> tables = {nullptr, table.data()};
  for (const SIZE size : kSizes) {
    const BitGrid grid = BitGrid::Random(size.cx, size.cy, 6, 3);
    const ImagePtr map = RandomImage({size.cx / 8 + 1, size.cy / 8 + 1}, 8);
    for (int y = 0; y < map->Height(); ++y) {
      // The map holds 0, 1 and 2: 0 selects the null table, 1 the real one, and 2 lies past the
      // end of the array. Blocks with 0 or 2 must come out unchanged.
      for (int x = 0; x < map->Width(); ++x) map->Row(y)[x] = (x + y + 1) % 3;
    }
    for (const int side : {3, 4}) {
      const ImagePtr image = Dirty(grid);
      ASSERT_EQ((side == 3 ? CustomFilt9 : CustomFilt16)(image.get(), map.get(), tables), REC_OK);
      ExpectBits(*image, [&](int x, int y) {
        return map->Row(y / 8)[x / 8] == 1 ? table[CodeAt(grid, x, y, side)] != 0 : grid.At(x, y);
      });
    }
    const ImagePtr image = Dirty(grid);
    // This filter takes no map, so the table applies to every pixel.
    ASSERT_EQ(CustomFilt4(image.get(), table.data()), REC_OK);
    ExpectBits(*image, [&](int x, int y) { return table[CodeAt(grid, x, y, 2)] != 0; });
  }
}

TEST_P(Filters, CodesAndCountsEqualTheirWindows) {
  std::mt19937 random(11);
  // Each entry is a mask of columns within a block rather than a plain yes or no: 0x80 counts the
  // window only when its pixel lies in the first column of the block.
  std::array<uint8_t, 512> table;
  for (uint8_t& entry : table) entry = random() % 3 == 0 ? 0 : static_cast<uint8_t>(random());
  table[0] = 0;
  for (const SIZE size : kSizes) {
    const BitGrid grid = BitGrid::Random(size.cx, size.cy, 30, 7);
    const ImagePtr image = Dirty(grid);
    CImage codes;
    ASSERT_EQ(NeighbourhoodCode9(image.get(), &codes), REC_OK);
    ASSERT_EQ(codes.GetBitsPerPixel(), 16);
    ExpectSame(
        size, [&](int x, int y) { return unsigned{reinterpret_cast<const uint16_t*>(codes.Row(y))[x]}; },
        [&](int x, int y) { return CodeAt(grid, x, y, 3); });

    // Every other block is counted; the marked ones start at kCountedBlock plus a little.
    const ImagePtr counts = RandomImage({size.cx / 8 + 1, size.cy / 8 + 1}, 8, 9);
    // A marked block starts at 31 at most and gains at most 64, one for each pixel, so its count
    // stays at 95 or below and does not reach bit 7.
    for (int y = 0; y < counts->Height(); ++y) {
      for (int x = 0; x < counts->Width(); ++x)
        counts->Row(y)[x] = (x + y) % 2 ? kCountedBlock | (counts->Row(y)[x] & 0x1F) : counts->Row(y)[x] & 0x7F;
    }
    const ImagePtr before = counts->Copy();
    ASSERT_EQ(CustomFilt9Count(counts.get(), image.get(), table.data()), REC_OK);
    // The last row and column repeat; above and left is white.
    const auto repeating = [&](int x, int y) { return grid.At(std::min(x, size.cx - 1), std::min(y, size.cy - 1)); };
    ExpectSame(
        {counts->Width(), counts->Height()}, [&](int x, int y) { return counts->Row(y)[x]; },
        [&](int column, int row) {
          uint8_t expected = before->Row(row)[column];
          if (!(expected & kCountedBlock)) return expected;
          // Blocks at the edge are cut to the image: at width 65 the last block holds one column,
          // and at width 64 the extra map column holds none and keeps its starting value.
          for (int y = 8 * row; y < std::min(8 * row + 8, size.cy); ++y) {
            for (int x = 8 * column; x < std::min(8 * column + 8, size.cx); ++x) {
              unsigned code = 0;
              for (int i = 0; i < 9; ++i) code = code << 1 | repeating(x - 1 + i % 3, y - 1 + i / 3);
              expected += (table[code] & (0x80 >> x % 8)) != 0;
            }
          }
          return expected;
        });
  }
}

TEST_P(Filters, MapMediansTakeTheMajorityOfWhatTheMapHolds) {
  for (const SIZE size : kSizes) {
    const ImagePtr flags = RandomImage(size, 8, 3), ones = RandomImage(size, 8, 4);
    for (int y = 0; y < size.cy; ++y) {
      // Turns the random bytes into 0 or 1, so that a sum over a window is a count of ones.
      for (int x = 0; x < size.cx; ++x) ones->Row(y)[x] = ones->Row(y)[x] > 120;
    }
    const ImagePtr flags_before = flags->Copy(), ones_before = ones->Copy();
    ASSERT_EQ(Median3GrayBW(flags.get()) | Median5GrayBW(ones.get()), REC_OK);
    const auto flag = [&](int x, int y) {
      return Contains(RectOfSize(size), POINT{x, y}) && (flags_before->Row(y)[x] & kMapFlag) != 0;
    };
    const auto one = [&](int x, int y) { return Contains(RectOfSize(size), POINT{x, y}) ? ones_before->Row(y)[x] : 0; };
    ExpectSame(
        size, [&](int x, int y) { return flags->Row(y)[x]; },
        [&](int x, int y) {
          // The first and last rows have only six pixels of the window inside the image, so four
          // suffice there. The side columns still need five, and a corner needs all four of its
          // pixels.
          const int majority = y == 0 || y == size.cy - 1 ? 4 : 5;
          const bool set = SumOver(Around(x, y, 1), flag) >= majority;
          // Only the flag bit is replaced; the other bits of the map byte must survive.
          return static_cast<uint8_t>((flags_before->Row(y)[x] & ~kMapFlag) | (set ? kMapFlag : 0));
        });
    ExpectSame(
        size, [&](int x, int y) { return ones->Row(y)[x]; },
        [&](int x, int y) {
          // The two outermost rows at the top and bottom become 0. Columns have no such rule:
          // outside pixels count as 0, so column 0 needs 13 of its 15 inside pixels.
          const bool inner = y >= 2 && y < size.cy - 2;
          return static_cast<uint8_t>(inner && SumOver(Around(x, y, 2), one) >= 13 ? kMapFlag : 0);
        });
  }
}

TEST_P(Filters, BilevelMediansTakeTheMajority) {
  for (const SIZE size : kSizes) {
    const BitGrid grid = BitGrid::Random(size.cx, size.cy, 50, 4);
    // Rows repeat beyond the top and bottom, and column 0 beyond the left. On the right, width 64
    // repeats column 63, but width 65 lets x reach 65, a column outside the grid.
    const auto repeating = [&](int x, int y) {
      return grid.At(std::clamp(x, 0, size.cx - (size.cx % 8 == 0)), std::clamp(y, 0, size.cy - 1));
    };
    const ImagePtr small = Dirty(grid), large = Dirty(grid);
    ASSERT_EQ(Median(small.get(), 3) | Median(large.get(), 9), REC_OK);
    ExpectBits(*small, [&](int x, int y) { return SumOver(Around(x, y, 1), repeating) >= 5; });
    // The 9 by 9 window has 81 pixels, so more than 40 is a majority. Here the grid is read
    // without repeating its border.
    ExpectBits(*large,
               [&](int x, int y) { return SumOver(Around(x, y, 4), std::bind_front(&BitGrid::At, &grid)) > 40; });
  }
}

TEST_P(Filters, ColourMedianEqualsSorting) {
  // A width of 4 has no room for the 5 by 5 window, so that image must stay as it is; at 5 by 5
  // only the centre pixel changes.
  for (const SIZE size : {SIZE{4, 40}, {5, 5}, {67, 31}}) {
    const ImagePtr source = RandomImage(size, 24), image = source->Copy();
    ASSERT_EQ(Median(image.get(), 5), REC_OK);
    ExpectSame(
        {3 * size.cx, size.cy}, [&](int x, int y) { return image->Row(y)[x]; },
        [&](int x, int y) {
          if (!Contains(source->Bounds(), Around(x / 3, y, 2))) return source->Row(y)[x];
          std::array<uint8_t, 25> values;
          // Steps of three bytes stay within one colour channel, so each channel has its own
          // median.
          for (int i = 0; i < 25; ++i) values[i] = source->Row(y - 2 + i / 5)[x + 3 * (i % 5 - 2)];
          std::ranges::sort(values);
          return values[12];
        });
  }
}

TEST_P(Filters, SeparableFilterEqualsTwoPlainPasses) {
  static constexpr int kSharpen[] = {-2, 9, -1};
  // Kernels of ones take moving sums in place of the taps.
  static constexpr int kBox3[] = {1, 1, 1};
  static constexpr int kBox7[] = {1, 1, 1, 1, 1, 1, 1};
  static constexpr int kBox15[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (const LineKernel kernel : {LineKernel{kSoftBlurWeights},
                                  {kSoftBlurWeights, 11},
                                  {kSharpen, 5},
                                  {kBox3},
                                  {kBox7, 7},
                                  {kBox7, 8},
                                  {kBox15}}) {
    // At the borders the missing taps are dropped and the remaining weights become the divisor.
    // With the sharpening kernel, values 100 and 50 at the start of a line give (900 - 50 + 4) / 8
    // = 106.
    const auto convolve = [&](int at, int length, auto value) {
      const int reach = kernel.weights.size() / 2, first = std::max(at - reach, 0),
                end = std::min(at + reach + 1, length);
      int sum = 0, divisor = 0;
      for (int i = first; i < end; ++i) {
        sum += kernel.weights[i - at + reach] * value(i);
        divisor += kernel.weights[i - at + reach];
      }
      // The norm applies only where the whole kernel fits: values 10, 20, 30 under the sharpening
      // kernel with norm 5 give (130 + 2) / 5 = 26.
      if (kernel.norm != 0 && end - first > 2 * reach) divisor = kernel.norm;
      return std::clamp((sum + divisor / 2) / divisor, 0, 255);
    };
    for (const SIZE size : kSizes) {
      // An image smaller than the kernel is left as it is, which the plain passes do not model.
      if (std::ssize(kernel.weights) > std::min(size.cx, size.cy)) continue;
      const int step = size.cx < 100 ? 3 : 1;
      const ImagePtr source = RandomImage(size, 8 * step), image = source->Copy();
      ASSERT_EQ(SeparableFilter(image.get(), nullptr, kernel, kernel), REC_OK);
      ExpectSame(
          {step * size.cx, size.cy}, [&](int x, int y) { return image->Row(y)[x]; },
          [&](int x, int y) {
            // The inner call is the pass along the row, already rounded and clamped before the
            // pass down the column uses it. Swapping the passes could change the rounding.
            return convolve(y, size.cy, [&](int row) {
              return convolve(x / step, size.cx,
                              [&](int column) { return source->Row(row)[column * step + x % step]; });
            });
          });
    }
  }
}

TEST_P(Filters, IntegralImagesSumAndWrap) {
  const SIZE size = {45, 31};
  for (const int depth : {1, 8, 24}) {
    const ImagePtr image = RandomImage(size, depth);
    const auto value = [&](int x, int y) -> int {
      const uint8_t* row = image->Row(y);
      // The three weights add up to 256, so the shift by 8 keeps the gray within 0 to 255.
      return depth == 1   ? IsBitSet(row, x)
             : depth == 8 ? row[x]
                          : (77 * row[3 * x] + 150 * row[3 * x + 1] + 29 * row[3 * x + 2]) >> 8;
    };
    CImage narrow, wide;
    ASSERT_EQ(SumImg16Mt(image.get(), &narrow) | SumImg32Mt(image.get(), &wide), REC_OK);
    // The sums have one more row and column than the image: cell (x, y) holds everything above and
    // to the left of pixel (x, y), so the first row and column are 0. At 8 bits the total can
    // reach 45 * 31 * 255 = 355725, which the narrow sums hold modulo 65536.
    ExpectSame(
        {size.cx + 1, size.cy + 1},
        [&](int x, int y) {
          return std::pair(reinterpret_cast<uint16_t*>(narrow.Row(y))[x], reinterpret_cast<int*>(wide.Row(y))[x]);
        },
        [&](int x, int y) {
          return std::pair<uint16_t, int>(SumOver({0, 0, x, y}, value), SumOver({0, 0, x, y}, value));
        });
  }
}

TEST(RollingSums, FollowTheMaskedWindowPastTheLastRow) {
  const ImagePtr image = RandomImage({13, 6}, 24), mask = RandomImage({13, 6}, 1);
  CSumImg16 sums(image.get(), 3, 0, mask.get());
  // The image has six rows but eleven are asked for. Windows of three rows ending at row 6 or 7
  // are cut short, and from row 8 on they are empty and must give 0.
  for (int y = 0; y < 11; ++y) {
    const uint16_t *newest = nullptr, *oldest = nullptr;
    ASSERT_EQ(sums.NextRow(&newest, &oldest), REC_OK);
    for (int cell = 0; cell < 13 + 2 * sums.Pad(); ++cell) {
      // The difference of the two rows covers the last three image rows from the left edge up to
      // this cell, less the padding. Pixels outside the mask add nothing.
      const RECT window = Intersection({0, y - 2, cell - sums.Pad() + 1, y + 1}, image->Bounds());
      EXPECT_EQ(newest[3 * cell + 1] - oldest[3 * cell + 1],
                SumOver(window, [&](int i, int j) { return IsBitSet(mask->Row(j), i) * image->Row(j)[3 * i + 1]; }));
    }
  }
}

}  // namespace
}  // namespace velmora::test
