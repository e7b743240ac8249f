// The piece of eight-connected points around a point, gathered from a predicate.
#pragma once

#include <vector>

#include "geometry/rect.h"

namespace velmora {

// Gathers into `piece` the points connected to `start` through their eight neighbours, and returns the box around
// them. `take(x, y)` tells whether a point belongs to the piece and was not gathered yet, and marks it gathered; the
// caller has taken `start` already. `pending` is working room, kept by the caller to reuse its memory.
template <class Take>
RECT GatherConnectedPiece(POINT start, Take&& take, std::vector<POINT>& piece, std::vector<POINT>& pending) {
  piece.clear();
  pending.assign(1, start);
  RECT box{start.x, start.y, start.x + 1, start.y + 1};
  while (!pending.empty()) {
    const POINT p = pending.back();
    pending.pop_back();
    piece.push_back(p);
    box = BoundingBox(box, RECT{p.x, p.y, p.x + 1, p.y + 1});
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (take(p.x + dx, p.y + dy)) pending.push_back({p.x + dx, p.y + dy});
      }
    }
  }
  return box;
}

}  // namespace velmora
