/*
 * Splits a drawn colour page into a background picture and a foreground picture with a mask, then
 * puts the layers together again and measures how close the result comes to the drawing. The
 * yardstick is the signal-to-noise ratio that the true text and paper colours reach through the
 * same mask. Layers come from the Zelto module, from the page's own layer builder and from a block
 * of bytes that can rebuild a page. Subsample rates and tunables are global settings, so each test
 * sets them before the call that reads them, and direct calls to the module are made while a
 * ModuleUse is held.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/settings/keys/mrc.h"
#include "core/tunables/by_name.h"
#include "engine/module_store.h"
#include "engine/wrappers/zelto.h"
#include "geometry/rect.h"
#include "image/kernels/bit_words.h"
#include "page/page.h"
#include "page/page_tunables.h"
#include "page/zones/zone.h"
#include "preprocess/derived_images.h"
#include "preprocess/layers/page_layers.h"
#include "tests/support/colour_page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// The library is declared ahead of the drawing, so it starts first and is shut down last.
class MrcLayers : public testing::Test {
 protected:
  // The page gets a copy of the image, so one drawing can serve several pages and remain the
  // reference for comparison. A failed attach throws, which ends the test.
  std::unique_ptr<CPage> PageOf(const CImage& image) {
    auto page = std::make_unique<CPage>();
    if (!page->Attach(II_ORIGINAL, image.Copy())) throw std::runtime_error("no page");
    return page;
  }
  OZelto& Zelto() { return ModuleStore().Zelto(); }

  StartedLibrary library;
  ColourPage drawn = DrawColourPage(300, false);
};

TEST_F(MrcLayers, SeparateAColourPageIntoLayersThatRecombine) {
  const auto page = PageOf(*drawn.image);
  const ModuleUse use(Zelto());
  ASSERT_EQ(use.Result(), REC_OK);
  // The namespace is spelled out because inside this fixture the plain name MrcLayers means the
  // test class.
  velmora::MrcLayers layers;
  ASSERT_EQ(Zelto().GetMrcLayersNew(*page, kAllMrcLayers, nullptr, layers), REC_OK);
  // The background comes first and the foreground second; the other tests rely on this order when
  // they index the layers.
  ASSERT_EQ(layers.size(), 2u);
  const MrcLayer &background = layers[0], &foreground = layers[1];
  EXPECT_TRUE(background.picture && !background.mask && background.kind == 0);
  ASSERT_TRUE(foreground.picture && foreground.mask);
  EXPECT_EQ(foreground.kind, MrcLayer::kForeground);
  EXPECT_EQ(foreground.right, drawn.image->Width());
  const double psnr =
      RecombinedPeakSignalToNoise(*drawn.image, *foreground.mask, *foreground.picture, *background.picture);
  // The mask is the page's black-and-white image, whose strokes are bolder than the drawn ones: no layers could do
  // better through it than the true colours of text and paper.
  const double truth = RecombinedPeakSignalToNoise(*drawn.image, *foreground.mask, *drawn.text, *drawn.paper);
  EXPECT_GT(psnr, truth);
  RecordProperty("psnr", std::to_string(psnr) + " (true colours " + std::to_string(truth) + ")");

  // An area of the page gives layers of that area.
  const RECT area = {100, 50, 700, 450};
  ASSERT_EQ(Zelto().GetMrcLayersNew(*page, kMrcForeground, &area, layers), REC_OK);
  // Only the foreground was asked for, so it stands at index 0, and its mask measures 700 - 100 by
  // 450 - 50 pixels.
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].mask->GetSize(), (SIZE{600, 400}));
  EXPECT_EQ(layers[0].left, 100);
  // This area begins on the page but runs past its right side; it is refused, not clipped, and the
  // layer left from the previous call is cleared.
  const RECT outside = {1000, 0, 1300, 10};
  EXPECT_EQ(Zelto().GetMrcLayersNew(*page, kAllMrcLayers, &outside, layers), IMG_RECT_ERR);
  EXPECT_TRUE(layers.empty());
}

// Subsample rates make the pictures and the mask smaller, rounded up, over the rectangle of the whole layer; 0, 1 and
// -1 keep a layer whole.
TEST_F(MrcLayers, SubsampledLayersCoverTheirRectangleAtTheirRate) {
  const auto page = PageOf(*drawn.image);
  const ModuleUse use(Zelto());
  // The height of 401 is odd on purpose of rounding: 401 / 3 gives 134 rows, 401 / 4 gives 101 and
  // 401 / 2 gives 201.
  const RECT area = {100, 50, 700, 451};
  struct Rates {
    int background, foreground, selector;
    SIZE background_size, foreground_size, mask_size;
  };
  // The last case takes the largest rate an int can hold, where rounding up must not overflow and
  // the picture shrinks to a single pixel.
  const Rates kCases[] = {
      {3, 4, -1, {200, 134}, {150, 101}, {600, 401}},
      {2, 1, 0, {300, 201}, {600, 401}, {600, 401}},
      {-1, 0, 2, {600, 401}, {600, 401}, {300, 201}},
      {INT32_MAX, 0, 0, {1, 1}, {600, 401}, {600, 401}},
  };
  for (const Rates& rates : kCases) {
    sts_nMRCSubSampleBGLayer = rates.background;
    sts_nMRCSubSampleFGLayer = rates.foreground;
    sts_nMRCSubSampleSelLayer = rates.selector;
    velmora::MrcLayers layers;
    ASSERT_EQ(Zelto().GetMrcLayersNew(*page, kAllMrcLayers, &area, layers), REC_OK);
    ASSERT_EQ(layers.size(), 2u);
    const MrcLayer &background = layers[0], &foreground = layers[1];
    EXPECT_EQ(background.picture->GetSize(), rates.background_size) << rates.background;
    EXPECT_EQ(foreground.picture->GetSize(), rates.foreground_size) << rates.foreground;
    EXPECT_EQ(foreground.mask->GetSize(), rates.mask_size) << rates.selector;
    for (const MrcLayer* layer : {&background, &foreground}) {
      // The rectangle stays in pixels of the full page, whatever the size of the stored picture.
      EXPECT_EQ((RECT{static_cast<int>(layer->left), static_cast<int>(layer->top), static_cast<int>(layer->right),
                      static_cast<int>(layer->bottom)}),
                area);
      // A smaller picture keeps the page's size in inches, down to the smallest resolution of one dot per inch.
      if (layer->picture->GetResolution().cx > 1) {
        // At rate 3 the picture is 200 pixels wide at 100 dots per inch, and 200 * 300 / 100 gives
        // back 600. The tolerance absorbs a rounded resolution. The one-pixel picture is skipped
        // because its resolution cannot fall below 1.
        EXPECT_NEAR(layer->picture->Width() * 300.0 / layer->picture->GetResolution().cx, Width(area), 3);
      }
    }
  }

  // The page's layers at the rates of the good level still give the page back through its own mask.
  sts_nMRCSubSampleBGLayer = 2, sts_nMRCSubSampleFGLayer = 3, sts_nMRCSubSampleSelLayer = 1;
  velmora::MrcLayers layers;
  ASSERT_EQ(Zelto().GetMrcLayersNew(*page, kAllMrcLayers, nullptr, layers), REC_OK);
  ASSERT_EQ(layers[0].picture->GetSize(), (SIZE{600, 350}));
  const double psnr =
      RecombinedPeakSignalToNoise(*drawn.image, *layers[1].mask, *layers[1].picture, *layers[0].picture);
  const double truth = RecombinedPeakSignalToNoise(*drawn.image, *layers[1].mask, *drawn.text, *drawn.paper);
  // Smaller pictures lose some detail, so the result may fall up to one decibel short of the true
  // colours.
  EXPECT_GT(psnr, truth - 1);
  RecordProperty("psnr", std::to_string(psnr) + " (true colours " + std::to_string(truth) + ")");

  // Stretched over their rectangles, the small layers make the page again at its own size and resolution.
  Bytes bytes;
  // The rates set above still apply, so the bytes hold the small layers.
  ASSERT_EQ(OcrZeltoGetMrcMemLayers(*page, bytes), REC_OK);
  const auto rebuilt = PageOf(*drawn.selector);
  ASSERT_EQ(OcrZeltoLoadMrcMemLayers(bytes, *rebuilt), REC_OK);
  const CImage& image = *rebuilt->GetImage(II_CURRENT);
  ASSERT_EQ(image.GetSize(), drawn.image->GetSize());
  EXPECT_EQ(image.GetResolution(), drawn.image->GetResolution());
  // The rebuilt image is passed as both foreground and background, so the mask makes no difference
  // and this compares it directly with the drawing.
  const double rebuilt_psnr = RecombinedPeakSignalToNoise(*drawn.image, *layers[1].mask, image, image);
  EXPECT_GT(rebuilt_psnr, truth - 1);
  RecordProperty("rebuilt_psnr", std::to_string(rebuilt_psnr));
}

// Through the drawn text as the selector.
TEST_F(MrcLayers, PageLayersRecombineThroughTheDrawnText) {
  const auto page = PageOf(*drawn.image);
  CImage foreground, background;
  // The fourth argument picks the layer: false fills the foreground, true the background. Both
  // need the same selector, or they would not fit together.
  ASSERT_EQ(CreateMRClayer_transition(page.get(), drawn.selector.get(), &foreground, false, 0), REC_OK);
  ASSERT_EQ(CreateMRClayer_transition(page.get(), drawn.selector.get(), &background, true, 0), REC_OK);
  const double psnr = RecombinedPeakSignalToNoise(*drawn.image, *drawn.selector, foreground, background);
  const double truth = RecombinedPeakSignalToNoise(*drawn.image, *drawn.selector, *drawn.text, *drawn.paper);
  EXPECT_GT(psnr, truth);
  RecordProperty("psnr", std::to_string(psnr) + " (true colours " + std::to_string(truth) + ")");
}

// The zone builder: a flat foreground (mode 1), and one whose strokes keep their skeletons (mode 0).
TEST_F(MrcLayers, ZoneLayersRecombineThroughTheDrawnText) {
  const auto page = PageOf(*drawn.image);
  CZone zone;
  // The zone covers only part of the page's width, while the comparison below takes in the whole
  // page.
  zone.rect = {0, 0, 600, 700};
  zone.Set(kZoneKeepsPicture);
  ASSERT_TRUE(page->InsertOCRZone(0, zone));
  for (const int mode : {0, 1}) {
    // The tunable is set just before the two builds of this round and emptied right after them,
    // ahead of the comparison.
    ASSERT_TRUE(set_value("mrc_createlayer", "3"));
    CImage foreground, background;
    ASSERT_EQ(CreateMRClayer_transition(page.get(), drawn.selector.get(), &foreground, false, mode), REC_OK);
    ASSERT_EQ(CreateMRClayer_transition(page.get(), drawn.selector.get(), &background, true, mode), REC_OK);
    ASSERT_TRUE(set_value("mrc_createlayer", ""));
    const double psnr = RecombinedPeakSignalToNoise(*drawn.image, *drawn.selector, foreground, background);
    const double truth = RecombinedPeakSignalToNoise(*drawn.image, *drawn.selector, *drawn.text, *drawn.paper);
    EXPECT_GT(psnr, truth) << mode;
    RecordProperty("psnr_" + std::to_string(mode), std::to_string(psnr));
  }
}

TEST_F(MrcLayers, ABlackAndWhitePageIsOneMaskInBlack) {
  const auto page = PageOf(*drawn.selector);
  const ModuleUse use(Zelto());
  velmora::MrcLayers layers;
  ASSERT_EQ(Zelto().GetMrcLayersNew(*page, kAllMrcLayers, nullptr, layers), REC_OK);
  ASSERT_EQ(layers.size(), 1u);
  // A page without colour needs no picture: the layer is a mask with one flat colour, and that
  // mask must match the page exactly.
  EXPECT_FALSE(layers[0].picture);
  EXPECT_EQ(layers[0].color, 0u);
  EXPECT_EQ(AsPnm(*layers[0].mask), AsPnm(*drawn.selector));
}

TEST_F(MrcLayers, MemoryLayersRebuildThePage) {
  const auto page = PageOf(*drawn.image);
  Bytes bytes;
  ASSERT_EQ(OcrZeltoGetMrcMemLayers(*page, bytes), REC_OK);
  // The target starts as the one-bit selector page, so finding 24 bits below shows that loading
  // replaced its current image.
  const auto rebuilt = PageOf(*drawn.selector);
  ASSERT_EQ(OcrZeltoLoadMrcMemLayers(bytes, *rebuilt), REC_OK);
  const CImage* image = rebuilt->GetImage(II_CURRENT);
  ASSERT_EQ(image->GetBitsPerPixel(), 24);
  ASSERT_EQ(image->GetSize(), drawn.image->GetSize());
  const ModuleUse use(Zelto());
  velmora::MrcLayers layers;
  ASSERT_EQ(Zelto().GetMrcLayersNew(*page, kAllMrcLayers, nullptr, layers), REC_OK);
  // The ratio is infinite only when no pixel differs, so the bytes and a fresh separation of the
  // same page must agree exactly.
  EXPECT_EQ(RecombinedPeakSignalToNoise(*image, *layers[1].mask, *layers[1].picture, *layers[0].picture), INFINITY);

  // Damaged layers are refused and leave the page as it was.
  for (const size_t cut : {size_t{0}, size_t{11}, size_t{40}, bytes.size() / 2, bytes.size() - 1}) {
    // Each cut gets a fresh one-bit page, so an image changed by a refused load would show in its
    // depth.
    const auto untouched = PageOf(*drawn.selector);
    EXPECT_EQ(OcrZeltoLoadMrcMemLayers(ByteSpan(bytes).first(cut), *untouched), API_FILEFORMAT_ERR) << cut;
    EXPECT_EQ(untouched->GetImage(II_CURRENT)->GetBitsPerPixel(), 1);
  }
  Bytes huge = bytes;
  // The length stays right, so the refusal has to come from checking the stored size, not from
  // running out of bytes.
  huge[56] = 0x7F;  // the width of the first picture
  EXPECT_EQ(OcrZeltoLoadMrcMemLayers(huge, *rebuilt), API_FILEFORMAT_ERR);
}

// Where the text was, the background takes the colours of the paper around it.
TEST_F(MrcLayers, ConsolidatedBackgroundLosesItsText) {
  const ModuleUse use(Zelto());
  // ConsolidateBG changes the image it is given, so it works on a copy.
  const ImagePtr background = drawn.image->Copy();
  ASSERT_EQ(Zelto().ConsolidateBG(*background, *drawn.selector), REC_OK);
  int far = 0, text = 0;
  for (int y = 0; y < background->Height(); ++y) {
    for (int x = 0; x < background->Width(); ++x) {
      if (!IsBitSet(drawn.selector->Row(y), x)) continue;
      ++text;
      // Counts colour channels, not pixels, so one text pixel can add up to three.
      for (int c = 0; c < 3; ++c) far += std::abs(background->Row(y)[3 * x + c] - drawn.paper->Row(y)[3 * x + c]) > 30;
    }
  }
  // Makes sure that enough text was looked at; with 10,000 text pixels, fewer than 100 of their
  // 30,000 channels may be more than 30 away from the paper.
  EXPECT_GT(text, 10000);
  EXPECT_LT(far, text / 100);
}

// Also from a background that is stored smaller than the page.
TEST_F(MrcLayers, TheOutputImageOfTextOnAPictureIsItsBackground) {
  for (const int rate : {0, 3}) {
    sts_nMRCSubSampleBGLayer = rate;
    // Switched on only around the call and off again before the assertions, because a failing
    // ASSERT leaves the test at once.
    img_textongraphic = 1;
    const auto page = PageOf(*drawn.image);
    const CImage* output = GetOutImg(page.get());
    img_textongraphic = 0;
    ASSERT_TRUE(output) << rate;
    ASSERT_EQ(output->GetSize(), drawn.image->GetSize()) << rate;
    // The output is an image of its own, and the page's current image is not handed out in its
    // place.
    EXPECT_NE(output, page->GetImage(II_CURRENT));
    int dark = 0;
    for (int y = 0; y < output->Height(); ++y) {
      // Looks at the first of the three bytes of each pixel; dark values would be text left in the
      // background.
      for (int x = 0; x < output->Width(); ++x) dark += output->Row(y)[3 * x] < 100;
    }
    EXPECT_LT(dark, 100) << rate;
  }
}

}  // namespace
}  // namespace velmora::test
