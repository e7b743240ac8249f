#pragma once

#include <cstdint>

struct LETTER;

namespace velmora {

class CZone;

// The pixels of the letter's box that lie in the zone; where the zone's rectangles overlap, they count once for each.
uint32_t LetterAreaInZone(const LETTER& letter, const CZone& zone);

}  // namespace velmora
