/*
 * Checks the library's colour and tone calls: hue, saturation and lightness changes, brightness
 * and contrast, and binarizing with a new brightness. Single colours go in and come back as packed
 * values, while page tests put a generated image in a page, call the library on it and read the
 * result from the page's image slots. Expected values are either fixed or worked out by plain
 * floating-point reference formulas kept beside the tests, so a change to a library formula must
 * be matched here.
 */
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "geometry/rect.h"
#include "image/image.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

class Tones : public ::testing::Test {
 protected:
  // Red goes in the low byte and blue in the third: Rgb(10, 80, 200) is 0xC8500A. Nothing masks
  // the components, so they must lie in 0..255.
  static unsigned Rgb(int red, int green, int blue) { return static_cast<unsigned>(red | green << 8 | blue << 16); }
  StartedLibrary library;
};

TEST_F(Tones, ChangesColoursInTheHueLightnessSaturationModel) {
  // The last three arguments are hue in degrees, then saturation and lightness in percent. Half a
  // turn takes red to cyan.
  EXPECT_EQ(kRecModifyRGBbyHLS(0, Rgb(255, 0, 0), 180, 0, 0), Rgb(0, 255, 255));
  // A gray has no hue to strengthen, so full saturation must give the same as no change at all.
  EXPECT_EQ(kRecModifyRGBbyHLS(0, Rgb(120, 120, 120), 0, 100, 0), kRecModifyRGBbyHLS(0, Rgb(120, 120, 120), 0, 0, 0));
  EXPECT_EQ(kRecModifyRGBbyHLS(0, Rgb(10, 80, 200), 0, 0, 100), Rgb(255, 255, 255));
  EXPECT_EQ(kRecModifyRGBbyHLS(0, Rgb(10, 80, 200), 0, 0, -100), 0u);

  const auto page = PageWith(RandomImage({40, 20}, 24));
  ASSERT_EQ(kRecModifyHueSaturation(0, page.get(), 0, -100, 0, nullptr, 1), REC_OK);
  const CImage& gray = *page->GetImage(II_CURRENT);
  for (int x = 0; x < 40; ++x) {
    const uint8_t* p = gray.Row(7) + 3 * x;
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x;
  }
  const auto eight = PageWith(RandomImage({40, 20}, 8));
  EXPECT_EQ(kRecModifyHueSaturation(0, eight.get(), 10, 0, 0, nullptr, 1), IMG_MISMATCH_ERR);
  // Uses the 24-bit page again, so the hue, one degree past the half turn, is the only thing left
  // to refuse.
  EXPECT_EQ(kRecModifyHueSaturation(0, page.get(), 181, 0, 0, nullptr, 1), API_PARAMETER_ERR);
}

TEST_F(Tones, ColoursThatNoChangeReachesComeBackAsTheyWere) {
  struct Case {
    unsigned colour;
    int hue, saturation, lightness;
  };
  // Three kinds of case: no change asked for, grays given a hue or saturation change that cannot
  // show, and black and white. 0xFF123456 also has its unused top byte set.
  const Case cases[] = {
      {0x808080, 0, 0, 0},         {Rgb(200, 100, 50), 0, 0, 0},
      {Rgb(255, 0, 40), 0, 0, 0},  {0x123456, 0, 0, 0},
      {0xFF123456, 0, 0, 0},       {0x808080, 90, 0, 0},
      {0x808080, 0, 60, 0},        {0x808080, -180, -100, 0},
      {Rgb(43, 43, 43), 30, 0, 0}, {Rgb(200, 200, 200), 0, 100, 0},
      {0xFFFFFF, 45, 50, 0},       {0, -45, -50, 0},
  };
  for (const Case& c : cases) {
    // The result carries 24 bits only, so 0xFF123456 must come back as 0x123456.
    EXPECT_EQ(kRecModifyRGBbyHLS(0, c.colour, c.hue, c.saturation, c.lightness), c.colour & 0xFFFFFF)
        << std::hex << c.colour << std::dec << " " << c.hue << " " << c.saturation << " " << c.lightness;
  }
}

// The textbook hue-lightness-saturation model in floating point, components 0..1.
unsigned NaiveModifyRGBbyHLS(unsigned colour, int hue, int saturation, int lightness) {
  const double red = (colour & 0xFF) / 255.0, green = (colour >> 8 & 0xFF) / 255.0,
               blue = (colour >> 16 & 0xFF) / 255.0;
  const double most = std::max({red, green, blue}), least = std::min({red, green, blue});
  const double light = (most + least) / 2;
  double sat = 0, degrees = 0;
  // Grays skip this block, since their range of 0 would be a divisor below; they keep a saturation
  // and hue of 0.
  if (most > least) {
    const double range = most - least;
    // For 0x3264C8 the components are 200, 100 and 50 of 255: light is 125/255, sat is 150/250 =
    // 0.6, and degrees becomes 60 * 50 / 150 = 20.
    sat = light <= 0.5 ? range / (most + least) : range / (2 - most - least);
    if (red == most)
      degrees = 60 * (green - blue) / range;
    else if (green == most)
      degrees = 120 + 60 * (blue - red) / range;
    else
      degrees = 240 + 60 * (red - green) / range;
  }
  // fmod keeps the sign of its argument, and both the hue so far and the change may be negative;
  // the added two turns keep the sum positive.
  degrees = std::fmod(degrees + hue + 720, 360);
  // The percentage covers part of the way to 1 or to 0: a saturation of 0.6 becomes 0.76 at 40 and
  // 0.3 at -50. Without the test, a gray would gain a colour from its meaningless hue of 0.
  if (sat > 0) sat = saturation > 0 ? sat + saturation * (1 - sat) / 100 : sat + saturation * sat / 100;
  // high and low are the largest and smallest component, with light halfway between. With light
  // 125/255 and sat 0.6 they are 200/255 and 50/255 again.
  const double high = light <= 0.5 ? light * (1 + sat) : light + sat - light * sat, low = 2 * light - high;
  // One component's curve around the colour circle: it climbs over the first 60 degrees, stays
  // high to 180, falls until 240 and is low for the rest.
  const auto value = [&](double h) {
    h = std::fmod(h + 360, 360);
    if (h < 60) return low + (high - low) * h / 60;
    if (h < 180) return high;
    if (h < 240) return low + (high - low) * (240 - h) / 60;
    return low;
  };
  const auto component = [&](double h) {
    const double v = (sat == 0 ? light : value(h)) * 255;
    // Lightness acts last, on the finished component rather than on light: 30 takes 105 to 150,
    // and -30 takes 100 to 70.
    const double lit = lightness > 0 ? v + lightness * (255 - v) / 100 : v + lightness * v / 100;
    return static_cast<unsigned>(std::lround(std::clamp(lit, 0.0, 255.0)));
  };
  // The three components read the same curve a third of a turn apart. At hue 20, red is read at
  // 140 (200), green at 20 (50 + 150 / 3 = 100) and blue at 260 (50), which restores 0x3264C8.
  return component(degrees + 120) | component(degrees) << 8 | component(degrees - 120) << 16;
}

TEST_F(Tones, ChangedColoursStayCloseToTheTextbookModel) {
  constexpr int kLevelsApart = 3;  // what the coarser integer scale may cost
  for (unsigned colour : {0x808080u, 0x123456u, 0x3264C8u, 0x00FF00u, 0xC0C0FFu, 0x1F0A05u, 0xFA80F0u}) {
    for (int hue : {0, 60, 90, 180}) {
      for (int saturation : {0, 40, -50}) {
        for (int lightness : {0, 30, -30}) {
          const unsigned ours = kRecModifyRGBbyHLS(0, colour, hue, saturation, lightness);
          const unsigned naive = NaiveModifyRGBbyHLS(colour, hue, saturation, lightness);
          // Components are compared one by one, because in the packed value a single level of
          // green would already count as 256.
          for (int shift = 0; shift < 24; shift += 8) {
            EXPECT_NEAR(static_cast<int>(ours >> shift & 0xFF), static_cast<int>(naive >> shift & 0xFF), kLevelsApart)
                << std::hex << colour << " to " << ours << std::dec << " by " << hue << ", " << saturation << ", "
                << lightness;
          }
        }
      }
    }
  }
}

// Levels by the plain formula: the mean of all the areas' levels, then each level moved by the brightness and pulled
// from the mean by the contrast's factor, rounded half up.
TEST_F(Tones, BrightnessAndContrastFollowThePlainFormula) {
  const auto level_at = [](const CImage& image, int x, int y) -> double {
    const uint8_t* row = image.Row(y);
    switch (image.GetBitsPerPixel()) {
      // Two pixels share a byte, the even column in the high nibble.
      case 4: return x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4;
      // The weights add up to 256, so a gray pixel's level is its own component value.
      case 24: return (77.0 * row[3 * x] + 150.0 * row[3 * x + 1] + 29.0 * row[3 * x + 2]) / 256;
      default: return row[x];
    }
  };
  std::mt19937 random(17);
  for (const int depth : {4, 8, 24}) {
    for (const auto& [brightness, contrast] :
         {std::pair{0, 37}, {-40, 0}, {25, -60}, {-100, 99}, {70, 100}, {3, -100}}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, " << brightness << ", " << contrast);
      const ImagePtr source = RandomImage({37, 23}, depth, random());
      // The call changes the page's image, so the page gets a copy and source keeps the values
      // from before.
      const auto page = PageWith(source->Copy());
      // The areas do not overlap, so the sum below counts no pixel twice. Row 11, among others,
      // lies in none of them and shows whether outside pixels stay.
      RECT areas[] = {{3, 2, 20, 11}, {0, 12, 37, 23}, {21, 0, 36, 9}};
      ASSERT_EQ(kRecModifyBrightnessContrast(0, page.get(), brightness, contrast, areas, 3), REC_OK);

      const int maximum = depth == 4 ? 15 : 255;
      // At 4 bits the brightness is scaled to the 16 levels and cut toward zero: 70 gives 4, -100
      // gives -6 and 3 gives 0.
      const int shift = depth == 4 ? static_cast<int>(16.0 / 255 * brightness) : brightness;
      double sum = 0, count = 0;
      for (const RECT& area : areas) {
        for (int y = area.top; y < area.bottom; ++y) {
          for (int x = area.left; x < area.right; ++x) sum += level_at(*source, x, y), ++count;
        }
      }
      // The mean is measured before the brightness, and only a negative contrast shifts it along.
      // At contrast 0 the factor is 0 too, so the mean has no effect.
      const double mean = std::min<double>(contrast == 0 ? 0 : sum / count + (contrast < 0 ? shift : 0), maximum);
      // Contrast 100 needs its own value, as the formula would divide by zero. Otherwise 37 gives
      // 37 / 63, about 0.59, and -100 gives -1, which pulls every level in the areas onto the
      // mean.
      const double factor = contrast == 100 ? 255 : contrast > 0 ? contrast / (100.0 - contrast) : contrast / 100.0;
      const auto changed = [&](int v) {
        const int x = std::clamp(v + shift, 0, maximum);
        // With brightness 25, contrast -60 and a shifted mean of 150, level 100 first becomes 125,
        // then 125 + 15 = 140. The shifted level is clamped before the contrast sees it.
        return std::clamp(static_cast<int>(std::floor((x - mean) * factor + x + 0.5)), 0, maximum);
      };
      const CImage& result = *page->GetImage(II_CURRENT);
      // The three colour components are changed separately, but around the one mean taken from the
      // weighted levels.
      const int channels = depth == 24 ? 3 : 1;
      for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
          const bool inside = std::ranges::any_of(areas, [&](const RECT& a) { return Contains(a, POINT{x, y}); });
          for (int c = 0; c < channels; ++c) {
            const int before =
                depth == 4 ? static_cast<int>(level_at(*source, x, y)) : source->Row(y)[channels * x + c];
            const int after = depth == 4 ? static_cast<int>(level_at(result, x, y)) : result.Row(y)[channels * x + c];
            ASSERT_EQ(after, inside ? changed(before) : before) << x << "," << y << " component " << c;
          }
        }
      }
    }
  }
}

TEST_F(Tones, SteepContrastSplitsAtTheMean) {
  auto image = std::make_unique<CImage>();
  ASSERT_TRUE(image->Create({256, 1}, kDefaultResolution, 8));
  for (int x = 0; x < 256; ++x) image->Row(0)[x] = static_cast<uint8_t>(x);
  const auto page = PageWith(std::move(image));
  ASSERT_EQ(kRecModifyBrightnessContrast(0, page.get(), 0, 100, nullptr, 1), REC_OK);
  const uint8_t* row = page->GetImage(II_CURRENT)->Row(0);
  EXPECT_EQ(row[126], 0);  // the mean is 127.5
  EXPECT_EQ(row[129], 255);
  // Works on what the contrast left, where column 0 is 0. Reading through the earlier row pointer
  // relies on the change being made in place.
  ASSERT_EQ(kRecModifyBrightnessContrast(0, page.get(), 100, 0, nullptr, 1), REC_OK);
  EXPECT_EQ(row[0], 100);
}

TEST_F(Tones, RefusesWhatTheFrameDoesNotTake) {
  struct Case {
    const char* what;
    // A negative depth asks for that many bits with a gray palette set on the image.
    int depth;
    int brightness, contrast;
    bool null_areas;
    RECT area;
    int count;
    RECERR expected;
  };
  // The image is 40 x 30, so a right edge of 41 is one column too far. With a palette, an area
  // short of the whole image is refused even when no change is asked for.
  const Case cases[] = {
      {"brightness 101 at 8 bits", 8, 101, 0, true, {}, 1, API_PARAMETER_ERR},
      {"brightness 101 at 4 bits", 4, 101, 0, true, {}, 1, REC_OK},
      {"no areas, two of them", 8, 10, 0, true, {}, 2, IMG_RECT_ERR},
      {"areas, none counted", 8, 10, 0, false, {0, 0, 5, 5}, 0, API_PARAMETER_ERR},
      {"an empty area", 8, 10, 0, false, {5, 0, 5, 5}, 1, IMG_RECT_ERR},
      {"an area outside", 24, 10, 0, false, {0, 0, 41, 5}, 1, IMG_RECT_ERR},
      {"1 bit", 1, 0, 10, true, {}, 1, IMG_BITSPERPIXEL_ERR},
      {"32 bits", 32, 0, 10, true, {}, 1, IMG_BITSPERPIXEL_ERR},
      {"a palette, one pixel short", -8, 0, 0, false, {0, 0, 39, 30}, 1, IMG_MISMATCH_ERR},
      {"a palette, whole", -8, 10, 0, false, {0, 0, 40, 30}, 1, REC_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImagePtr image = RandomImage({40, 30}, std::abs(c.depth));
    if (c.depth < 0) image->SetGrayPalette();
    const auto page = PageWith(std::move(image));
    RECT area = c.area;
    const uint64_t before = ImgPixelByteSum(page->GetImage(II_CURRENT));
    EXPECT_EQ(
        kRecModifyBrightnessContrast(0, page.get(), c.brightness, c.contrast, c.null_areas ? nullptr : &area, c.count),
        c.expected);
    // A refused call must not have touched the pixels.
    if (c.expected != REC_OK) {
      EXPECT_EQ(ImgPixelByteSum(page->GetImage(II_CURRENT)), before);
    }
  }
}

TEST_F(Tones, ChangesOnlyTheNibblesOfAnArea) {
  auto image = std::make_unique<CImage>();
  ASSERT_TRUE(image->Create({10, 1}, kDefaultResolution, 4));
  std::fill_n(image->Row(0), 5, 0x44);
  const auto page = PageWith(std::move(image));
  // Starts at an odd column and ends at an even one: pixel 3 is the low nibble of byte 1, and
  // pixels 4 to 7 fill bytes 2 and 3. The high nibble of byte 1 must stay 4.
  RECT area = {3, 0, 8, 1};
  ASSERT_EQ(kRecModifyBrightnessContrast(0, page.get(), 100, 0, &area, 1), REC_OK);  // six levels lighter
  const uint8_t* row = page->GetImage(II_CURRENT)->Row(0);
  EXPECT_EQ(row[0], 0x44);
  EXPECT_EQ(row[1], 0x4A);
  EXPECT_EQ(row[2], 0xAA);
  EXPECT_EQ(row[3], 0xAA);
  EXPECT_EQ(row[4], 0x44);
}

TEST_F(Tones, BinarizesAgainWithANewBrightness) {
  Picture picture(200, 100, 150);
  const auto page = PageWith(ToImage(picture, 8));
  EXPECT_EQ(kRecModifyBinarizationBrightness(0, page.get(), 101, nullptr, 1, II_CURRENT), API_PARAMETER_ERR);
  EXPECT_EQ(kRecModifyBinarizationBrightness(0, page.get(), -1, nullptr, 1, II_CURRENT), API_PARAMETER_ERR);
  ASSERT_EQ(kRecModifyBinarizationBrightness(0, page.get(), 50, nullptr, 1, II_CURRENT), REC_OK);
  ASSERT_NE(page->GetImage(II_BW), nullptr);
  RECT area = {10, 10, 60, 60};
  ASSERT_EQ(kRecModifyBinarizationBrightness(0, page.get(), 100, &area, 1, II_CURRENT), REC_OK);
  const auto black_and_white = PageWith(ToImage(picture, 1));
  // A current image that already has 1 bit per pixel is refused, though the brightness is in
  // range.
  EXPECT_EQ(kRecModifyBinarizationBrightness(0, black_and_white.get(), 50, nullptr, 1, II_CURRENT), API_PARAMETER_ERR);
}

// Areas given in black-and-white coordinates are all mapped to the current image before any of them is judged.
TEST_F(Tones, MapsEveryAreaBeforeRefusingOne) {
  const auto page = PageWith(ToImage(Picture(200, 100, 150), 8, 300));
  ASSERT_TRUE(page->Attach(II_BW, ToImage(Picture(400, 200, 255), 1, 600)));
  // The current image has half the scale of the black-and-white one. The first area is wider than
  // either image and gets the call refused; the second must still be halved in the caller's array.
  RECT areas[] = {{0, 0, 1000, 10}, {20, 20, 40, 40}};
  EXPECT_EQ(kRecModifyBinarizationBrightness(0, page.get(), 50, areas, 2, II_BW), IMG_RECT_ERR);
  EXPECT_EQ(areas[1], (RECT{10, 10, 20, 20}));
}

}  // namespace
}  // namespace velmora::test
