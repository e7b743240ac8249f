// The connected components that an edge of a zone runs through, sorted by where they belong.
#pragma once

#include <array>
#include <vector>

#include "geometry/rect.h"
#include "image/image.h"

namespace velmora {

struct FitSide {
  int32_t RECT::*edge, RECT::*opposite;
  int outward;      // the sign of a move that enlarges the zone
  bool horizontal;  // the top or the bottom

  int Across(const RECT& rect) const { return horizontal ? Height(rect) : Width(rect); }
};

// Clockwise from the top.
inline constexpr std::array<FitSide, 4> kFitSides{{{&RECT::top, &RECT::bottom, -1, true},
                                                   {&RECT::right, &RECT::left, 1, false},
                                                   {&RECT::bottom, &RECT::top, 1, true},
                                                   {&RECT::left, &RECT::right, -1, false}}};

struct FitComponent {
  RECT box;
  int depth;  // how far it reaches into the zone
};
using FitList = std::vector<FitComponent>;

struct EdgeComponents {
  FitList in, out, pending;
};

// In a zone of check marks, everything that lies more than half inside belongs to it. The caller holds a read lock.
EdgeComponents CollectEdgeComponents(const CImage& image, const RECT& zone, const FitSide& side, bool check_marks);

}  // namespace velmora
