// The small black objects of a page.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/rect.h"
#include "image/components/segmentation.h"

namespace velmora {

// The largest image side whose coordinates fit a Speck.
inline constexpr int kMaxSpeckCoordinate = UINT16_MAX;

struct Speck {
  static Speck Of(const RECT& box, POINT start, int64_t size) {
    return {static_cast<uint16_t>(box.left),  static_cast<uint16_t>(box.top),    static_cast<uint16_t>(start.x),
            static_cast<uint8_t>(Width(box)), static_cast<uint8_t>(Height(box)), static_cast<uint8_t>(size)};
  }
  RECT Box() const { return RectOfSize({w, h}, {x, y}); }

  uint16_t x, y;
  uint16_t seed;  // the column of the first black pixel of its top row
  uint8_t w, h;
  uint8_t n;          // its size: the area of its box, or its pixels
  uint8_t flags = 0;  // for the list's user
};

using SpeckList = std::vector<Speck>;

// Appends the 8-connected objects of at most `max_side` pixels, each with the area of its box. False after a failure.
inline bool CollectSpecks(const CImage& image, int max_side, SpeckList& specks) {
  return ImageSegmentation(&image, nullptr, max_side, [&](const ImageObject& object) {
    specks.push_back(Speck::Of(object.box, object.start, Area(object.box)));
    return true;
  });
}

}  // namespace velmora
