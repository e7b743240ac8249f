/*
 * Checks resizing, two smoothing filters and line removal against pixel values worked out
 * beforehand or recomputed in the test. Pictures are drawn in memory, turned into images of a
 * chosen depth, handed to the call under test and read back for comparison. The fixture holds the
 * started library as a member, so it is up before a test body runs and goes down after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/rect.h"
#include "image/convert/resize.h"
#include "image/neural/neural_net.h"
#include "support/settings/setting.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

class Neurox : public testing::Test {
  StartedLibrary library_{INIT_IMAGES};
};

TEST_F(Neurox, ShrinkingAveragesTheCoveredArea) {
  Picture row(3, 1);
  row.pixels = {0, 90, 255};
  CImage result;
  ASSERT_EQ(ImgResizeImg(ToImage(row, 8).get(), {2, 1}, &result), REC_OK);
  // A target pixel covers 1.5 source pixels: (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 255) / 1.5 =
  // 200. The resolution shrinks along with its own axis.
  EXPECT_EQ(ToPicture(result).pixels, (std::vector<uint8_t>{30, 200}));
  EXPECT_EQ(result.GetResolution(), (SIZE{200, 300}));
  EXPECT_EQ(ImgResizeImg(ToImage(row, 8).get(), {0, 50}, &result), API_PARAMETER_ERR);

  // A shrink far below one dot per inch keeps a resolution of one, as every reduced copy does.
  const ImagePtr coarse = ToImage(Picture(1000, 3), 8);
  // Across, 50 * 9 / 1000 is 0.45 and is raised to 1; down, 50 * 2 / 3 gives 33.
  coarse->SetResolution({50, 50});
  ASSERT_EQ(ImgResizeImg(coarse.get(), {9, 2}, &result), REC_OK);
  EXPECT_EQ(result.GetResolution(), (SIZE{1, 33}));

  for (const int bits : {1, 4, 8, 24, 32}) {
    for (const SIZE size : {SIZE{10, 5}, SIZE{7, 3}, SIZE{10, 20}, SIZE{45, 10}}) {
      ASSERT_EQ(ImgResizeImg(ToImage(Picture(20, 10), bits).get(), size, &result), REC_OK) << bits;
      EXPECT_EQ(ToPicture(result).pixels, Picture(size.cx, size.cy).pixels) << bits;
    }
  }
}

TEST_F(Neurox, EnlargingIsBilinearWithTheBestBuildAtHand) {
  CIntSetting requested("Kernel.Img.LNN.ISA.ReqVal", STS_HIDDEN, 0),
      running("Kernel.Img.LNN.ISA.RunVal", STS_HIDDEN, 0);
  requested = -1;
  ResetErrors();
  const ImagePtr source = RandomImage({13, 9}, 8);
  CImage result;
  ASSERT_EQ(ImgResizeImg(source.get(), {40, 21}, &result), REC_OK);
  EXPECT_EQ(running, 0);
  EXPECT_EQ(LastError(), REC_OK);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Maps the centre of a target pixel back into the source and clamps it to the outermost
      // centres: x = 0 gives 0.5 * 13 / 40 - 0.5 = -0.34, so 0.
      const double u = std::clamp((x + 0.5) * 13 / 40 - 0.5, 0.0, 12.0),
                   v = std::clamp((y + 0.5) * 9 / 21 - 0.5, 0.0, 8.0);
      double expected = 0;
      for (int i = 0; i < 13 * 9; ++i) {
        expected += source->Row(i / 13)[i % 13] * std::max(1 - std::abs(u - i % 13), 0.0) *
                    std::max(1 - std::abs(v - i / 13), 0.0);
      }
      ASSERT_NEAR(result.Row(y)[x], expected, 0.7);
    }
  }
}

TEST_F(Neurox, BothFiltersCalmNoiseAndOnlyGaussBlursEdges) {
  PagePainter painter(40, 40);
  painter.Fill({0, 0, 20, 40}, 50);
  painter.Fill({20, 0, 40, 40}, 200);
  const ImagePtr blurred = ToImage(WithNoise(painter.Pixels(), 6), 8), calmed = blurred->Copy();
  ASSERT_EQ(Gauss(blurred.get(), 0, 2, 0), REC_OK);
  ASSERT_EQ(Bilateral(calmed.get(), 9, 25, 3), REC_OK);
  for (int y = 0; y < 40; ++y) {
    EXPECT_NEAR(blurred->Row(y)[5], 50, 5);
    // The edge lies half a pixel beyond the centre of column 19, and about 0.4 of a Gaussian with
    // a spread of 2 falls past that point.
    EXPECT_NEAR(blurred->Row(y)[19], 50 + 150 * 0.4, 6);
    EXPECT_NEAR(calmed->Row(y)[19], 50, 5);
  }
  EXPECT_EQ(Gauss(ToImage(painter.Pixels(), 1).get(), 3, 1, 1), IMG_BITSPERPIXEL_ERR);
}

TEST_F(Neurox, LineRemovalKeepsCrossingStrokes) {
  PagePainter painter(200, 200);
  painter.Fill({80, 70, 85, 130});
  const Picture stroke = painter.Pixels();
  // The line is 3 rows thick and drops one row per 20 columns, so its middle runs from (10, 96) to
  // (189, 105).
  for (int x = 10; x < 190; ++x) painter.Fill({x, 95 + x / 20, x + 1, 98 + x / 20});
  const ImagePtr level = ToImage(painter.Pixels()), upright = ToImage(TurnedRight(painter.Pixels()));
  ASSERT_EQ(ImgRemoveLine(level.get(), {10, 96}, {189, 105}), REC_OK);
  ASSERT_EQ(ImgRemoveLine(upright.get(), {94, 189}, {103, 10}), REC_OK);
  EXPECT_EQ(ToPicture(*level).pixels, stroke.pixels);
  EXPECT_EQ(ToPicture(*upright).pixels, TurnedRight(stroke).pixels);
}

}  // namespace
}  // namespace velmora::test
