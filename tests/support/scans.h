// Scans whose true ink is known, for judging binarizers.
#pragma once

#include "tests/support/images.h"

namespace velmora::test {

inline Picture Text(int dpi = 300) {
  PagePainter painter(3 * dpi, 2 * dpi, dpi);
  painter.Paragraph({dpi / 8, dpi / 8, 3 * dpi - dpi / 8, 2 * dpi - dpi / 8}, Prose(200));
  return painter.Pixels();
}

// Gray ink on gray paper, with the light falling off towards the left.
inline Picture Scanned(const Picture& text, double dimmest_light = 1) {
  Picture scan = Blurred(text);
  for (size_t i = 0; i < scan.pixels.size(); ++i) {
    const double light = dimmest_light + (1 - dimmest_light) * (i % scan.width) / scan.width;
    scan.pixels[i] = static_cast<uint8_t>(light * (30 + scan.pixels[i] * 200 / 255));
  }
  return WithNoise(scan, 4);
}

// How well the black pixels match the true ink: 1 at best.
inline double FMeasure(const CImage& result, const Picture& truth) {
  const Picture found = ToPicture(result);
  double both = 0, either = 0;
  for (size_t i = 0; i < truth.pixels.size(); ++i) {
    both += found.pixels.at(i) < 128 && truth.pixels[i] < 128;
    either += (found.pixels[i] < 128) + (truth.pixels[i] < 128);
  }
  return 2 * both / either;
}

}  // namespace velmora::test
