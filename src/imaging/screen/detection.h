// Telling a screen capture from a scan: it has wide areas of exactly one colour, and strokes one pixel thin.
#pragma once

#include "image/image.h"

namespace velmora {

// The cap on the threads of all work on screen captures.
inline constexpr int kScreenThreads = 8;

struct ScreenVerdict {
  bool is_screen = false;
  int confidence = 100;  // 0 to 100
};

// A 1-bit image is never found to be one.
ScreenVerdict TestScreenImage(const CImage& image);

// Rules out only images in which hardly any pixel equals its neighbour.
bool CanBeScreenImage(const CImage& image);

}  // namespace velmora
