#pragma once

namespace velmora::font {

// In font units, y growing upwards.
struct GlyphBoundingBox {
  double left = 0.0;    // smallest x
  double top = 0.0;     // largest y
  double right = 0.0;   // largest x
  double bottom = 0.0;  // smallest y

  bool operator==(const GlyphBoundingBox&) const = default;
};

}  // namespace velmora::font
