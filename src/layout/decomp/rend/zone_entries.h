// The reading-order engine on the OCR zones that a page already has. A page with too many is left as it is. Its
// letters are given to the zones in which they lie.
#pragma once

#include <climits>
#include <cstddef>
#include <span>
#include <vector>

#include "geometry/rect.h"

namespace velmora {

class CPage;

// The rank of a zone that lies in no block of the engine's result: it goes last.
inline constexpr int kUnranked = INT_MAX;

// The order in which zones are read: by rank, and zones of one rank by their place on the page. Returns the indices
// of `rects` in that order.
std::vector<size_t> RankedReadingOrder(std::span<const RECT> rects, std::span<const int> ranks);
bool ReadsBefore(const RECT& candidate, const RECT& chosen);

// Zones that read as one are joined.
void DecompRendRayZones(CPage& page);
// Only their order changes.
void DecompRendPDFZones(CPage& page);

}  // namespace velmora
