#pragma once

#include <random>

#include "tests/support/page_painter.h"

namespace velmora::test {

// Starts a black square of `side` at this share of the pixels, always the same ones.
inline Picture WithPepper(Picture picture, double share, int side = 1) {
  std::mt19937 random(1);
  for (int i = 0; i < share * picture.pixels.size(); ++i) {
    const int left = random() % (picture.width - side + 1), top = random() % (picture.height - side + 1);
    for (int k = 0; k < side * side; ++k) picture.At(left + k % side, top + k / side) = 0;
  }
  return picture;
}

// Worn type or a pitted fax line: white holes two pixels wide punched into the ink, about one in `one_in` of its
// pixels, always the same ones.
inline Picture Pitted(Picture picture, unsigned one_in) {
  std::minstd_rand random(7);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x + 1 < picture.width; ++x) {
      if (picture.At(x, y) < 128 && random() % one_in == 0) picture.At(x, y) = picture.At(x + 1, y) = 255;
    }
  }
  return picture;
}

}  // namespace velmora::test
