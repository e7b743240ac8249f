/*
 * Checks how gray and colour images are cut to black and white, mostly against answers worked out
 * apart from the library: a naive cut, a brute-force search for the best threshold, hand-made
 * threshold maps and lines decoded by hand. Images take two paths, whole through Binarized or line
 * by line through Converted, and one test demands that both give the same picture. In the pictures
 * compared here ink is 0 and paper 255, while in the packed bytes of a one-bit image a set bit is
 * ink.
 */
#include "imaging/binarize/threshold.h"

#include <gmock/gmock.h>
#include <velmora/progress.h>

#include <random>

#include "core/settings/keys/image.h"
#include "core/settings/keys/process.h"
#include "geometry/rect.h"
#include "imaging/binarize/enlargement.h"
#include "imaging/binarize/line_converter.h"
#include "support/settings/collection.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/scans.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;

ImagePtr Binarized(const CImage& source, IMG_CONVERSION mode, IMG_RESENH res_enh = RE_NO, int threshold = 128) {
  auto result = std::make_unique<CImage>();
  EXPECT_EQ(ImgConvert2BW_1(&source, mode, kNeutralBrightness, threshold, res_enh, {}, result.get()), REC_OK);
  return result;
}

// Lines go in exactly as listed, so a test can send them interlaced, bottom-up or plane by plane.
// StopConv takes the converter over and delivers the image, so nothing can be fed after it.
ImagePtr Converted(const LineConvSetup& setup, const std::vector<std::vector<uint8_t>>& lines) {
  LineConvPtr converter;
  auto result = std::make_unique<CImage>();
  EXPECT_EQ(StartConv(setup, &converter), REC_OK);
  for (const auto& line : lines) EXPECT_EQ(LineConv(converter.get(), line.data()), REC_OK);
  EXPECT_EQ(StopConv(std::move(converter), result.get()), REC_OK);
  return result;
}

// The rows are copied, so the result stays valid once the read lock is gone.
std::vector<std::vector<uint8_t>> LinesOf(const CImage& image) {
  const ImageReadLock reading(image);
  std::vector<std::vector<uint8_t>> lines;
  for (int y = 0; y < image.Height(); ++y) lines.emplace_back(image.Row(y), image.Row(y) + image.RowBytes());
  return lines;
}

// GoogleTest builds a new fixture for each test, so the library object lives for one test only.
class Thresholds : public testing::Test {
  StartedLibrary library_{INIT_IMAGES};
};

TEST_F(Thresholds, FindTheInkOfAScanEvenUnderUnevenLight) {
  const Picture text = Text();
  const ImagePtr shaded = ToImage(Scanned(text, 0.35), 8);
  const double even = FMeasure(*Binarized(*ToImage(Scanned(text), 8), CNV_AUTO), text);
  const double local = FMeasure(*Binarized(*shaded, CNV_AUTO), text);
  const double global = FMeasure(*Binarized(*shaded, CNV_GLOBAL), text);
  EXPECT_GT(even, 0.90);
  EXPECT_GT(local, 0.85);
  // This upper bound proves that the shading is strong enough to defeat a single threshold;
  // without it the local result above would show little.
  EXPECT_LT(global, 0.7);
}

TEST_F(Thresholds, FixedAndGlobalEqualANaiveCut) {
  for (const int depth : {8, 24}) {
    const Picture scan = Scanned(Text(150));
    const ImagePtr source = ToImage(scan, depth);
    CImage global, fixed;
    int threshold = 0;
    ASSERT_TRUE(ImageCutGlobal(&global, source.get(), &threshold, nullptr, {}));
    ASSERT_TRUE(ImageCutThreshold(&fixed, source.get(), threshold, nullptr));
    Picture expected = scan;
    // A pixel equal to the threshold is paper: at a threshold of 120, level 119 turns black and
    // 120 stays white. Both depths must match this, as the 24-bit image is made from the same gray
    // picture.
    for (uint8_t& pixel : expected.pixels) pixel = pixel < threshold ? 0 : 255;
    for (const std::string& actual : {AsPnm(global), AsPnm(fixed), AsPnm(*Binarized(*source, CNV_GLOBAL)),
                                      AsPnm(*Binarized(*source, CNV_SET, RE_NO, threshold))}) {
      EXPECT_TRUE(actual == AsPnm(*ToImage(expected)));
    }
  }
}

// A large area is sampled by rows. An ordered screen of a four-pixel period, one column of ink in four, gives a
// threshold between its ink and its paper: samples four columns apart would all fall on one phase of the screen and
// part the noise of its ink instead.
TEST_F(Thresholds, AGlobalThresholdOfALargeScreenPartsItsInkFromItsPaper) {
  constexpr int kInk = 40, kPaper = 200, kNoise = 10, kPeriod = 4;
  std::mt19937 random(3);
  Picture screen(400, 300);
  for (int y = 0; y < screen.height; ++y) {
    // Ink falls in 40 to 49 and paper in 200 to 209. A threshold taken from ink columns alone
    // would lie inside the first range and one from paper alone inside the second, so the bounds
    // below reject both. The plain remainder and fixed seed give the same screen with any standard
    // library.
    for (int x = 0; x < screen.width; ++x) screen.At(x, y) = (x % kPeriod ? kPaper : kInk) + random() % kNoise;
  }
  const ImagePtr source = ToImage(screen, 8);
  for (const GlobalCut cut : {GlobalCut::kRunsAtThreshold, GlobalCut::kRunsAtWhite}) {
    const int threshold = ImageCutGlobalCore(nullptr, source.get(), nullptr, {}, {}, cut);
    EXPECT_GT(threshold, kInk + kNoise) << static_cast<int>(cut);
    EXPECT_LE(threshold, kPaper) << static_cast<int>(cut);
  }
}

TEST(OtsuThreshold, MinimisesTheVarianceWithinTheClasses) {
  std::mt19937 random(1);
  for (int round = 0; round < 20; ++round) {
    std::vector<uint32_t> histogram(256);
    // Each level counts at least one pixel, so neither class is ever empty and scatter never
    // divides by zero. About one level in twenty is raised fiftyfold to make peaks.
    for (uint32_t& count : histogram) count = 1 + random() % 1000 * (random() % 20 == 0 ? 50 : 1);
    // Sum of squared distances from the mean over levels from up to but not including to. Levels
    // 10 and 12, once each, give 244 - 22 * 22 / 2 = 2.
    const auto scatter = [&](int from, int to) {
      double count = 0, sum = 0, squares = 0;
      for (int i = from; i < to; ++i)
        count += histogram[i], sum += 1.0 * i * histogram[i], squares += 1.0 * i * i * histogram[i];
      return squares - sum * sum / count;
    };
    int best = 1;
    for (int i = 2; i < 256; ++i) {
      if (scatter(0, i) + scatter(i, 256) < scatter(0, best) + scatter(best, 256)) best = i;
    }
    EXPECT_EQ(OtsuThreshold(histogram), best);
  }
  // With a single level there is nothing to part, and the middle, 128, is expected. Once level 254
  // is added the only split is at 255, yet 240 is expected, so the result is held away from the
  // white end.
  std::vector<uint32_t> sparse(256);
  sparse[255] = 10000;
  EXPECT_EQ(OtsuThreshold(sparse), 128);
  sparse[254] = 5;
  EXPECT_EQ(OtsuThreshold(sparse), 240);
  // Sixteen bins cover 16 levels each. Any cut from bin 2 to bin 12 parts the two peaks equally
  // well, and the middle one, 7, is expected, scaled back to 112.
  EXPECT_EQ(OtsuThreshold(std::vector<uint32_t>{0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}), 7 * 16);
}

TEST_F(Thresholds, LinesWholeImagesAndThreadsAgree) {
  // The heights lie on and around multiples of 64, the height of a threshold band: 192 is three
  // full bands and 193 adds a band of one row.
  for (const int height : {1, 10, 64, 192, 193, 300}) {
    const ImagePtr source = RandomImage({333, height}, 24, height);
    for (const IMG_CONVERSION mode : {CNV_AUTO, CNV_SET, CNV_GLOBAL}) {
      const IMG_RESENH res_enh = mode == CNV_GLOBAL ? RE_NO : RE_YES;
      LineConvSetup setup = {.size = source->GetSize(), .bits_per_pixel = 24, .mode = mode, .res_enh = res_enh};
      // A global threshold depends on all pixels, which are not at hand when lines arrive one by
      // one, so it is worked out beforehand and passed in.
      setup.fallback_threshold =
          ImageCutGlobalCore(nullptr, source.get(), nullptr, {}, {}, GlobalCut::kRunsAtThreshold);
      const std::string whole = AsPnm(*Binarized(*source, mode, res_enh));
      EXPECT_TRUE(AsPnm(*Converted(setup, LinesOf(*source))) == whole) << height << " " << mode;
      const TemporaryCollection one_thread;
      sts_CPUThrottle = 0;
      EXPECT_TRUE(AsPnm(*Binarized(*source, mode, res_enh)) == whole);
    }
  }
}

TEST_F(Thresholds, MapRowsLieOnTheirBands) {
  for (const int height : {10, 64, 192, 193}) {
    std::vector<int> map;
    // The image is one cell wide, so the map has one entry for each band begun: 250, 10, 250, 10
    // for height 193. The flat level 130 is black under 250 and white under 10. It is also their
    // midpoint, so a cut sliding evenly from one band to the next would still cross it at the
    // border.
    for (int y = 0; y < height; y += 64) map.push_back(y % 128 ? 10 : 250);
    const ImagePtr source = ToImage(Picture(40, height, 130), 8);
    for (const IMG_RESENH res_enh : {RE_NO, RE_YES}) {
      CImage result;
      bool complete = false;
      ASSERT_EQ(ImgConvert2BW_1Ex(source.get(), CNV_AUTO, 50, 0, res_enh, {}, &result, map, {}, &complete), REC_OK);
      EXPECT_TRUE(complete);
      const Picture picture = ToPicture(result);
      const int scale = res_enh == RE_YES ? 2 : 1;
      ASSERT_EQ(picture.height, scale * height);
      // Bands are counted in source rows: in a doubled image row 128 is source row 64, the first
      // of the second band.
      for (int y = 0; y < picture.height; ++y) ASSERT_EQ(picture.At(5, y), y / scale / 64 % 2 ? 255 : 0) << y;
    }
    // A negative entry must make the map count as incomplete. The flag starts at the opposite of
    // the expected value both times, so the call has to write it.
    map.back() = -1;
    CImage result;
    bool complete = true;
    ImgConvert2BW_1Ex(source.get(), CNV_AUTO, 50, 0, RE_NO, {}, &result, map, {}, &complete);
    EXPECT_FALSE(complete);
  }
}

// A plate's cell is cut at the plate's own tones; the cell of a caption just under it or beside it, kept apart from it,
// keeps its own cut up to their border, so that a light caption's letters stay whole, and dark print stays black.
TEST_F(Thresholds, PrintBesideADarkGroundKeepsItsOwnCut) {
  constexpr int kCell = 64, kPlateCut = 60, kCaptionCut = 214;
  for (const bool below : {true, false}) {
    for (const uint8_t ink : {170, 40}) {
      for (const bool flagged : {true, false}) {
        // Three cells by three; the plate fills the first row (or column), the caption's stroke lies in the part of
        // the next cell nearest the plate.
        Picture page(3 * kCell, 3 * kCell, 240);
        for (int y = 0; y < page.height; ++y) {
          for (int x = 0; x < page.width; ++x) {
            const int along = below ? y : x;
            if (along < kCell - 8) page.At(x, y) = 120;
            if (along >= kCell + 4 && along < kCell + 28) page.At(x, y) = ink;
          }
        }
        std::vector<int> map(9, kCaptionCut);
        for (int i = 0; i < 3; ++i) {
          // The map runs row by row. A plate above takes entries 0, 1, 2 and its neighbours are 3,
          // 4, 5; a plate on the left takes 0, 3, 6 and its neighbours are 1, 4, 7. The flag is
          // merged into the same integer as the cut.
          map[below ? i : 3 * i] = kPlateCut;
          if (flagged) map[below ? 3 + i : 3 * i + 1] |= below ? kApartAbove : kApartLeft;
        }
        const ImagePtr source = ToImage(page, 8);
        CImage result;
        ASSERT_EQ(ImgConvert2BW_1Ex(source.get(), CNV_AUTO, 50, 0, RE_NO, {}, &result, map, {}, nullptr), REC_OK);
        const Picture picture = ToPicture(result);
        int white_in_stroke = 0;
        for (int along = kCell + 4; along < kCell + 28; ++along) {
          white_in_stroke += (below ? picture.At(kCell + 32, along) : picture.At(along, kCell + 32)) != 0;
        }
        SCOPED_TRACE(testing::Message() << below << " " << int{ink} << " " << flagged);
        // The plate keeps its own cut: its tones lie above it.
        EXPECT_EQ(below ? picture.At(kCell + 32, 8) : picture.At(8, kCell + 32), 255);
        // Ink 40 lies below both cuts, so it stays black whatever the blend. Ink 170 is black
        // under 214 but turns white wherever blending pulls the cut down to 170 or less, so only
        // the flag keeps that stroke whole.
        if (flagged || ink < kPlateCut + 20) {
          EXPECT_EQ(white_in_stroke, 0);
        } else {
          EXPECT_GT(white_in_stroke, 0);  // blended towards the plate's cut, the stroke's upper part is lost
        }
      }
    }
  }
}

TEST_F(Thresholds, PlainAndTinyImagesKeepTheirColour) {
  for (const SIZE size : {SIZE{1, 1}, {500, 1}, {1, 300}, {130, 130}}) {
    for (const uint8_t gray : {0, 255}) {
      for (const IMG_RESENH res_enh : {RE_NO, RE_YES, RE_LEGACY}) {
        const ImagePtr source = ToImage(Picture(size.cx, size.cy, gray), 8, 200);
        // A plain image offers no contrast to find a threshold from, so this guards against a
        // blank page turning black or a black one turning white.
        EXPECT_THAT(ToPicture(*Binarized(*source, CNV_AUTO, res_enh)).pixels, testing::Each(gray));
        EXPECT_TRUE(ImageCutT(source.get()) && source->GetBitsPerPixel() == 1);
      }
    }
  }
}

TEST_F(Thresholds, StreamedEnlargementPutsFilteredLinesBetweenTheOldOnes) {
  for (const int dpi : {150, 200}) {
    for (int height = 4; height < 9; ++height) {
      const std::vector<uint8_t> grays = ToPicture(*RandomImage({1, height}, 8)).pixels;
      std::vector<std::vector<uint8_t>> lines;
      std::vector<uint8_t> expected;
      for (int y = 0; y < height; ++y) {
        lines.emplace_back(6, grays[y]);
        // At 150 dpi a line is added in each gap; at 200 dpi only in every second one, so four
        // lines become six.
        if (y > 0 && (dpi == 150 || y % 2 == 1)) {
          // The weights 11, 11, -3, -3 add up to 16, so flat gray keeps its level: (11 * 200 - 3 *
          // 200) / 16 = 100. The first and last gaps lack an outer neighbour and reuse the inner
          // pair, which leaves its plain average. Steep edges overshoot, hence the clamp.
          const int inner = grays[y - 1] + grays[y];
          const int outer = y == 1 || y == height - 1 ? inner : grays[y - 2] + grays[y + 1];
          expected.push_back(std::clamp((11 * inner - 3 * outer) / 16, 0, 255));
        }
        expected.push_back(grays[y]);
      }
      // The last line has no successor to be filtered with, so it is repeated to reach twice the
      // height.
      if (dpi == 150) expected.push_back(grays.back());

      const ImagePtr image = Converted({.size = {6, height}, .resolution = {dpi, dpi}, .res_enh = RE_LEGACY}, lines);
      EXPECT_EQ(image->GetResolution(), (SIZE{300, 300}));
      std::vector<uint8_t> column;
      for (const auto& line : LinesOf(*image)) column.push_back(line.back());
      EXPECT_EQ(column, expected) << dpi << " " << height;
    }
  }
}

TEST_F(Thresholds, ACoarseScanIsDoubledAndKeepsItsLetters) {
  const Picture text = Text();
  const Picture scan = Scanned(text);
  Picture coarse(scan.width / 2, scan.height / 2);
  for (int y = 0; y < coarse.height; ++y) {
    for (int x = 0; x < coarse.width; ++x) coarse.At(x, y) = scan.At(2 * x, 2 * y);
  }
  const ImagePtr result = Binarized(*ToImage(coarse, 8, 150), CNV_AUTO, RE_AUTO);
  ASSERT_EQ(result->GetSize(), (SIZE{text.width, text.height}));
  EXPECT_GT(FMeasure(*result, text), 0.85);
}

TEST_F(Thresholds, EnlargementFollowsResolutionPageAndLimits) {
  const auto step = [](int side, SIZE dpi, IMG_RESENH mode, BinarizeOptions options = {}) {
    CImage image;
    // Only a header is attached, with no pixels, so the step must be chosen from size, resolution
    // and options alone.
    image.Attach(tagIMAGE{.size = {side, side}, .resolution = dpi, .bits_per_pixel = 8});
    return static_cast<int>(ImgResEnhStep(&image, mode, options));
  };
  EXPECT_THAT(
      (std::vector{step(999, {160, 160}, RE_LEGACY), step(999, {210, 150}, RE_AUTO), step(999, {150, 211}, RE_LEGACY),
                   step(5000, {300, 300}, RE_YES), step(3, {99, 99}, RE_LEGACY)}),
      ElementsAre(2, 1, 0, 1, 0));
  EXPECT_EQ(step(999, {300, 300}, RE_AUTO, {.enlargement = Enlargement::kDouble}), 2);
  EXPECT_EQ(step(999, {300, 300}, RE_AUTO, {.enlargement = Enlargement::kDouble, .fast = true}), 0);
  // Setting both limits to zero lifts them: the 5000-pixel image that got step 1 above now gets 2.
  // This must come after the cases that rely on the limits.
  sts_ImgMaxPixX = 0;
  sts_ImgMaxPixY = 0;
  EXPECT_EQ(step(5000, {300, 300}, RE_YES), 2);
  EXPECT_EQ(LineConvEnhStep({9, 9}, {300, 300}, RE_YES, {}), Enlargement::kNone);
}

// Each case is a line of two pixels. In the first, 0xBF starts with bits 1 and 0 and gives 0x80,
// so the unused bits must be cleared. Two-bit values are spread over the full range: 0x60 holds 1
// and 2, giving 85 and 170. The 16-bit case is decided by the high byte, 127 being ink and 128
// paper.
TEST_F(Thresholds, EveryKindOfLineIsDecoded) {
  static constexpr uint8_t kBlackWhite[] = {0, 0, 0, 255, 255, 255};
  static constexpr Palette kGrays = {10, 10, 10, 90, 90, 90};
  static constexpr Palette kColours = {255, 0, 0, 0, 0, 255};
  const struct {
    int depth;
    IMG_CONVERSION mode;
    unsigned flags;
    const uint8_t* palette;
    std::vector<uint8_t> line, expected;
  } cases[] = {
      {1, CNV_AUTO, 0, nullptr, {0xBF}, {0x80}},
      {1, CNV_NO, 0, kBlackWhite, {0x80}, {0x40}},
      {1, CNV_NO, 0, kGrays.data(), {0x80}, {90, 10}},
      {1, CNV_NO, 0, kColours.data(), {0x80}, {1, 0}},
      {2, CNV_GRAY, 0, nullptr, {0x60}, {0x55, 0xAA}},
      {4, CNV_NO, ConvFlag::kMirrored, nullptr, {0x1F}, {0xFF, 0x11}},
      {4, CNV_GRAY, 0, kColours.data(), {0x01}, {76, 28}},
      {8, CNV_NO, 0, kGrays.data(), {1, 0}, {90, 10}},
      {16, CNV_SET, 0, nullptr, {255, 127, 0, 128}, {0x80}},
      {24, CNV_NO, ConvFlag::kBlueFirst, nullptr, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {24, CNV_NO, ConvFlag::kBlueFirst, kColours.data(), {255, 0, 0, 0, 0, 255}, {1, 0}},
      {24, CNV_GRAY, ConvFlag::kBlueFirst, nullptr, {255, 0, 0, 0, 0, 255}, {28, 76}},
      {32, CNV_NO, ConvFlag::kFillerLast, nullptr, {1, 2, 3, 0, 4, 5, 6, 0}, {3, 2, 1, 6, 5, 4}},
      {64, CNV_NO, 0, nullptr, {1, 0, 2, 0, 3, 0, 9, 9, 4, 0, 5, 0, 6, 0, 9, 9}, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& [depth, mode, flags, palette, line, expected] : cases) {
    const ImagePtr image =
        Converted({.size = {2, 1}, .bits_per_pixel = depth, .flags = flags, .mode = mode, .palette = palette}, {line});
    EXPECT_EQ(LinesOf(*image).at(0), expected) << depth << " " << mode;
    // Only a palette with real colours survives, and only without conversion; a gray one is
    // resolved into gray levels.
    EXPECT_EQ(image->IsPalette(), mode == CNV_NO && palette == kColours.data());
  }
}

TEST_F(Thresholds, LinesMayArriveInAnyOrder) {
  const auto column = [](LineConvSetup setup, const std::vector<std::vector<uint8_t>>& lines) {
    return ToPicture(*Converted(setup, lines)).pixels;
  };
  // Each line carries its own row number, so the right order reads 0 to 9. The passes are those of
  // an interlaced GIF: rows 0 and 8, then 4, then 2 and 6, then the odd ones.
  EXPECT_THAT(
      column({.size = {1, 10}, .flags = ConvFlag::kInterlaced}, {{0}, {8}, {4}, {2}, {6}, {1}, {3}, {5}, {7}, {9}}),
      ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
  // With three rows the second pass is empty, so 200 lands on row 2 and 9 on row 1.
  EXPECT_THAT(column({.size = {1, 3}, .flags = ConvFlag::kInterlaced, .mode = CNV_SET}, {{0}, {200}, {9}}),
              ElementsAre(0, 0, 255));
  // A height of zero leaves it to the number of lines sent, so bottom-up order can be settled only
  // at the end.
  EXPECT_THAT(column({.size = {1, 0}, .flags = ConvFlag::kBottomUp}, {{1}, {2}}), ElementsAre(2, 1));
  EXPECT_THAT(column({.size = {1, 2}, .bits_per_pixel = 24, .flags = ConvFlag::kPlanesByImage, .mode = CNV_SET},
                     {{255}, {0}, {0}, {255}, {255}, {0}}),
              ElementsAre(0, 255));
}

TEST_F(Thresholds, BadSetupsAndCancellingFail) {
  LineConvPtr converter;
  EXPECT_EQ(StartConv({.size = {0, 5}}, &converter), API_PARAMETER_ERR);
  EXPECT_EQ(StartConv({.size = {8401, 5}}, &converter), IMG_SIZE_ERR);
  EXPECT_EQ(StartConv({.size = {5, 5}, .bits_per_pixel = 12}, &converter), IMG_BITSPERPIXEL_ERR);
  CImage result;
  EXPECT_EQ(ImgConvert2BW_1(RandomImage({5, 5}, 8).get(), CNV_GRAY, 50, 0, RE_NO, {}, &result), API_PARAMETER_ERR);

  // The callback cancels from 50 percent on, so of four lines the first passes and the second
  // fails. StopConv must then return the callback's own error.
  SessionData(0)->progress_callback = [](PROGRESSMONITOR* monitor, void*) -> RECERR {
    return monitor->Percent >= 50 ? API_INTERNAL_ERR : REC_OK;
  };
  ASSERT_EQ(StartConv({.size = {1, 4}, .progress = true}, &converter), REC_OK);
  const uint8_t line = 0;
  EXPECT_EQ(LineConv(converter.get(), &line), REC_OK);
  EXPECT_EQ(LineConv(converter.get(), &line), API_INTERNAL_ERR);
  EXPECT_EQ(StopConv(std::move(converter), &result), API_INTERNAL_ERR);
}

}  // namespace
}  // namespace velmora::test
