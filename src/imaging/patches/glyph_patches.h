// A small template classifier for single glyphs. A letter's rectangle is cut from a 1-bit image, resampled to 12 x 12
// black or white cells, packed with its aspect class, and compared with a short list of reference shapes (patches)
// that the caller picks for the question at hand: is this an alef or a lam, is this a Latin W. The nearest three
// patches that lie within their own distance limits answer.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <velmora/types.h>

#include "support/error.h"

namespace velmora {

class CImage;

inline constexpr int kPatchCells = 12;                              // cells on each side of a normalised glyph
inline constexpr int kPatchBufferSize = kPatchCells * kPatchCells;  // one byte per cell, row by row
inline constexpr int kPatchBlocks = 9;                              // 4 x 4 blocks of cells, each one 16-bit word
inline constexpr uint16_t kNoPatchDistance = 65535;

using NormalizedGlyph = std::array<uint8_t, kPatchBufferSize>;

// The plain 1-bit image of the image-analysis routines: most significant bit first, a set bit is black.
class PIXELS {
 public:
  int x_size = 0;
  int y_size = 0;
  const uint8_t* image_data = nullptr;  // row 0
  int bytes_per_line = 0;
};

// The class descriptor: bits 0-3 the aspect class (eight times width over height, at most 15); bits 4-6 an extra value
// (of a patch: its extra class tolerance); bit 7 set for a map when the extra value is not 0, and for a patch when it
// is matched with the narrow tolerance.
inline constexpr uint8_t kAspectClassMask = 0x0F;
inline constexpr int kExtraShift = 4;
inline constexpr uint8_t kExtraMask = 0x07;
inline constexpr uint8_t kNarrowTolerance = 0x80;

// A glyph's packed cells. Word k holds the block of rows 4 (k / 3) to 4 (k / 3) + 3 and columns 4 (k % 3) to
// 4 (k % 3) + 3: its low byte the block's first two rows, its high byte the last two, the upper row of each byte in
// bits 7..4, the leftmost column in the highest bit of its nibble.
struct PIXELMAP {
  std::array<uint16_t, kPatchBlocks> cells{};
  uint8_t descriptor = 0;
};

// One reference shape. A set is an array that ends with a record whose answer is 0.
struct PATCHSHAPE {
  uint16_t cells[kPatchBlocks];
  uint8_t descriptor;
  uint8_t reserved;
  uint32_t answer;  // a UTF-16 character in the low half; the second of a two-letter shape in the high half, else 0
  uint8_t limit;    // a match needs a distance below it
  uint8_t reserved2[3];
};
static_assert(sizeof(PATCHSHAPE) == 28);

// The nearest three patches, best first. An empty slot has answer 0 and distance kNoPatchDistance.
struct PATCHANSWER {
  uint32_t code[3];
  uint16_t distance[3];

  char16_t First() const { return static_cast<char16_t>(code[0] & 0xFFFF); }
  char16_t Second() const { return static_cast<char16_t>(code[0] >> 16); }
  bool Matched() const { return distance[0] < kNoPatchDistance; }
};

// Cut and normalise a rectangle. API_INTERNAL_ERR when the rectangle does not lie inside the image, is empty, or holds
// no black pixel. The CImage form locks the bitmap for reading while it works.
RECERR get_normalized_buffer(const CImage* image, unsigned short x, unsigned short y, unsigned short width,
                             unsigned short height, uint8_t* buffer);
RECERR get_normalized_buffer(const PIXELS* image, unsigned short x, unsigned short y, unsigned short width,
                             unsigned short height, uint8_t* buffer);

// The packed map of a rectangle, with the class descriptor of its size and `extra`; fails as get_normalized_buffer.
RECERR get_pixelmap(const CImage* image, unsigned short x, unsigned short y, unsigned short width,
                    unsigned short height, char extra, PIXELMAP& map);

// The nearest three compatible patches of the set that lie within their limits.
RECERR classify_as_patch(const PIXELMAP& map, const PATCHSHAPE* set, PATCHANSWER& answer);

// The weighted distance of two normalised glyphs, negated when their aspect classes are not compatible (the second
// plays the patch). Heights must not be 0.
int get_normalized_buffer_distance(unsigned short width1, unsigned short height1, char extra1, const uint8_t* buffer1,
                                   unsigned short width2, unsigned short height2, char extra2, const uint8_t* buffer2);

// A rectangle of the image classified against a set; false, with an empty answer, when the rectangle cannot be cut.
bool ClassifyRect(const CImage* image, const RECT& box, const PATCHSHAPE* set, PATCHANSWER& answer);
// The distance of the rectangle to its nearest patch of the set; kNoPatchDistance without a match or a cut.
uint16_t PatchDistance(const CImage* image, const RECT& box, const PATCHSHAPE* set);
inline bool MatchesPatches(const CImage* image, const RECT& box, const PATCHSHAPE* set) {
  return PatchDistance(image, box, set) < kNoPatchDistance;
}

// ---- The parts, for the patch generator and the tests ----

uint8_t AspectClass(int width, int height);
uint8_t ClassDescriptor(int width, int height, int extra);
PIXELMAP pack_pixelmap(const uint8_t* buffer, uint8_t descriptor);
// Whether a map of class byte `map_class` may be compared with a patch of class byte `patch_class`.
bool patch_class_fits(uint8_t map_class, uint8_t patch_class);
// The sum of the mismatch weights of the nine blocks.
int PixelmapDistance(const PIXELMAP& a, std::span<const uint16_t, kPatchBlocks> b);
// The weight of one XOR of two block words: its mismatched cells and their neighbouring pairs inside the block.
int BlockMismatchWeight(uint16_t difference);
// The per mille of ink that a cell needs, by ink density in per cent, for glyphs lower than 50 pixels and the others.
int SmallGlyphThreshold(int density);
int LargeGlyphThreshold(int density);
// Normalises a glyph given as one byte (0 or 1) per pixel; false when it is empty or holds no ink.
bool NormalizePixels(const uint8_t* pixels, int stride, int width, int height, uint8_t* buffer);

}  // namespace velmora
