/*
 * Checks the two in-place shear passes, by columns and by rows, against slow models that compute
 * each pixel's source directly. A test copies the pixels of a random image, runs one pass under a
 * write lock, and compares the outcome with the model applied to the copy. The returned matrix and
 * seams are checked as well, because they describe the same movement as the pixels.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "image/image.h"
#include "image/image_settings.h"
#include "imaging/rotate/shear.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// The pixels of an image of any packed depth, as numbers of that many bits.
struct Pixels {
  explicit Pixels(const CImage& image) : width(image.Width()), height(image.Height()), depth(image.GetBitsPerPixel()) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) values.push_back(Read(image.Row(y), x));
    }
  }
  unsigned Read(const uint8_t* row, int x) const {
    unsigned value = 0;
    // Bits are taken from the high end of each byte, so at depth 4 pixel 1 is the low half of byte
    // 0.
    for (int bit = x * depth; bit < (x + 1) * depth; ++bit) value = value << 1 | (row[bit / 8] >> (7 - bit % 8) & 1);
    return value;
  }
  unsigned At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Pixels&) const = default;

  int width, height, depth;
  std::vector<unsigned> values;
};

// A plain model of the column pass: the boundaries lie floor(k·b/|a|) columns from the centre, and a column moves one
// row further for each boundary between it and the centre; the columns left of the centre move one step more, the
// other way.
Pixels ColumnModel(const Pixels& before, int a, int b, int centre, unsigned fill) {
  const int step = a > 0 ? 1 : -1;
  // Needs a nonzero a and a positive b: the division uses |a|, and the loop ends only because the
  // boundaries grow with k.
  const auto boundaries = [&](int distance) {
    int count = 0;
    for (int64_t k = 1; int64_t{b} * k / std::abs(a) <= distance; ++k) ++count;
    return count;
  };
  Pixels after = before;
  for (int x = 0; x < before.width; ++x) {
    // With -1/20 and centre 32, column 52 has one boundary at distance 20 and shifts by -1, which
    // is up. Column 31 has none but takes the extra step and shifts by 1, which is down.
    const int shift = x >= centre ? step * boundaries(x - centre) : -step * (boundaries(centre - 1 - x) + 1);
    for (int y = 0; y < before.height; ++y) {
      const int from = y - shift;
      after.values[static_cast<size_t>(y) * before.width + x] =
          from >= 0 && from < before.height ? before.At(x, from) : fill;
    }
  }
  return after;
}

// The row pass moves row y by k·(h/2 - y)/b pixels, rounded to the nearest with halves up, with k the shear factor a/b
// scaled by 1/(1 + (a/b)²) to a whole number of b-ths.
Pixels RowModel(const Pixels& before, int a, int b, unsigned fill) {
  const double t = static_cast<double>(a) / b;
  // The cast cuts towards zero: -50/1000 gives -49.875 and so k = -49.
  const auto k = static_cast<int64_t>(t / (t * t + 1) * b);
  Pixels after = before;
  for (int y = 0; y < before.height; ++y) {
    const int64_t sum = k * (before.height / 2 - y);
    // Floor matters for negative sums, where integer division would round towards zero. With k =
    // -49 and height 41, row 0 has the sum -980, and (-980 + 500) / 1000 = -0.48 becomes -1.
    const auto shift = static_cast<int>(std::floor((static_cast<double>(sum) + b / 2) / b));
    for (int x = 0; x < before.width; ++x) {
      const int from = x - shift;
      after.values[static_cast<size_t>(y) * before.width + x] =
          from >= 0 && from < before.width ? before.At(from, y) : fill;
    }
  }
  return after;
}

unsigned FillOf(const CImage& image) {
  // One bit for each bit of the pixel, so white is 1 at depth 1 and 0xFFFFFF at depth 24. The
  // shift needs a depth below 32.
  const unsigned all = (1u << image.GetBitsPerPixel()) - 1;
  return GetDeskewPaddingValue(&image) >= 128 ? all : 0;
}

TEST(Shear, ColumnsMoveByWholeRowsAsTheirBoundariesSay) {
  StartedLibrary library;
  const struct {
    // Widths 61 at one bit and 77 at four bits end inside a byte, and 7/7 puts a boundary at every
    // column.
    int width, depth, a, b;
  } cases[] = {{64, 1, -1, 20}, {61, 1, 3, 100}, {77, 4, -2, 25}, {50, 8, 1, 7}, {33, 24, -5, 40}, {40, 8, 7, 7}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.width << " at " << test.depth << ", " << test.a << "/" << test.b);
    const ImagePtr image = RandomImage({test.width, 23}, test.depth, test.width);
    // The pass overwrites the image, so the copy has to be taken first.
    const Pixels before(*image);
    const int centre = ShearCentre(test.width, test.depth);
    ShearPass pass;
    {
      const ImageWriteLock lock(*image);
      pass = ShearColumns(*image, test.a, test.b);
    }
    EXPECT_TRUE(Pixels(*image) == ColumnModel(before, test.a, test.b, centre, FillOf(*image)));
    const double factor = static_cast<double>(test.a) / test.b;
    // Read as y' = factor * x + y - factor * centre, which leaves the centre column in place.
    EXPECT_THAT(pass.matrix, testing::ElementsAre(1, 0, 0, factor, 1, -factor * centre, 0, 0));
  }
}

TEST(Shear, TheColumnPassCentresOnAByteAndListsItsSeams) {
  StartedLibrary library;
  const ImagePtr image = RandomImage({64, 5}, 1);
  const ImageWriteLock lock(*image);
  const ShearPass pass = ShearColumns(*image, -1, 20);
  // Seams are the first columns of strips that move together: here columns 0-11 shift by 2, 12-31
  // by 1, 32-51 by 0 and the rest by -1.
  EXPECT_THAT(pass.seams, testing::ElementsAre(0, 12, 32, 52));
  EXPECT_THAT(pass.matrix, testing::ElementsAre(1, 0, 0, -0.05, 1, 1.6, 0, 0));
  // At one bit the centre must fall on a multiple of 8 pixels; at eight bits any column starts a
  // byte, so 31 will do.
  EXPECT_EQ(ShearCentre(61, 1), 32);
  EXPECT_EQ(ShearCentre(61, 8), 31);
}

TEST(Shear, RowsMoveByTheRoundedScaledFactor) {
  StartedLibrary library;
  // For -1/10 and -1/20 the scaled factor cuts to 0, so those images must come back unchanged.
  const struct {
    int width, height, depth, a, b;
  } cases[] = {{70, 41, 1, -50, 1000}, {70, 40, 1, 21, 1000}, {45, 60, 4, -3, 40},
               {30, 51, 8, 9, 50},     {25, 33, 24, -1, 10},  {20, 16, 8, -1, 20}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.height << " rows at " << test.depth << ", " << test.a << "/" << test.b);
    const ImagePtr image = RandomImage({test.width, test.height}, test.depth, test.height);
    const Pixels before(*image);
    ShearPass pass;
    {
      const ImageWriteLock lock(*image);
      pass = ShearRows(*image, test.a, test.b);
    }
    EXPECT_TRUE(Pixels(*image) == RowModel(before, test.a, test.b, FillOf(*image)));
    const double t = static_cast<double>(test.a) / test.b;
    // The matrix must carry the cut factor that moved the pixels: -0.049 for -50/1000, not
    // -0.049875.
    const double k = static_cast<double>(static_cast<int64_t>(t / (t * t + 1) * test.b)) / test.b;
    EXPECT_THAT(pass.matrix, testing::ElementsAre(1, -k, k * (test.height / 2), 0, 1, 0, 0, 0));
    // Stops the test here if the list is empty, since front() needs an element.
    ASSERT_FALSE(pass.seams.empty());
    EXPECT_EQ(pass.seams.front(), 0);
  }
}

}  // namespace
}  // namespace velmora::test
