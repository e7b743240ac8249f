/*
 * Changes brightness, contrast, hue, saturation and lightness through lookup tables that are built
 * once per call. ChangeBrightnessContrast makes one LevelTable from the mean level of the areas
 * and maps each component or gray level with it. ModifyImgHLS and ModifyRGBbyHLS share HlsMaps,
 * which works between RGBtoHLS and HlsToRgb. In a palette image the colours are changed and the
 * pixels stay, so such an image can only be changed as a whole. RGBtoHLS also serves callers
 * outside.
 */
#include "imaging/enhance/tones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "image/image.h"
#include "image/kernels/gray.h"

namespace velmora {
namespace {

constexpr int kRgbMax = 255;
constexpr uint32_t kColorBits = 0xFFFFFF;  // red, green and blue; the top byte is 0 in results
// A sixth of the circle, 60 degrees, is 42 units, so red lies at 0, green at 84 and blue at 168.
constexpr int kHueSixth = 42, kHueThird = 84, kHueHalf = 126, kHueTwoThirds = 168;
constexpr double kHueUnitsPerDegree = 0.7027777777777777;  // 253 units for 360 degrees
constexpr int kFullContrast = 100;
constexpr int kLargestHueTurn = 180;        // degrees
constexpr int kLargestPercentChange = 100;  // of saturation and lightness
constexpr double kSteepestContrast = 255.0;

using LevelTable = std::array<uint8_t, 256>;

// The result is 256 times the level, from 0 to 65280; callers divide.
int Luminance(int red, int green, int blue) { return 77 * red + 150 * green + 29 * blue; }

// Corrects by one turn only, enough for a hue in range that was moved by a third. Both 0 and
// kHlsMax stay as they are and mean the same red.
int IntoHueRange(int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  return hue;
}

// Rounds halves up for values from 0; a negative value would just lose its fraction.
int Rounded(double value) {
  const double whole = std::trunc(value);
  return static_cast<int>(value - whole >= 0.5 ? whole + 1 : whole);
}

// One component from the two lightness bounds and a hue.
int HueValue(int low, int high, int hue) {
  // Round the circle the component climbs from low to high in the first sixth, stays high up to
  // the half, falls back during the next sixth and stays low for the last third. Between 0 and
  // 252, hue 21 gives 126.
  hue = IntoHueRange(hue);
  if (hue < kHueSixth) return low + ((high - low) * hue + kHueSixth / 2) / kHueSixth;
  if (hue < kHueHalf) return high;
  if (hue < kHueTwoThirds) return low + ((high - low) * (kHueTwoThirds - hue) + kHueSixth / 2) / kHueSixth;
  return low;
}

// A gray's component from its lightness. It rounds as the coloured components do: truncating would darken half of
// the grays by one whenever they pass through the model, 0x808080 among them.
int GrayLevel(int lightness) { return (lightness * kRgbMax + kHlsMax / 2) / kHlsMax; }

std::array<int, 3> HlsToRgb(int hue, int lightness, int saturation) {
  if (saturation == 0) {
    const int level = GrayLevel(lightness);
    return {level, level, level};
  }
  // Both forms find the larger bound, and the smaller mirrors it about the lightness. Pure red has
  // hue 0, lightness 126 and saturation 252: the bounds are 252 and 0, and the components come
  // back as 255, 0 and 0.
  const int high = lightness <= kHlsMax / 2 ? (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
                                            : lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
  const int low = 2 * lightness - high;
  const auto scaled = [](int value) { return (value * kRgbMax + kHlsMax / 2) / kHlsMax; };
  return {scaled(HueValue(low, high, hue + kHueThird)), scaled(HueValue(low, high, hue)),
          scaled(HueValue(low, high, hue - kHueThird))};
}

// The maps of hue, saturation and lightness changes.
struct HlsMaps {
  HlsMaps(int hue, int saturation, int lightness) {
    double offset = hue * kHueUnitsPerDegree;
    // The table entries are cut to whole numbers below, so a fraction of a half or more has to add
    // a full unit first. One degree is 0.70 units and becomes 1.70, which takes hue 0 to 1.
    // Wrapping happens once, so the turn must stay within a full circle.
    if (offset - std::trunc(offset) >= 0.5) offset += 1;
    if (offset - std::trunc(offset) <= -0.5) offset -= 1;
    for (int h = 0; h <= kHlsMax; ++h) {
      double turned = h + offset;
      if (turned < 0) turned += kHlsMax;
      if (turned > kHlsMax) turned -= kHlsMax;
      hues[static_cast<size_t>(h)] = static_cast<int>(turned);
    }
    // A gray must stay gray: the formula for a rise would give it saturation, and its hue of 0
    // would turn it red.
    saturations[0] = 0;
    for (int s = 1; s <= kHlsMax; ++s) {
      // A rise covers that percentage of the way to the maximum, a cut takes it off the value: 100
      // becomes 176 at +50 and 50 at -50. At -100 everything becomes 0.
      saturations[static_cast<size_t>(s)] =
          saturation > 0 ? Rounded(s + saturation * (kHlsMax - s) / 100.0) : Rounded(s + saturation * s / 100.0);
    }
    // This table is indexed by colour components from 0 to 255, not by the lightness of the model,
    // and is applied after the way back to RGB.
    for (int v = 0; v <= kRgbMax; ++v) {
      lightnesses[static_cast<size_t>(v)] =
          lightness > 0 ? Rounded(v + lightness * (kRgbMax - v) / 100.0) : Rounded(v + lightness * v / 100.0);
    }
  }

  // Of three bytes red, green, blue in place.
  void Apply(uint8_t* rgb) const {
    const Hls hls = RGBtoHLS(rgb[0], rgb[1], rgb[2]);
    const int hue = IntoHueRange(hls.hue);
    const int saturation = saturations[static_cast<size_t>(hls.saturation)];
    // Without saturation the hue means nothing, so one level serves all three components. This
    // also covers colours whose saturation the change has taken away.
    if (hls.saturation == 0 || saturation == 0) {
      const int level = lightnesses[static_cast<size_t>(GrayLevel(hls.lightness))];
      rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(std::clamp(level, 0, kRgbMax));
      return;
    }
    const std::array<int, 3> back = HlsToRgb(hues[static_cast<size_t>(hue)], hls.lightness, saturation);
    for (size_t c = 0; c < back.size(); ++c) {
      // The inner clamp keeps the index inside the table, should rounding in HlsToRgb leave the
      // range.
      rgb[c] = static_cast<uint8_t>(
          std::clamp(lightnesses[static_cast<size_t>(std::clamp(back[c], 0, kRgbMax))], 0, kRgbMax));
    }
  }

  std::array<int, kHlsMax + 1> hues{}, saturations{};
  std::array<int, kRgbMax + 1> lightnesses{};
};

double ContrastFactor(int contrast) {
  if (contrast == kFullContrast) return kSteepestContrast;
  // Equals contrast / (100 - contrast): 50 gives 1, 75 gives 3. At 100 it would divide by zero,
  // hence the fixed factor above.
  if (contrast > 0) return ((contrast - 50) / 50.0 + 1) / ((100 - contrast) / 50.0);
  // Runs down to -1, at which LevelsFor puts each level on the mean.
  if (contrast < 0) return contrast / 100.0;
  return 0;
}

LevelTable LevelsFor(int brightness, double factor, double mean, int maximum) {
  LevelTable table = {};
  for (int v = 0; v <= maximum; ++v) {
    // Brightness comes first and is clamped, then contrast moves the level away from the mean or
    // towards it. With mean 100, level 120 becomes 140 at factor 1 and 110 at factor -0.5.
    const int x = std::clamp(v + brightness, 0, maximum);
    const double y = (x - mean) * factor + x;
    table[static_cast<size_t>(v)] = static_cast<uint8_t>(std::clamp(static_cast<int>(std::floor(y + 0.5)), 0, maximum));
  }
  return table;
}

// The nibbles of a row's area: at an odd left edge only the low one of the first byte, at an odd right edge only the
// high one of the last.
template <class Visit>
void ForEachNibble(uint8_t* row, const RECT& area, Visit visit) {
  for (int x = area.left; x < area.right; ++x) {
    uint8_t& byte = row[x / 2];
    const bool high = x % 2 == 0;
    uint8_t nibble = high ? byte >> 4 : byte & 0x0F;
    visit(nibble);
    // The nibble is written back even if the visitor only read it, so the row must be writable.
    byte = static_cast<uint8_t>(high ? (byte & 0x0F) | nibble << 4 : (byte & 0xF0) | nibble);
  }
}

// The mean over the pixels of all areas, on the scale of the image's own levels; overlapping areas
// count twice. The caller holds the write lock, which 4-bit rows need because ForEachNibble stores
// what it reads.
double MeanLevel(CImage& image, std::span<const RECT> areas) {
  const int depth = image.GetBitsPerPixel();
  uint64_t sum = 0, count = 0;
  const uint8_t* palette = image.GetPaletteAddress();
  for (const RECT& area : areas) {
    for (int y = area.top; y < area.bottom; ++y) {
      uint8_t* row = image.Row(y);
      if (depth == 4) {
        ForEachNibble(row, area, [&](uint8_t& nibble) { sum += nibble; });
      } else {
        for (int x = area.left; x < area.right; ++x) {
          if (depth == 24) {
            const uint8_t* p = row + 3 * x;
            sum +=
                static_cast<uint64_t>(image.IsBlueFirst() ? Luminance(p[2], p[1], p[0]) : Luminance(p[0], p[1], p[2]));
          } else if (palette) {
            const uint8_t* entry = palette + 3 * row[x];
            // Reduced to a level at once, whereas 24-bit sums keep their factor of 256 until the
            // end. Looking entries up pixel by pixel weights each colour by its use.
            sum += static_cast<uint64_t>(std::min(Luminance(entry[0], entry[1], entry[2]) / 256, kRgbMax));
          } else {
            sum += row[x];
          }
        }
      }
      count += static_cast<uint64_t>(area.right - area.left);
    }
  }
  if (count == 0) return 0;
  const double mean = static_cast<double>(sum) / static_cast<double>(count);
  return depth == 24 ? mean / 256 : mean;
}

}  // namespace

Hls RGBtoHLS(int red, int green, int blue) {
  const int most = std::max({red, green, blue}), least = std::min({red, green, blue});
  // Adding half the divisor rounds to the nearest step.
  Hls hls = {0, ((most + least) * kHlsMax + kRgbMax) / (2 * kRgbMax), 0};
  if (most == least) return hls;
  const int sum = most + least, range = most - least;
  // The first form serves sums up to 256, the second larger ones. Neither divisor can be 0: here
  // the largest component exceeds the smallest, so the sum lies between 1 and 509.
  hls.saturation = sum * kHlsMax < 64515 ? (range * kHlsMax + sum / 2) / sum
                                         : (range * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
  // 0 for the largest component, 42 for the smallest.
  const auto distance = [&](int component) { return ((most - component) * kHueSixth + range / 2) / range; };
  if (red == most) {
    // Goes down to -42 when blue exceeds green, as for magenta, so callers must bring the hue into
    // range before using it as an index. On a tie red comes before green and green before blue.
    hls.hue = distance(blue) - distance(green);
  } else if (green == most) {
    hls.hue = kHueThird + distance(red) - distance(blue);
  } else {
    hls.hue = kHueTwoThirds + distance(green) - distance(red);
  }
  return hls;
}

bool CoversImage(const CImage& image, std::span<const RECT> areas) {
  // An empty list stands for the whole image. Several rectangles never pass, even if together they
  // cover it.
  if (areas.empty()) return true;
  const RECT& area = areas.front();
  return areas.size() == 1 && area.left == 0 && area.top == 0 && area.right >= image.Width() &&
         area.bottom >= image.Height();
}

RECERR ChangeBrightnessContrast(CImage& image, int brightness, int contrast, std::span<const RECT> given) {
  const int depth = image.GetBitsPerPixel();
  if (depth != 4 && depth != 8 && depth != 24) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  const bool palette = depth == 8 && image.IsPalette();
  // Pixels inside and outside an area share palette entries, so changing the entries for a part
  // would recolour the rest.
  if (palette && !CoversImage(image, given)) return SetImgErrorCode(IMG_MISMATCH_ERR);
  if (brightness == 0 && contrast == 0) return REC_OK;
  const RECT whole = image.Bounds();
  // The span may point at the local rectangle above, which must therefore live as long as the span
  // is used.
  const std::span<const RECT> areas = given.empty() ? std::span(&whole, 1) : given;
  const ImageWriteLock writing(image);
  if (!writing) return SetImgErrorCode(IMG_LOCKED_ERR);

  const int maximum = depth == 4 ? 15 : kRgbMax;
  double mean = 0;
  if (contrast != 0) {
    mean = MeanLevel(image, areas);
    // LevelsFor compares levels that are already brightened, so a cut in contrast has to pull them
    // towards the brightened mean.
    if (contrast < 0) mean += brightness;
    mean = std::min<double>(mean, maximum);
  }
  const LevelTable table = LevelsFor(brightness, ContrastFactor(contrast), mean, maximum);
  if (palette) {
    Palette colors;
    image.GetPalette(colors.data());
    for (uint8_t& component : colors) component = table[component];
    return ImgResult(image.SetPalette(colors.data()));
  }
  const int bytes_per_pixel = depth == 24 ? 3 : 1;
  for (const RECT& area : areas) {
    for (int y = area.top; y < area.bottom; ++y) {
      uint8_t* row = image.Row(y);
      if (depth == 4) {
        ForEachNibble(row, area, [&](uint8_t& nibble) { nibble = table[nibble]; });
      } else {
        // One table serves all components, so the byte order does not matter. Where rectangles
        // overlap, the change is applied twice.
        for (uint8_t* p = row + area.left * bytes_per_pixel; p < row + area.right * bytes_per_pixel; ++p)
          *p = table[*p];
      }
    }
  }
  return REC_OK;
}

uint32_t ModifyRGBbyHLS(uint32_t color, int hue, int saturation, int lightness) {
  // The model has fewer levels than a colour has, so no change at all is the colour itself, as it is for an image.
  if (hue == 0 && saturation == 0 && lightness == 0) return color & kColorBits;
  // This answers with a colour, not a code, so a change beyond its range is taken as the largest one.
  const HlsMaps maps(std::clamp(hue, -kLargestHueTurn, kLargestHueTurn),
                     std::clamp(saturation, -kLargestPercentChange, kLargestPercentChange),
                     std::clamp(lightness, -kLargestPercentChange, kLargestPercentChange));
  // Red is in the low byte, then green, then blue, and the answer is packed the same way.
  const Hls hls = RGBtoHLS(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  const int new_saturation = maps.saturations[static_cast<size_t>(hls.saturation)];
  const std::array<int, 3> rgb =
      HlsToRgb(maps.hues[static_cast<size_t>(IntoHueRange(hls.hue))], hls.lightness, new_saturation);
  const auto lit = [&](int v) {
    return static_cast<uint32_t>(
        std::clamp(maps.lightnesses[static_cast<size_t>(std::clamp(v, 0, kRgbMax))], 0, kRgbMax));
  };
  return lit(rgb[0]) | lit(rgb[1]) << 8 | lit(rgb[2]) << 16;
}

RECERR ModifyImgHLS(CImage& image, int hue, int saturation, int lightness, std::span<const RECT> given) {
  const int depth = image.GetBitsPerPixel();
  if (depth != 8 && depth != 24) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  const bool palette = image.IsPalette();
  if ((depth == 8) != palette) return SetImgErrorCode(IMG_MISMATCH_ERR);  // gray has no hue; 24 bits has no palette
  if (palette && !CoversImage(image, given)) return SetImgErrorCode(IMG_MISMATCH_ERR);
  if (hue == 0 && saturation == 0 && lightness == 0) return REC_OK;
  const HlsMaps maps(hue, saturation, lightness);
  const ImageWriteLock writing(image);
  if (!writing) return SetImgErrorCode(IMG_LOCKED_ERR);
  if (palette) {
    Palette colors;
    image.GetPalette(colors.data());
    // The entries are three bytes each, red first, as Apply expects.
    for (size_t i = 0; i < colors.size(); i += 3) maps.Apply(&colors[i]);
    return ImgResult(image.SetPalette(colors.data()));
  }
  const RECT whole = image.Bounds();
  for (const RECT& area : given.empty() ? std::span(&whole, 1) : given) {
    for (int y = area.top; y < area.bottom; ++y) {
      uint8_t* row = image.Row(y);
      for (int x = area.left; x < area.right; ++x) {
        uint8_t* p = row + 3 * x;
        // Apply works on red first, so a blue-first pixel is swapped before and back afterwards.
        if (image.IsBlueFirst()) std::swap(p[0], p[2]);
        maps.Apply(p);
        if (image.IsBlueFirst()) std::swap(p[0], p[2]);
      }
    }
  }
  return REC_OK;
}

}  // namespace velmora
