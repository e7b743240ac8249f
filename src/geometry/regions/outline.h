// Conversions between a set of rectangles and the circuit of its outline's corners.
#pragma once

#include <set>

#include "geometry/regions/shape.h"

namespace velmora {

/// A corner of an outline. Each is joined to the next, and the last to the first.
struct OutlineNode {
  static constexpr int kNoRect = -1;

  POINT Point() const { return {x, y}; }
  bool operator==(const OutlineNode&) const = default;

  int x = 0;
  int y = 0;
  int rect = kNoRect;  // the index of a rectangle that has a corner here
};

using Circuit = std::vector<OutlineNode>;

/// What a single circuit cannot show of a region.
struct OutlineLosses {
  bool hole = false;
  bool other_parts = false;
};

/// Traces the part that holds the top-left corner of the region: clockwise on screen, from that corner.
Circuit ComputeNodeArray(std::span<const RECT> rects, OutlineLosses& losses);

/// The sorted rectangles inside a clockwise circuit; none when its vertical edges do not pair up.
std::vector<RECT> ComputeRectArray(const Circuit& circuit);

/// The indexes of the rectangles that are connected to those at the circuit's corners.
std::set<int> GetOverlappedRects(std::span<const RECT> rects, const Circuit& circuit);

bool RunsAnticlockwise(const Circuit& circuit);

/// Whether no row crosses the inside of the circuit more than once.
bool EnclosesOneRunPerRow(const Circuit& circuit);

}  // namespace velmora
