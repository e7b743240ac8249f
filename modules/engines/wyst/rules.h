#pragma once

#include <velmora/page.h>

#include <span>

namespace velmora {

class CImage;

// Erases rule lines from a 1-bit image that is locked for writing, and keeps the strokes that cross them.
void EraseRules(CImage& image, std::span<const RLINE> lines);

}  // namespace velmora
