// Finds the order in which a page's OCR zones are read.
//
// Every rectangle that matters becomes a node: those of the zones, bands around the rules, the edges of frames. A
// node's children are the nodes right above it, and the root is a line under the whole page, so that a post-order walk
// reads everything above a node, from left to right, before the node itself.
#pragma once

#include <span>
#include <vector>

namespace velmora {

class CPage;

enum class ReadingMode {
  kLeftToRight = 0,
  kVertical = 1,  // columns from right to left
  kRightToLeft = 2,
};

// For each reading position, the index of the OCR zone that belongs there. The zones of a user zone stay together, and
// those that came from none are first. With `engine_frames` the frames are the Zelto engine's instead of the page's.
std::vector<int> DecompDetectReadingOrder(CPage& page, bool engine_frames, ReadingMode mode);

// Rearranges the OCR zones in such an order, and their letters with them.
void DecompApplyZoneOrder(CPage& page, std::span<const int> order);

}  // namespace velmora
