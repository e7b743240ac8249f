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

// The same, but black within a pixel of the true ink counts as right: for binarizers that lean towards bold strokes.
inline double LenientFMeasure(const CImage& result, const Picture& truth) {
  Picture found = ToPicture(result);
  const auto near_ink = [&](int x, int y) {
    for (int i = 0; i < 9; ++i) {
      if (truth.Contains(x + i % 3 - 1, y + i / 3 - 1) && truth.At(x + i % 3 - 1, y + i / 3 - 1) < 128) return true;
    }
    return false;
  };
  for (int y = 0; y < truth.height; ++y) {
    for (int x = 0; x < truth.width; ++x) {
      if (truth.At(x, y) >= 128 && near_ink(x, y)) found.At(x, y) = 255;
    }
  }
  return FMeasure(*ToImage(found), truth);
}

}  // namespace velmora::test
