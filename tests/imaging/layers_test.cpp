/*
 * Checks image-layer routines against slow reference code that recomputes each expected pixel
 * straight from its definition. A layer holds the colours, and a one-bit selector of the same size
 * marks which pixels are known. The small helpers build and read such pairs, and the two Expect
 * functions walk the window around each pixel and compare both outputs, colours and selector.
 * Smearing, filling and thinning work in place, so those tests keep a copy, a second image or
 * known input values to compare with. The last tests split a drawn page into foreground and
 * background and measure how closely the two recombine into it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "image/image_rows.h"
#include "image/worker_pool.h"
#include "imaging/filters/run_end_erosion.h"
#include "imaging/filters/thinning.h"
#include "imaging/layers/masked_smoothing.h"
#include "imaging/layers/mrc_layers.h"
#include "imaging/layers/region_fill.h"
#include "tests/support/bit_grid.h"
#include "tests/support/colour_page.h"
#include "tests/support/images.h"

namespace velmora::test {
namespace {

// The parameter is the number of threads.
class Layers : public testing::TestWithParam<int> {
  // The pool is stopped first, so that one left running by earlier code cannot keep its own thread
  // count in place of the parameter.
  void SetUp() override {
    StopWorkerPool();
    StartWorkerPool(GetParam());
  }
  void TearDown() override { StopWorkerPool(); }
};
// Each TEST_P runs once with one thread and once with four. The expected pixels do not depend on
// the count, so work divided among threads must give the same result as work done by one.
INSTANTIATE_TEST_SUITE_P(Threads, Layers, testing::Values(1, 4));

// Meant for layers of 8 or 24 bits, giving 1 or 3. A one-bit selector would give 0, so selectors
// are read through Known instead.
int Channels(const CImage& image) { return image.GetBitsPerPixel() / 8; }
uint8_t& Sample(CImage& image, int x, int y, int channel) { return image.Row(y)[x * Channels(image) + channel]; }
uint8_t Sample(const CImage& image, int x, int y, int channel) { return image.Row(y)[x * Channels(image) + channel]; }
// A pixel outside the selector counts as unknown. The bounds are tested first, so callers may pass
// window positions beyond the edge without a row being read there.
bool Known(const CImage& selector, int x, int y) {
  return Contains(selector.Bounds(), POINT{x, y}) && IsBitSet(selector.Row(y), x);
}

// Every byte of a row takes the value, so a 24-bit layer comes out gray, with equal channels.
ImagePtr Layer(SIZE size, int bits, uint8_t value = 0) {
  auto layer = std::make_unique<CImage>();
  EXPECT_TRUE(layer->CreateCleared(size, {300, 300}, bits));
  for (int y = 0; y < size.cy; ++y) std::fill_n(layer->Row(y), layer->RowBytes(), value);
  return layer;
}

ImagePtr Selector(SIZE size) {
  auto selector = std::make_unique<CImage>();
  EXPECT_TRUE(selector->CreateCleared(size, {300, 300}, 1));
  return selector;
}

// Known pixels keep their colour; an open one takes the rounded mean of the known ones in its window.
void ExpectMaskedSmoothing(const CImage& layer, const CImage& selector, int side, const CImage& out,
                           const CImage& out_selector) {
  // Sides are odd: 3 gives half 1 and offsets -1 to 1. Side 1 leaves only the pixel itself, so an
  // open pixel then finds no colour and stays open.
  const int half = side / 2;
  for (int y = 0; y < layer.Height(); ++y) {
    for (int x = 0; x < layer.Width(); ++x) {
      int count = 0;
      int sums[3] = {};
      for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
          // This also cuts the window off at the border, so near a corner the mean is taken over
          // fewer pixels and not over padding.
          if (!Known(selector, x + dx, y + dy)) continue;
          ++count;
          for (int c = 0; c < Channels(layer); ++c) sums[c] += Sample(layer, x + dx, y + dy, c);
        }
      }
      const bool known = Known(selector, x, y);
      ASSERT_EQ(Known(out_selector, x, y), known || count > 0) << x << "," << y;
      for (int c = 0; c < Channels(layer); ++c) {
        // Adding half the count rounds to nearest: a sum of 11 over 4 pixels gives (11 + 2) / 4 =
        // 3, where plain division gives 2. An open pixel with nothing known around it must be 0,
        // which also avoids dividing by zero.
        const int expected = known ? Sample(layer, x, y, c) : count ? (sums[c] + count / 2) / count : 0;
        ASSERT_EQ(Sample(out, x, y, c), expected) << x << "," << y << " side " << side;
      }
    }
  }
}

TEST_P(Layers, MaskedSmoothingEqualsItsDefinition) {
  // The widths are no multiples of 8, so the last selector byte of a row is only partly used. The
  // smallest layer is narrower than the windows of 15 and more.
  for (const SIZE size : {SIZE{7, 9}, {65, 17}, {131, 40}}) {
    for (const int bits : {8, 24}) {
      const ImagePtr layer = RandomImage(size, bits, size.cx + bits);
      const BitGrid known = BitGrid::Random(size.cx, size.cy, 30, size.cy);
      const ImagePtr selector = known.Image();
      // Beyond 15 the sums of a window no longer fit 16 bits: a band set by the tunable can be that wide.
      for (const int side : {1, 3, 7, 15, 17, 31}) {
        ImagePtr out, out_selector;
        ASSERT_EQ(MaskedSmooth(layer.get(), selector.get(), side, &out, &out_selector), REC_OK);
        ExpectMaskedSmoothing(*layer, *selector, side, *out, *out_selector);
      }
    }
  }
  // Light paper, nearly all known: the sums of a wide window pass 65535.
  const BitGrid paper = BitGrid::Random(60, 50, 95, 4);
  const ImagePtr light = Layer({60, 50}, 24, 250), paper_selector = paper.Image();
  // A full window of side 15 sums to at most 225 * 250 = 56250, which fits 16 bits, while side 17
  // can reach 289 * 250 = 72250, which does not. The sides therefore lie on both sides of the
  // limit.
  for (const int side : {15, 17, 31}) {
    ImagePtr out, out_selector;
    ASSERT_EQ(MaskedSmooth(light.get(), paper_selector.get(), side, &out, &out_selector), REC_OK);
    ExpectMaskedSmoothing(*light, *paper_selector, side, *out, *out_selector);
  }
  // Large enough to be cut into bands.
  const ImagePtr layer = RandomImage({901, 899}, 8, 9);
  const ImagePtr selector = BitGrid::Random(901, 899, 10, 9).Image();
  ImagePtr out, out_selector;
  ASSERT_EQ(MaskedSmooth(layer.get(), selector.get(), 7, &out, &out_selector), REC_OK);
  ExpectMaskedSmoothing(*layer, *selector, 7, *out, *out_selector);
}

// A plain TEST does not use the fixture above, so no pool is started for it. The three calls
// differ in their fault: a selector one row too high, a selector of 8 bits, and no layer at all.
TEST(Layers, MaskedSmoothingRefusesMismatchedImages) {
  const ImagePtr layer = Layer({10, 10}, 8), selector = Selector({10, 11}), gray_selector = Layer({10, 10}, 8);
  ImagePtr out, out_selector;
  EXPECT_EQ(MaskedSmooth(layer.get(), selector.get(), 3, &out, &out_selector), API_PARAMETER_ERR);
  EXPECT_EQ(MaskedSmooth(layer.get(), gray_selector.get(), 7, &out, &out_selector), IMG_BITSPERPIXEL_ERR);
  EXPECT_EQ(MaskedSmooth(nullptr, selector.get(), 7, &out, &out_selector), IMG_NOIMAGE_ERR);
  EXPECT_FALSE(out);
}

TEST_P(Layers, FillSpreadsTheKnownColoursOverTheWholeLayer) {
  const struct {
    SIZE size;
    RECT known;  // of the colour 77
  } kCases[] = {
      {{200, 200}, {0, 0, 8, 8}},
      {{200, 200}, {192, 192, 200, 200}},  // the smallest level must not spread its own open pixels
      {{7, 100}, {6, 99, 7, 100}},
      {{53, 9}, {20, 4, 21, 5}},
      {{64, 64}, {0, 0, 0, 0}},  // nothing known: all stays 0
  };
  for (const auto& [size, area] : kCases) {
    for (const int bits : {8, 24}) {
      const ImagePtr layer = Layer(size, bits), selector = Selector(size);
      // Rectangles exclude their right and bottom edges, so {6, 99, 7, 100} marks the single pixel
      // in the last corner. The empty rectangle marks nothing.
      for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
          SetRowBit(selector->Row(y), x);
          for (int c = 0; c < Channels(*layer); ++c) Sample(*layer, x, y, c) = 77;
        }
      }
      ASSERT_EQ(FillAll(layer.get(), selector.get()), REC_OK);
      // With a single known colour, any mean of known pixels is 77 again. Another value shows that
      // the 0 of an open pixel was mixed in or that a pixel was never reached.
      const int expected = IsEmpty(area) ? 0 : 77;
      for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) ASSERT_EQ(Sample(*layer, x, y, 0), expected) << x << "," << y;
      }
    }
  }
}

TEST(Layers, FillTakesTheNearestColours) {
  const ImagePtr layer = Layer({256, 64}, 8), selector = Selector({256, 64});
  for (int y = 0; y < 64; ++y) {
    for (int x : {0, 255}) {
      SetRowBit(selector->Row(y), x);
      layer->Row(y)[x] = x == 0 ? 10 : 250;
    }
  }
  ASSERT_EQ(FillAll(layer.get(), selector.get()), REC_OK);
  // Columns 40 and 215 both lie 40 pixels from their nearer known edge, since 255 - 215 = 40. Each
  // must have that edge's exact colour, with nothing blended in from the far side.
  for (int y = 0; y < 64; ++y) {
    EXPECT_EQ(layer->Row(y)[40], 10);
    EXPECT_EQ(layer->Row(y)[215], 250);
  }
}

// The mean of the known pixels in a window kept inside the layer, after the selector's run ends were shortened twice.
void ExpectSmear(const CImage& before, CImage& selector, int window, const CImage& after,
                 const CImage& after_selector) {
  // This changes the caller's selector, so it must be a fresh copy of the one given to SmearLayer,
  // not the one that call has already rewritten. Both rounds must come before any counting.
  ASSERT_EQ(ErosionForMRC(&selector), REC_OK);
  ASSERT_EQ(ErosionForMRC(&selector), REC_OK);
  const int width = before.Width(), height = before.Height();
  // A window that does not fit is cut to the shorter side less one: 31 on a 9 by 40 layer becomes
  // 8, half 4, so nine pixels across. Both dimensions must be at least 3, or the clamps below
  // would get a lower limit above the upper one.
  const int side = window < std::min(width, height) ? window : std::min(width, height) - 1;
  const int half = std::max(side, 3) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Near an edge the window is moved inward, not cut off. On a layer 100 wide with half 15, x
      // = 3 uses centre 15 and so columns 0 to 30.
      const int cx = std::clamp(x, half, width - half - 1), cy = std::clamp(y, half, height - half - 1);
      int count = 0;
      int sums[3] = {};
      for (int v = cy - half; v <= cy + half; ++v) {
        for (int u = cx - half; u <= cx + half; ++u) {
          if (!Known(selector, u, v)) continue;
          ++count;
          for (int c = 0; c < Channels(before); ++c) sums[c] += Sample(before, u, v, c);
        }
      }
      // Fewer than nine known pixels are too few for a mean: the pixel turns open and 0, even if
      // it was known before.
      ASSERT_EQ(Known(after_selector, x, y), count >= 9) << x << "," << y;
      // Unlike masked smoothing, this replaces known pixels as well and drops the fraction: a sum
      // of 98 over 9 gives 10, not 11.
      for (int c = 0; c < Channels(before); ++c)
        ASSERT_EQ(Sample(after, x, y, c), count >= 9 ? sums[c] / count : 0) << x << "," << y;
    }
  }
}

TEST_P(Layers, SmearEqualsItsDefinition) {
  for (const SIZE size : {SIZE{9, 40}, {100, 70}, {333, 301}}) {
    for (const int bits : {8, 24}) {
      const ImagePtr source = RandomImage(size, bits, size.cx);
      const ImagePtr layer = source->Copy();
      const BitGrid known = BitGrid::Random(size.cx, size.cy, 40, bits);
      // Two images are made from the same grid because SmearLayer overwrites one and ExpectSmear
      // erodes the other.
      const ImagePtr selector = known.Image(), original_selector = known.Image();
      ASSERT_EQ(SmearLayer(layer.get(), 31, selector.get()), REC_OK);
      ExpectSmear(*source, *original_selector, 31, *layer, *selector);
    }
  }
}

// A window of more than 65535 known pixels: their count passes 16 bits.
TEST(Layers, SmearOfAWideWindowKeepsAnEvenColour) {
  // Both dimensions exceed 301, so the window is not cut down and covers 301 * 301 = 90601 pixels.
  const SIZE size = {320, 310};
  const ImagePtr layer = Layer(size, 8, 200), selector = Selector(size);
  ASSERT_TRUE(selector->nsW32_SetRect(nullptr));
  ASSERT_EQ(SmearLayer(layer.get(), 301, selector.get()), REC_OK);
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) {
      ASSERT_EQ(layer->Row(y)[x], 200) << x << "," << y;
      ASSERT_TRUE(Known(*selector, x, y)) << x << "," << y;
    }
  }
}

TEST(Layers, SmearLeavesALayerBelowItsWindowAlone) {
  // One dimension of each size is below 3, the smallest window. The call must still succeed and
  // leave the colours untouched.
  for (const SIZE size : {SIZE{2, 50}, {50, 1}}) {
    const ImagePtr layer = RandomImage(size, 24), before = layer->Copy();
    const ImagePtr selector = BitGrid::Random(size.cx, size.cy, 50, 1).Image();
    ASSERT_EQ(SmearLayer(layer.get(), 31, selector.get()), REC_OK);
    EXPECT_EQ(AsPnm(*layer), AsPnm(*before));
  }
}

TEST(Thinning, PeelsStrokesAndShortensLineEnds) {
  BitGrid line(20, 5);
  for (int x = 5; x < 15; ++x) line.Set(x, 2);
  const ImagePtr once = line.Image();
  // The line covers columns 5 to 14. One round takes one pixel off each end, so 5 and 14 turn
  // white while 6 and 13 stay black.
  ASSERT_EQ(Thinning(once.get(), 1), REC_OK);
  EXPECT_EQ(ToPicture(*once).At(5, 2), 255);
  EXPECT_EQ(ToPicture(*once).At(6, 2), 0);
  EXPECT_EQ(ToPicture(*once).At(13, 2), 0);
  EXPECT_EQ(ToPicture(*once).At(14, 2), 255);

  // A bar nine pixels thick becomes a line of at most two, and nothing of it is lost in the middle.
  BitGrid bar(60, 21);
  for (int y = 6; y < 15; ++y) {
    for (int x = 5; x < 55; ++x) bar.Set(x, y);
  }
  const ImagePtr thinned = bar.Image();
  ASSERT_EQ(Thinning(thinned.get(), 10), REC_OK);
  const Picture pixels = ToPicture(*thinned);
  // The bar covers columns 5 to 54. Its ends may shrink during the ten rounds, so the check keeps
  // ten columns away from each.
  for (int x = 15; x < 45; ++x) {
    int black = 0;
    for (int y = 0; y < 21; ++y) black += pixels.At(x, y) == 0;
    EXPECT_GE(black, 1) << x;
    EXPECT_LE(black, 2) << x;
  }

  const ImagePtr gray = Layer({10, 10}, 8, 40);
  EXPECT_EQ(Thinning(gray.get(), 1), IMG_BITSPERPIXEL_ERR);
  EXPECT_EQ(gray->Row(5)[5], 40);
}

TEST(Thinning, EmptyImagesAreToldApart) {
  BitGrid white(10, 3);
  const ImagePtr image = white.Image();
  // Ten pixels use only the top two bits of the second byte. The six set here are padding, which
  // must not make a white image count as printed.
  for (int y = 0; y < 3; ++y) image->Row(y)[1] |= 0x3F;  // behind the tenth pixel
  EXPECT_TRUE(IsImgEmpty(image.get(), true));
  EXPECT_FALSE(IsImgEmpty(image.get(), false));
  SetRowBit(image->Row(2), 9);
  EXPECT_FALSE(IsImgEmpty(image.get(), true));
  for (int y = 0; y < 3; ++y) std::fill_n(image->Row(y), 2, 0xFF);
  // The row stays black in all ten pixels, as 0xC0 holds the eighth and ninth counted from zero.
  // Only its padding is cleared, which must not count as white.
  image->Row(1)[1] = 0xC0;
  EXPECT_TRUE(IsImgEmpty(image.get(), false));
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// Sharp print recombines above 28 dB. On blurred print no layers can do that; there they must do at least as well as
// the true colours of text and paper would.
TEST(MrcLayers, RecombineCloseToThePage) {
  for (const bool blurred : {false, true}) {
    for (const int dpi : {200, 300}) {
      const ColourPage page = DrawColourPage(dpi, blurred);
      // The score reached with the true text and paper colours as layers is the yardstick for
      // blurred pages, where a fixed limit would not do.
      const double truth = RecombinedPeakSignalToNoise(*page.image, *page.selector, *page.text, *page.paper);
      const SIZE full = page.image->GetSize(), half = {full.cx / 2, full.cy / 2};
      for (const SIZE background_size : {full, half}) {
        CImage foreground, background;
        ASSERT_EQ(CreateMRClayer_transition(page.image.get(), page.selector.get(), &foreground, false, full), REC_OK);
        ASSERT_EQ(CreateMRClayer_transition(page.image.get(), page.selector.get(), &background, true, background_size),
                  REC_OK);
        EXPECT_EQ(background.GetSize(), background_size);
        const double psnr = RecombinedPeakSignalToNoise(*page.image, *page.selector, foreground, background);
        const std::string name =
            (blurred ? "blurred_" : "sharp_") + std::to_string(dpi) + "_" + std::to_string(background_size.cx);
        EXPECT_GT(psnr, blurred ? truth : 28) << name;
        // The score goes into the test report even when the check passes, so a slow decline above
        // the limit can be seen.
        RecordProperty("psnr_" + name, std::to_string(psnr) + " (true colours " + std::to_string(truth) + ")");
      }
    }
  }
}

TEST(MrcLayers, SmearKeepsTheSize) {
  const ColourPage page = DrawColourPage(300, true);
  CImage smeared;
  ASSERT_EQ(CreateMRClayer_transitionNew(page.image.get(), page.selector.get(), &smeared), REC_OK);
  EXPECT_EQ(smeared.GetSize(), page.image->GetSize());
}

TEST(MrcLayers, AnEmptySelectorGivesAPlainBackgroundAndABlackForeground) {
  const ColourPage page = DrawColourPage(300, false);
  const ImagePtr blank = Selector(page.image->GetSize());
  CImage foreground, background;
  ASSERT_EQ(CreateMRClayer_transition(page.image.get(), blank.get(), &foreground, false, page.image->GetSize()),
            REC_OK);
  ASSERT_EQ(CreateMRClayer_transition(page.image.get(), blank.get(), &background, true, page.image->GetSize()), REC_OK);
  // With no pixel selected as text the foreground has no colour to take and is black, while the
  // background must equal the page byte for byte.
  EXPECT_EQ(Sample(foreground, 100, 100, 2), 0);
  EXPECT_EQ(AsPnm(background), AsPnm(*page.image));
}

}  // namespace
}  // namespace velmora::test
