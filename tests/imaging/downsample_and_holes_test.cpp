/*
 * Compares downsampling with block sums taken sample by sample, and checks which white stripes
 * through a black band are filled in again. Both tests build a synthetic image, run the filter and
 * read the resulting pixels back.
 */
#include <gtest/gtest.h>

#include "geometry/rect.h"
#include "imaging/filters/white_holes.h"
#include "imaging/resample/downsample.h"
#include "tests/support/images.h"

namespace velmora::test {
namespace {

TEST(Downsample, GivesRoundedBlockMeans) {
  const ImagePtr source = RandomImage({23, 14}, 24);
  for (int factor = 1; factor <= 4; ++factor) {
    ImagePtr result;
    ASSERT_EQ(DownsampleByFactor(*source, &result, factor), REC_OK);
    // Only whole blocks give a pixel: at factor 4 the 23 by 14 image becomes 5 by 3.
    ASSERT_EQ(result->GetSize(), (SIZE{23 / factor, 14 / factor}));
    for (int y = 0; y < result->Height(); ++y) {
      for (int i = 0; i < 3 * result->Width(); ++i) {
        // Starting from half the divisor rounds halves up: at factor 2, samples adding up to 10
        // give (2 + 10) / 4 = 3.
        int sum = factor * factor / 2;
        for (int k = 0; k < factor * factor; ++k)
          sum += source->Row(y * factor + k / factor)[(i / 3 * factor + k % factor) * 3 + i % 3];
        ASSERT_EQ(result->Row(y)[i], sum / (factor * factor));
      }
    }
  }
}

TEST(WhiteHoles, AreFilledOnlyWhenTheyAreAFault) {
  const struct {
    int width, first_column, spacing, height;
    bool filled;
  } kCases[] = {{1, 10, 16, 100, true},
                {1, 10, 16, 20, false},
                {2, 1800, 999, 100, true},
                {2, 1800, 999, 20, false},
                {2, 1500, 999, 100, false}};
  for (const auto& holes : kCases) {
    PagePainter painter(2001, 120);
    painter.Fill({0, 10, 2001, 10 + holes.height});
    // With a spacing of 999, starting at 1800 or 1500 leaves a single stripe before column 1990.
    for (int x = holes.first_column; x < 1990; x += holes.spacing) painter.Fill({x, 0, x + holes.width, 120}, 255);
    const ImagePtr image = ToImage(painter.Pixels());
    RepairWhiteHoles(*image);
    EXPECT_EQ(ToPicture(*image).At(holes.first_column, 15) == 0, holes.filled) << holes.width << " " << holes.height;
  }
}

}  // namespace
}  // namespace velmora::test
