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

}  // namespace velmora::test
