/*
 * Finds gray weights under which the two main colours of an area come out alike, and makes gray
 * images under given weights. Detection walks the area twice through ForEachColor: once for the
 * extremes of the neutral gray sum, once to split the pixels halfway between them into two groups.
 * WeightsThatMerge turns the two mean colours into weights, which a caller can hand to
 * DropoutGray.
 */
#include "imaging/enhance/dropout_color.h"

#include <algorithm>
#include <cmath>

#include "image/image_rows.h"

namespace velmora {
namespace {

// Beside 1,000,000 light pixels, 2,000 dark ones are too few to count as a colour and 2,001 are
// enough.
constexpr int kLargestGroupRatio = 500;
constexpr double kSmallestHueAngle = 0.01;

struct Rgb {
  double Length() const { return std::hypot(red, green, blue); }

  double red = 0, green = 0, blue = 0;
};

Rgb Cross(const Rgb& a, const Rgb& b) {
  return {a.green * b.blue - a.blue * b.green, a.blue * b.red - a.red * b.blue, a.red * b.green - a.green * b.red};
}

struct ColorGroup {
  void Add(const uint8_t* rgb) { sum.red += rgb[0], sum.green += rgb[1], sum.blue += rgb[2], ++count; }
  Rgb Mean() const { return {sum.red / count, sum.green / count, sum.blue / count}; }

  Rgb sum;
  double count = 0;
};

template <class Visit>
void ForEachColor(const CImage& image, const RECT& rect, Visit visit) {
  const int bytes = image.GetBitsPerPixel() / 8;
  const bool blue_first = bytes == 3 && image.IsBlueFirst();
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const uint8_t* pixel = image.Row(y) + x * bytes;
      // Palette entries are read red first, so blue_first stays false at one byte a pixel.
      if (bytes == 1) pixel = image.GetPaletteAddress() + 3 * *pixel;
      const uint8_t rgb[] = {pixel[blue_first ? 2 : 0], pixel[1], pixel[blue_first ? 0 : 2]};
      visit(rgb);
    }
  }
}

// Weights at right angles to the difference of two colours give both the same gray.
GrayWeights WeightsThatMerge(const Rgb& dark, const Rgb& light) {
  constexpr double kWeightSum = 256, kWildest = 1e6;
  const Rgb normal = Cross(dark, light);
  const bool hues_differ = normal.Length() > kSmallestHueAngle * dark.Length() * light.Length();
  // Dark {200, 0, 0} and white give the weights 326, -34 and -36, whose sums are 65200 and 65280,
  // nearly the same. Parallel colours have no usable normal; the second form then gives weights at
  // right angles to the light colour, and both sum to about 0.
  const Rgb direction = hues_differ
                            ? Cross(normal, {dark.red - light.red, dark.green - light.green, dark.blue - light.blue})
                            : Cross(Cross(light, {255, 255, 255}), light);
  const double sum = direction.red + direction.green + direction.blue;
  const auto scaled = [&](double weight) {
    return static_cast<int>(std::clamp(weight * (sum != 0 ? kWeightSum / sum : 1), -kWildest, kWildest) + 0.5);
  };
  const int red = scaled(direction.red), green = scaled(direction.green);
  // Blue takes what rounding leaves, so the weights add up to exactly 256 unless the direction's
  // sum is 0.
  const GrayWeights weights = {red, green, scaled(sum) - red - green};
  return weights == GrayWeights{0, 0, 0} ? GetRGB() : weights;
}

}  // namespace

RECERR ImgDetectDropoutColorWeights(const CImage& image, const RECT* rect, GrayWeights* weights) {
  const std::optional<LockedArea> area = LockArea(&image, rect, {8, 24});
  if (!area) return GetImgErrorCode();
  if (image.GetBitsPerPixel() == 8 && !image.IsPalette()) return SetImgErrorCode(IMG_MISMATCH_ERR);

  int darkest = INT32_MAX, lightest = 0;
  ForEachColor(image, area->rect, [&](const uint8_t* rgb) {
    darkest = std::min(darkest, GetRGB().Sum(rgb));
    lightest = std::max(lightest, GetRGB().Sum(rgb));
  });
  ColorGroup dark, light;
  ForEachColor(image, area->rect,
               [&](const uint8_t* rgb) { (2 * GetRGB().Sum(rgb) > darkest + lightest ? light : dark).Add(rgb); });

  // An area of one colour falls wholly into the dark group. The test then fails on the light count
  // of 0, and Mean() never divides by it.
  const bool two_colors =
      light.count < kLargestGroupRatio * dark.count && dark.count < kLargestGroupRatio * light.count;
  *weights = two_colors ? WeightsThatMerge(dark.Mean(), light.Mean()) : GetRGB();
  return REC_OK;
}

RECERR DropoutGray(const CImage& image, GrayWeights weights, CImage& gray) {
  const RECT whole = image.Bounds();
  const std::optional<LockedArea> area = LockArea(&image, &whole, {8, 24});
  if (!area) return GetImgErrorCode();
  if (image.GetBitsPerPixel() == 8 && !image.IsPalette()) return SetImgErrorCode(IMG_MISMATCH_ERR);
  if (!gray.Create16(image.GetSize(), image.GetResolution(), 8)) return GetImgErrorCode();
  const ImageWriteLock writing(gray);
  if (!writing) return SetImgErrorCode(IMG_LOCKED_ERR);
  // These counters rely on ForEachColor going row by row from the left, over the whole image.
  int x = 0, y = 0;
  ForEachColor(image, whole, [&](const uint8_t* rgb) {
    gray.Row(y)[x] = weights.ClampedGray(rgb);
    if (++x == image.Width()) x = 0, ++y;
  });
  return REC_OK;
}

}  // namespace velmora
