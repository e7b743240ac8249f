/*
 * Checks the image operations that combine, select, count and filter pixels by working out each
 * expected pixel or bin a second time with a plain formula. The parameterised fixture makes a
 * random 8-bit image and a random 1-bit one, and keeps unpacked copies of both from before a test
 * changes them. A test runs an operation in place or into a new image, unpacks the result and
 * hands a rule for pixel (x, y) to the shared comparison; histogram tests walk the rows
 * themselves. In unpacked 1-bit images 0 is black and counts as set, and 255 is white.
 */
#include <gmock/gmock.h>

#include "image/combine/bitmap_logic.h"
#include "image/combine/layers.h"
#include "image/combine/masks.h"
#include "image/image_rows.h"
#include "image/kernels/area_histogram.h"
#include "image/kernels/convolution.h"
#include "tests/support/bit_grid.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// Each test runs without the worker pool and with it.
class PixelOperations : public testing::TestWithParam<bool> {
 protected:
  // 331 is no multiple of 8, so a 1-bit row ends inside a byte: 41 whole bytes and 3 more pixels.
  static constexpr SIZE kSize = {331, 290};

  // Gives rule the column and row of each pixel, taken from its index: in a picture 331 wide,
  // index 332 is x 1, y 1. ASSERT_EQ returns from this function only, so the first wrong pixel
  // ends the comparison but not the test that called it.
  static void ExpectPixels(const Picture& actual, auto rule) {
    for (int i = 0; i < std::ssize(actual.pixels); ++i) {
      ASSERT_EQ(actual.pixels[i], rule(i % actual.width, i / actual.width))
          << i % actual.width << "," << i / actual.width;
    }
  }

  // Members are built in this order, so the library is started before the first image is made and
  // is destroyed after the last one.
  StartedLibrary library_{GetParam() ? INIT_IMAGES : INIT_SETTINGS};
  ImagePtr gray_ = RandomImage(kSize, 8, 1);
  ImagePtr mask_ = RandomImage(kSize, 1, 2);
  // Taken before the test body runs, so rules can still read the original pixels once gray_ and
  // mask_ are overwritten.
  const Picture grays_ = ToPicture(*gray_);
  const Picture masked_ = ToPicture(*mask_);
};
INSTANTIATE_TEST_SUITE_P(Threads, PixelOperations, testing::Bool());

TEST_P(PixelOperations, BitmapsCombineOverTheirCommonArea) {
  const ImagePtr source = RandomImage({61, 400}, 1, 3);
  const Picture other = ToPicture(*source);
  // Bit 2 * a + b of each number tells whether the result is black, where a and b are 1 for a
  // black target and source pixel. AND is 8, bit 3 alone: both black. NandImgs is 4, bit 2 alone:
  // target black and source white, unlike a logical NAND, which would be 7.
  const std::pair<decltype(&AndImgs), int> truth_tables[] = {{AndImgs, 8}, {OrImgs, 14}, {XorImgs, 6}, {NandImgs, 4}};
  for (const auto& [combine, truth] : truth_tables) {
    const ImagePtr target = mask_->Copy();
    ASSERT_TRUE(combine(target.get(), source.get()));
    ExpectPixels(ToPicture(*target), [&](int x, int y) {
      // The source is 61 wide and taller than the target, so only columns from 61 on lie outside
      // the common area and keep their pixels. The plus makes the byte an int, as both returns of
      // the lambda need one type.
      if (x >= other.width) return +masked_.At(x, y);
      return truth >> (2 * !masked_.At(x, y) + !other.At(x, y)) & 1 ? 0 : 255;
    });
  }
}

TEST_P(PixelOperations, MasksSelectPixels) {
  GrayHistogram histogram, expected{};
  for (size_t i = 0; i < grays_.pixels.size(); ++i) expected[grays_.pixels[i]] += masked_.pixels[i] == 0;
  ASSERT_TRUE(MaskedHistogram(gray_.get(), mask_.get(), nullptr, histogram));
  EXPECT_EQ(histogram, expected);

  const ImagePtr image = gray_->Copy();
  ASSERT_EQ(MaskedClear(image.get(), mask_.get()), REC_OK);
  // A mask pixel is 0 or 255, so the bitwise AND gives 0 under black and the unchanged gray under
  // white. The masked copy below must then put back the cleared pixels for the image to equal
  // gray_ again.
  ExpectPixels(ToPicture(*image), [&](int x, int y) { return grays_.At(x, y) & masked_.At(x, y); });
  ASSERT_EQ(ImgCopyByMaskMt(image.get(), mask_.get(), gray_.get()), REC_OK);
  EXPECT_EQ(AsPnm(*image), AsPnm(*gray_));
  EXPECT_EQ(MaskedClear(image.get(), RandomImage({8, 8}, 1).get()), IMG_RECT_ERR);
}

TEST_P(PixelOperations, ALayerIsTheMeanOfTheSelectedPixels) {
  const ImagePtr source = RandomImage({240, 200}, 8);
  const ImagePtr mask = RandomImage({240, 200}, 1);
  const Picture pixels = ToPicture(*source), selected = ToPicture(*mask);
  CImage map, layer;
  ASSERT_EQ(CreateLayer(mask.get(), source.get(), {120, 100}, &map, &layer, true), REC_OK);
  EXPECT_EQ(layer.GetResolution(), (SIZE{150, 150}));
  // Adds up the selected pixels of the 2 by 2 block behind layer pixel (x, y), or counts them when
  // values is false. Values 10, 20 and 31 give 61 / 3 = 20. With nothing selected, std::max makes
  // the divisor 1, so the layer holds 0 and the map 255.
  const auto sum = [&](int x, int y, bool values) {
    int total = 0;
    for (int i = 0; i < 4; ++i) {
      if (selected.At(2 * x + i % 2, 2 * y + i / 2) == 0) total += values ? pixels.At(2 * x + i % 2, 2 * y + i / 2) : 1;
    }
    return total;
  };
  ExpectPixels(ToPicture(layer), [&](int x, int y) { return sum(x, y, true) / std::max(sum(x, y, false), 1); });
  ExpectPixels(ToPicture(map), [&](int x, int y) { return sum(x, y, false) ? 0 : 255; });
}

TEST_P(PixelOperations, ImagesMergeByWeight) {
  const ImagePtr other = RandomImage(kSize, 8, 5);
  const Picture others = ToPicture(*other);
  ASSERT_EQ(MergeImages(gray_.get(), 1500, other.get(), -400), REC_OK);
  ExpectPixels(ToPicture(*gray_), [&](int x, int y) {
    // Weights are in 1024ths and 512 rounds to the nearest: grays 100 and 50 give (150000 - 20000
    // + 512) >> 10 = 127. The negative weight can take the sum below 0 and the large one above
    // 255, hence the clamp.
    return std::clamp((grays_.At(x, y) * 1500 - others.At(x, y) * 400 + 512) >> 10, 0, 255);
  });
  ASSERT_EQ(MergeLayers(gray_.get(), other.get(), 300), REC_OK);
  EXPECT_EQ(AsPnm(*gray_), AsPnm(*other));
  EXPECT_EQ(MergeImages(gray_.get(), 1, RandomImage({8, 8}, 8).get(), 1), API_PARAMETER_ERR);
}

TEST_P(PixelOperations, LayersPaintByAlphaOrKey) {
  const ImagePtr page = ToImage(Picture(3, 1, 100), 24);
  const ImagePtr layer = RandomImage({3, 1}, 32);
  // One colour with alpha 0, 128 and 255. Over the page's 100, alpha 128 gives (200 * 128 + 100 *
  // 127) / 255 = 150, or 0x96, in one channel and 100 * 127 / 255 = 49, or 0x31, in the others.
  // The 0xC8 moves from the highest colour byte to the lowest because layer and page hold their
  // channels in opposite orders.
  for (int x = 0; x < 3; ++x) layer->SetPixel(x, 0, std::array{0x00C80000u, 0x80C80000u, 0xFFC80000u}[x]);
  const auto colours = [&] { return std::vector{page->GetPixel(0, 0), page->GetPixel(1, 0), page->GetPixel(2, 0)}; };
  ASSERT_EQ(MergeLayers(page.get(), nullptr, layer.get(), nullptr, kUseLayerAlpha), REC_OK);
  EXPECT_THAT(colours(), testing::ElementsAre(0x646464, 0x313196, 0x0000C8));
  EXPECT_EQ(MergeLayers(layer.get(), nullptr, page.get(), nullptr, kUseLayerAlpha), API_PARAMETER_ERR);

  // A layer that holds red first, as the page does, gives its bytes over in their order.
  const ImagePtr red_first = RandomImage({3, 1}, 32);
  red_first->SetFormat(TOP_DOWN, COLOR_RGB);
  for (int x = 0; x < 3; ++x) red_first->SetPixel(x, 0, 0xFF0000C8u);
  const ImagePtr painted = ToImage(Picture(3, 1, 100), 24);
  ASSERT_EQ(MergeLayers(painted.get(), nullptr, red_first.get(), nullptr, kUseLayerAlpha), REC_OK);
  EXPECT_EQ(painted->GetPixel(1, 0), 0x0000C8u);

  // The copy keeps the colours painted so far, while AddLayer sets page pixels 1 and 2 to
  // 0x030201. Merging the copy back paints all but its pixels of the key colour 0x0000C8, so pixel
  // 1 returns to 0x313196 and pixel 2 stays 0x030201.
  const ImagePtr keyed = page->Copy();
  ASSERT_EQ(AddLayer(page.get(), BitGrid{".##"}.Image().get(), 0x030201), REC_OK);
  ASSERT_EQ(MergeLayers(page.get(), nullptr, keyed.get(), nullptr, 0x0000C8), REC_OK);
  EXPECT_THAT(colours(), testing::ElementsAre(0x646464, 0x313196, 0x030201));
}

// Rows of one level, as blank paper gives, are counted at once: beside rows that differ only in their last pixel.
TEST_P(PixelOperations, HistogramsCountRowsOfOneLevel) {
  for (const int width : {1, 7, 8, 9, 64, 333}) {
    Picture picture(width, 40, 255);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < width; ++x) picture.At(x, y) = static_cast<uint8_t>(y % 3 == 0 ? 255 : 10 * (y % 7));
      if (y % 4 == 1) picture.At(width - 1, y) = 3;
    }
    const ImagePtr image = ToImage(picture, 8);
    const ImageReadLock reading(*image);
    GrayHistogram histogram{}, expected{};
    AreaHistogramMt(histogram.data(), {RowsOf(*image), 8, {}}, {0, 0, width, picture.height}, 1);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < width; ++x) ++expected[picture.At(x, y)];
    }
    EXPECT_EQ(histogram, expected) << width;

    // Each run on either side of 128 counts its extreme once; a row of one level is one run.
    GrayHistogram extremes{}, expected_extremes{};
    // Beyond width 1, row 9 holds 255 and ends in 3: two runs, which count both values. Row 5
    // holds 50 and ends in 3: one dark run, which counts only the 3.
    RunExtremaHistogram(128, extremes.data(), {RowsOf(*image), 8, {}}, {0, 0, width, picture.height}, 1);
    for (int y = 0; y < picture.height; ++y) {
      int extreme = picture.At(0, y);
      for (int x = 1; x < width; ++x) {
        const int pixel = picture.At(x, y);
        if ((pixel < 128) != (extreme < 128)) {
          ++expected_extremes[extreme];
          extreme = pixel;
        }
        extreme = pixel < 128 ? std::min(extreme, pixel) : std::max(extreme, pixel);
      }
      ++expected_extremes[extreme];
    }
    EXPECT_EQ(extremes, expected_extremes) << width;
  }
}

TEST_P(PixelOperations, HistogramsCountEveryDepth) {
  for (const int depth : {4, 8, 24}) {
    const ImagePtr image = RandomImage(kSize, depth);
    const ImageReadLock reading(*image);
    // Equal weights make the order of the colour bytes irrelevant, and large ones reach the cap:
    // bytes 100, 50 and 30 give 180 * 200 / 256 = 140, while white gives 597, cut to 255.
    const HistogramSource source = {RowsOf(*image), depth, {200, 200, 200}};
    GrayHistogram histogram{}, expected{};
    AreaHistogramMt(histogram.data(), source, {3, 1, 330, 287}, 4);
    // Every pixel of 286 / 4 = 71 rows, four apart: the row after the last whole step is left out.
    for (int y = 1; y < 1 + 71 * 4; y += 4) {
      const uint8_t* row = image->Row(y);
      for (int x = 3; x < 330; ++x) {
        if (depth == 4) ++expected[row[x / 2] >> (x % 2 ? 0 : 4) & 15];
        if (depth == 8) ++expected[row[x]];
        if (depth == 24) ++expected[std::min((row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) * 200 / 256, 255)];
      }
    }
    EXPECT_EQ(histogram, expected) << depth;
    // Fewer rows than one step: no row is counted, and the histogram is still replaced.
    AreaHistogramMt(histogram.data(), source, {3, 1, 330, 4}, 4);
    EXPECT_EQ(histogram, GrayHistogram{}) << depth;
  }
  const uint8_t row[] = {200, 40, 30, 220, 250};
  GrayHistogram extremes, expected{};
  expected[200] = expected[30] = expected[250] = 1;
  // The runs are 200, then 40 and 30, then 220 and 250. The single row counts although the step is
  // 4, whereas AreaHistogramMt leaves out a last step that is not whole.
  RunExtremaHistogram(128, extremes.data(), {{row, 5}}, {0, 0, 5, 1}, 4);
  EXPECT_EQ(extremes, expected);
}

// The run extremes pixel by pixel: each depth's comparison value against its limit, on random areas, steps and
// thresholds, with weights that may be negative.
TEST(RunExtrema, EqualThePixelRules) {
  std::mt19937 random(3);
  for (int round = 0; round < 40; ++round) {
    for (const int depth : {4, 8, 24}) {
      const ImagePtr image = RandomImage({37, 23}, depth, round + 1);
      const ImageReadLock reading(*image);
      Palette palette;
      for (uint8_t& value : palette) value = static_cast<uint8_t>(random());
      const bool with_palette = depth == 8 && round % 2;
      const GrayWeights weights = round % 3 ? GetRGB() : GrayWeights{-60, 300, 16};
      const HistogramSource source = {RowsOf(*image), depth, weights, with_palette ? palette.data() : nullptr};
      const int left = static_cast<int>(random() % 30), top = static_cast<int>(random() % 20);
      const RECT area = {left, top, left + 1 + static_cast<int>(random() % (37 - left)),
                         top + 1 + static_cast<int>(random() % (23 - top))};
      const int threshold = static_cast<int>(random() % 270), row_step = 1 + static_cast<int>(random() % 4);
      const auto value_at = [&](const uint8_t* row, int x) {
        // An even pixel keeps its neighbour's bits in the low half of the byte; the rounded limit
        // and the shift in bin_of make them harmless.
        if (depth == 4) return x % 2 ? (row[x / 2] & 15) << 4 : int{row[x / 2]};
        const uint8_t* rgb = depth == 8 ? (with_palette ? &palette[3 * row[x]] : nullptr) : row + 3 * x;
        if (!rgb) return int{row[x]};
        const int sum = rgb[0] * weights.red + rgb[1] * weights.green + rgb[2] * weights.blue;
        const int clamped = std::clamp(sum, 0, 65280);
        return depth == 8 ? (sum < 0 ? 0 : sum >= 65536 ? 255 : sum >> 8) : clamped;
      };
      // At 4 bits, threshold 100 is rounded up to 112, so byte 0x6F is dark and 0x70 is not,
      // whatever the low half holds. At 24 bits the values keep eight fraction bits, so the limit
      // is scaled by 256 and extremes are chosen before the shift to a bin.
      const int limit = depth == 4 ? (threshold + 15) / 16 * 16 : depth == 24 ? threshold * 256 : threshold;
      const auto bin_of = [&](int value) { return depth == 4 ? value >> 4 : depth == 24 ? value >> 8 : value; };
      GrayHistogram histogram, expected{};
      for (int y = area.top; y < area.bottom; y += row_step) {
        const uint8_t* row = image->Row(y);
        int extreme = value_at(row, area.left);
        bool dark = extreme < limit;
        for (int x = area.left + 1; x < area.right; ++x) {
          const int value = value_at(row, x);
          if ((value < limit) == dark) {
            extreme = dark ? std::min(extreme, value) : std::max(extreme, value);
          } else {
            ++expected[bin_of(extreme)];
            extreme = value;
            dark = !dark;
          }
        }
        ++expected[bin_of(extreme)];
      }
      // Stale counts show whether the call replaces the histogram instead of adding to it. At 4
      // bits only bins 0 to 15 are compared, so the test clears the rest itself.
      histogram.fill(7);
      RunExtremaHistogram(threshold, histogram.data(), source, area, row_step);
      if (depth == 4) std::fill(histogram.begin() + 16, histogram.end(), 0);
      EXPECT_EQ(histogram, expected) << round << " " << depth;
    }
  }
}

TEST_P(PixelOperations, ConvolutionEqualsItsDefinition) {
  for (const int scale : {1, -1, 300}) {
    // The twelve weights add up to 33 + 61 * scale, the divisor passed below. Scale -1 makes it
    // -28, so a negative divisor is covered too.
    const std::vector<int> weights = {scale, 2, 0, 7, 3, 60 * scale, 1, 0, 5, 4, 2, 9};
    const ImagePtr result = convolution(gray_.get(), {weights, 4, 3, 100, 33 + 61 * scale});
    ExpectPixels(ToPicture(*result), [&](int x, int y) {
      int sum = 100, divisor = 33 + 61 * scale;
      for (int i = 0; i < 12; ++i) {
        // The kernel is applied mirrored: weight 0 meets the pixel two to the right and one below,
        // and weight 6 the pixel itself. Columns beyond the edge repeat the edge pixel, but a tap
        // in a missing row is dropped and its weight taken off the divisor.
        const POINT tap = {std::clamp(x + 2 - i % 4, 0, kSize.cx - 1), y + 1 - i / 4};
        grays_.Contains(tap.x, tap.y) ? sum += weights[i] * grays_.At(tap.x, tap.y) : divisor -= weights[i];
      }
      return std::clamp(sum / divisor, 0, 255);
    });
  }
  // The 15 by 15 kernel is taller than the 9 rows, so at most 135 of the 225 weights count. The
  // divisor must shrink with them for a flat 250 to stay 250.
  const std::vector<int> ones(225, 1);
  const ImagePtr mean = convolution(ToImage(Picture(20, 9, 250), 8).get(), {ones, 15, 15, 0, 225});
  EXPECT_THAT(ToPicture(*mean).pixels, testing::Each(250));
}

TEST(CubicUpscale8, KeepsARampStraight) {
  const uint8_t ramp[] = {0, 30, 60, 90, 120};
  uint8_t enlarged[45];
  CubicUpscale8({enlarged, 15}, {ramp, 5}, {5, 1}, 3);
  // Source pixel 1 has its centre at column 4 and pixel 3 at column 10; between them a cubic's
  // four samples all lie on the ramp. The index takes row x % 3, so all three enlarged rows are
  // visited.
  for (int x = 4; x <= 10; ++x) EXPECT_EQ(enlarged[x % 3 * 15 + x], 10 * (x - 1));
}

}  // namespace
}  // namespace velmora::test
