// A small 1-bit bitmap that tests write and read as text, and a flood fill to judge the fast code by.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "geometry/rect.h"
#include "image/kernels/bit_words.h"
#include "tests/support/images.h"

namespace velmora::test {

// Its rows have no padding, so the sanitizers see any access beyond them.
class BitGrid {
 public:
  BitGrid(int width, int height) : size_{width, height}, bytes_(static_cast<size_t>(BytesForBits(width)) * height) {}

  // "#" is black.
  BitGrid(std::initializer_list<std::string_view> rows) : BitGrid(rows.begin()->size(), rows.size()) {
    ForEachPixel([&](int x, int y) { Set(x, y, rows.begin()[y][x] == '#'); });
  }

  static BitGrid Random(int width, int height, int black_percent, unsigned seed) {
    std::mt19937 random(seed);
    BitGrid grid(width, height);
    grid.ForEachPixel([&](int x, int y) { grid.Set(x, y, static_cast<int>(random() % 100) < black_percent); });
    return grid;
  }

  RECT Bounds() const { return RectOfSize(size_); }
  PixelRows Rows() { return {bytes_.data(), BytesForBits(size_.cx)}; }
  ConstPixelRows Rows() const { return {bytes_.data(), BytesForBits(size_.cx)}; }

  // White outside.
  bool At(int x, int y) const { return Contains(Bounds(), POINT{x, y}) && IsBitSet(Rows()[y], x); }
  void Set(int x, int y, bool black = true) { black ? SetRowBit(Rows()[y], x) : ClearRowBit(Rows()[y], x); }

  template <class Visit>
  void ForEachPixel(Visit visit) const {
    for (int y = 0; y < size_.cy; ++y) {
      for (int x = 0; x < size_.cx; ++x) visit(x, y);
    }
  }

  std::string Text() const {
    std::string text;
    ForEachPixel([&](int x, int y) { text.append(x == 0 ? "\n" : "").push_back(At(x, y) ? '#' : '.'); });
    return text;
  }

  ImagePtr Image() const {
    Picture picture(size_.cx, size_.cy);
    ForEachPixel([&](int x, int y) { picture.At(x, y) = At(x, y) ? 0 : 255; });
    return ToImage(picture);
  }

 private:
  SIZE size_;
  std::vector<uint8_t> bytes_;
};

struct Blob {
  RECT box;
  std::vector<POINT> pixels;  // the first in raster order comes first
};

// The connected sets of the pixels of `area` for which `belongs(x, y)`, in raster order.
template <class Belongs>
std::vector<Blob> FloodFill(const RECT& area, bool diagonal, Belongs belongs) {
  std::vector<Blob> blobs;
  std::vector<char> seen(Area(area));
  const auto claim = [&](POINT pixel) {
    return Contains(area, pixel) && belongs(pixel.x, pixel.y) &&
           !std::exchange(seen[(pixel.y - area.top) * Width(area) + pixel.x - area.left], true);
  };
  for (int i = 0; i < Area(area); ++i) {
    const POINT first = {area.left + i % Width(area), area.top + i / Width(area)};
    if (!claim(first)) continue;
    Blob& blob = blobs.emplace_back(Blob{kInvertedRect, {first}});
    for (size_t next = 0; next < blob.pixels.size(); ++next) {
      const POINT pixel = blob.pixels[next];
      blob.box = BoundingBox(blob.box, RectOfSize({1, 1}, pixel));
      for (const POINT step : {POINT{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
        if ((diagonal || step.x * step.y == 0) && claim(pixel + step)) blob.pixels.push_back(pixel + step);
      }
    }
  }
  return blobs;
}

}  // namespace velmora::test
