/*
 * Builds a synthetic page whose layers are known exactly, and scores how well separated layers
 * reproduce an image. Drawing starts from a gray text picture whose level decides, pixel by pixel,
 * how much paper and how much text colour goes into the image. The score puts the layers back
 * together through the selector and compares the result with the original, byte by byte.
 */
#include "tests/support/colour_page.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "image/kernels/bit_words.h"
#include "tests/support/images.h"

namespace velmora::test {

ColourPage DrawColourPage(int dpi, bool blurred) {
  PagePainter painter(1200 * dpi / 300, 700 * dpi / 300, dpi);
  painter.Paragraph({40, 40, painter.Pixels().width - 40, painter.Pixels().height - 40}, Prose(90, 3), {.points = 10});
  const Picture ink = blurred ? Blurred(painter.Pixels()) : painter.Pixels();
  ColourPage page{ToImage(ink, 24, dpi), ToImage(ink, 1, dpi), ToImage(ink, 24, dpi), ToImage(ink, 24, dpi)};
  // The fixed seed repeats the same noise on each run.
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 3);
  const int width = ink.width, height = ink.height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Gray is the share of paper: 255 gives pure paper, 0 pure text, and blurred edges fall
      // between.
      const double share = ink.At(x, y) / 255.0;
      const double paper[3] = {240 - 40.0 * x / width, 235 - 10.0 * y / height, 200 + 30.0 * x / width};
      const double text[3] = {25, 35, 130};
      for (int c = 0; c < 3; ++c) {
        const double value = share * paper[c] + (1 - share) * text[c] + noise(random);
        page.image->Row(y)[3 * x + c] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
        page.paper->Row(y)[3 * x + c] = static_cast<uint8_t>(paper[c]);
        page.text->Row(y)[3 * x + c] = static_cast<uint8_t>(text[c]);
      }
    }
  }
  return page;
}

double RecombinedPeakSignalToNoise(const CImage& original, const CImage& selector, const CImage& foreground,
                                   const CImage& background) {
  double squares = 0;
  const int width = original.Width(), height = original.Height();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const CImage& layer = IsBitSet(selector.Row(y), x) ? foreground : background;
      // Scales down to the layer's grid: x = 1199 of 1200 falls on column 399 of a layer 400 wide,
      // still inside it.
      const int u = x * layer.Width() / width, v = y * layer.Height() / height;
      for (int c = 0; c < 3; ++c) {
        const double error = original.Row(y)[3 * x + c] - layer.Row(v)[3 * u + c];
        squares += error * error;
      }
    }
  }
  return 10 * std::log10(255.0 * 255.0 / (squares / (3.0 * width * height)));
}

}  // namespace velmora::test
