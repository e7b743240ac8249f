// Look-up filters on 1-bit images: the window around a pixel is packed into a code (table3x3.h), and the entry of a
// table decides the pixel. Outside the image is white, and an image smaller than the window stays as it is.
//
// A block map is an 8-bit image with a byte for each block of 8 x 8 pixels.
#pragma once

#include <span>
#include <vector>

#include "image/image.h"

namespace velmora {

// Each block is filtered by the table that its map byte selects, and kept when that is null or beyond the list. Without
// a map the first table serves everywhere. Only the lowest bit of an entry counts.
using FilterTables = std::span<const uint8_t* const>;
RECERR CustomFilt9(CImage* image, const CImage* map, FilterTables tables);
// With 65536 entries for the 4 x 4 window in which the pixel is the second of the second row.
RECERR CustomFilt16(CImage* image, const CImage* map, FilterTables tables);

// One table of 512 entries: everywhere, or in the blocks whose map byte is `value`.
RECERR ImgCustomFilt9(CImage* image, const uint8_t* table);
RECERR CustomFilt9ForMapValue(const CImage* map, CImage* image, const uint8_t* table, int value);

// 16 entries. From the lowest bit up, the code is the pixel and its left, upper and upper left neighbours.
RECERR CustomFilt4(CImage* image, const uint8_t* table);

// Makes `codes` a 16-bit image of the pixels' 3 x 3 codes.
RECERR NeighbourhoodCode9(const CImage* source, CImage* codes);

// Adds to each byte of the block map `counts` that has kCountedBlock set the pixels of its block that the table
// accepts. An entry has a bit for each place in a byte, so 0xFF accepts a code anywhere. The last row and column
// repeat.
inline constexpr uint8_t kCountedBlock = 0x80;
RECERR CustomFilt9Count(CImage* counts, const CImage* image, const uint8_t* table);

// How often each 4 x 4 code occurs. The caller holds a lock on the image.
std::vector<uint32_t> CountCodes16(const CImage& image);

// Copies the blocks that are set in `mask`, a 1-bit image with a pixel for each.
RECERR CopyMarkedBlocks(CImage* target, const CImage* source, const CImage* mask);

// Writes kBlackPixelMark into an 8-bit image wherever the 1-bit one is black.
inline constexpr uint8_t kBlackPixelMark = 4;
RECERR MarkBlackPixels(CImage* marks, const CImage* image);

}  // namespace velmora
