#pragma once

#include <velmora/page.h>

#include <span>
#include <vector>

namespace velmora {

class CImage;

// Takes the Zelto wrapper into use, and has its module erase the rule lines of an area of a 1-bit image and report
// them. Lines shorter than `min_length` are no rules; 0 leaves the limit to the module.
RECERR ZeltoLineRemoval(CImage& image, const RECT& area, unsigned flags, std::span<const RLINE> predicted,
                        std::vector<RLINE>& found, int min_length = 0);

}  // namespace velmora
