/*
 * Compares small glyphs with a set of stored patches. A rectangle of a 1-bit image is expanded to
 * one byte per pixel, scaled to a square grid of cells that are ink or not, and packed into a
 * 16-bit word per block of 4 by 4 cells. classify_as_patch compares these words with those of the
 * patches whose aspect class fits, and keeps the three nearest. The scratch pixels belong to the
 * thread; the table of block weights is shared.
 */
#include "imaging/patches/glyph_patches.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

#include "image/image.h"

namespace velmora {
namespace {

constexpr int kBlockSide = 4;
constexpr int kBlocksPerRow = kPatchCells / kBlockSide;
constexpr int kTallGlyph = 50;  // pixels; taller glyphs keep thinner strokes as ink
constexpr int kDensities = 100;
constexpr int kPerMille = 1000;
constexpr int kAspectScale = 128;  // 16 aspect classes of an eighth each
constexpr int kLargestAspectClass = 15;

// The class tolerance of a patch that names none of its own: narrow for a map whose aspect is ordinary, when the
// patch asks for it; wide otherwise; and middling for maps at the extremes, where the class says little.
constexpr int kExtremeBase = 3, kNarrowBase = 1, kWideBase = 5;
// Classes 3 to 13 cover widths from 3/8 of the height to just under 14/8.
constexpr int kOrdinaryFirst = 3, kOrdinaryLast = 13;

// Bit of cell (row, column) of a block inside its word.
constexpr int CellBit(int row, int column) { return (row / 2) * 8 + (row % 2 == 0 ? 4 : 0) + (3 - column); }

// Counts the differing cells, and one more for each pair of them that touch side by side or one
// above the other, so that a clump weighs more than scattered specks. Four lone cells weigh 4, a 2
// by 2 clump 4 + 4 = 8. A whole block gives 16 + 24 = 40, which fits the table's bytes. Pairs
// across two blocks are not counted.
int ComputeBlockWeight(uint16_t difference) {
  int weight = std::popcount(difference);
  const auto set = [difference](int row, int column) { return (difference >> CellBit(row, column) & 1) != 0; };
  for (int row = 0; row < kBlockSide; ++row) {
    for (int column = 0; column < kBlockSide; ++column) {
      if (!set(row, column)) continue;
      if (column + 1 < kBlockSide && set(row, column + 1)) ++weight;
      if (row + 1 < kBlockSide && set(row + 1, column)) ++weight;
    }
  }
  return weight;
}

// The static is initialised once, even when several threads arrive together, and is only read
// afterwards.
const std::vector<uint8_t>& WeightTable() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> weights(1 << 16);
    for (int word = 0; word < (1 << 16); ++word) {
      weights[word] = static_cast<uint8_t>(ComputeBlockWeight(static_cast<uint16_t>(word)));
    }
    return weights;
  }();
  return table;
}

// Each call keeps its scratch rows per thread, so normalisations run side by side and steady state allocates nothing.
std::vector<uint8_t>& ExpandedRows() {
  thread_local std::vector<uint8_t> rows;
  return rows;
}

// One byte per pixel of the rectangle, 0 or 1; false when it does not lie inside the image.
bool ExpandRectangle(const uint8_t* first_row, int bytes_per_line, int image_width, int image_height, int x, int y,
                     int width, int height, std::vector<uint8_t>& pixels) {
  if (width <= 0 || height <= 0 || x + width > image_width || y + height > image_height) return false;
  // Whole bytes are expanded, so the rectangle begins x % 8 pixels into each row. For x = 10 and a
  // width of 9, bytes 1 and 2 give a stride of 16, and the first wanted pixel is at 2.
  const int first_byte = x / 8, last_byte = (x + width - 1) / 8;
  const int stride = (last_byte - first_byte + 1) * 8;
  if (pixels.size() < static_cast<size_t>(stride) * height) pixels.resize(static_cast<size_t>(stride) * height);
  for (int row = 0; row < height; ++row) {
    const uint8_t* source = first_row + static_cast<ptrdiff_t>(y + row) * bytes_per_line;
    uint8_t* target = pixels.data() + static_cast<size_t>(row) * stride;
    for (int byte = first_byte; byte <= last_byte; ++byte) {
      for (int bit = 0; bit < 8; ++bit) *target++ = (source[byte] >> (7 - bit)) & 1;
    }
  }
  return true;
}

// The part of source pixel `pixel` (covering [12 pixel, 12 pixel + 12)) that falls into cell `cell` (covering
// [size cell, size cell + size)).
int Overlap(int pixel, int cell, int size) {
  // Scaling both grids to a common length keeps the parts whole numbers. With 18 pixels for 12
  // cells, pixel 1 covers 12 to 24 and cell 0 covers 0 to 18, so they share 6.
  const int from = std::max(pixel * kPatchCells, cell * size);
  const int to = std::min(pixel * kPatchCells + kPatchCells, cell * size + size);
  return std::max(to - from, 0);
}

}  // namespace

// Takes the glyph's density in percent and gives the part of a cell, per mille, that must be black
// for the cell to be ink. Density 25 gives 137 here, but 30 in LargeGlyphThreshold.
int SmallGlyphThreshold(int density) {
  if (density < 40) return (50 + 9 * density) / 2;
  if (density < 60) return 9 * density;
  if (density < 71) return 50 + 9 * density;
  return 550 + 4 * density;
}

// The highest density passed in is 99, which gives 971; below 1000, a wholly black cell still
// reaches its target.
int LargeGlyphThreshold(int density) {
  if (density < 26) return density + 5;
  if (density < 51) return 19 * density - 450;
  if (density < 71) return 250 + 5 * density;
  if (density < 91) return 10 * density - 100;
  return 19 * density - 910;
}

int BlockMismatchWeight(uint16_t difference) { return WeightTable()[difference]; }

// Width over height in eighths, rounded down: a square is 8, a glyph of 10 by 20 is 4, and from
// 15/8 upwards all share class 15. The height must not be zero.
uint8_t AspectClass(int width, int height) {
  return static_cast<uint8_t>(std::min(kLargestAspectClass, (kAspectScale * width / height) >> 4));
}

// `extra` is the tolerance that patch_class_fits reads back from the descriptor; any but zero also
// sets the narrow flag.
uint8_t ClassDescriptor(int width, int height, int extra) {
  const int bits = extra & kExtraMask;
  return static_cast<uint8_t>(AspectClass(width, height) | bits << kExtraShift | (bits != 0 ? kNarrowTolerance : 0));
}

bool NormalizePixels(const uint8_t* pixels, int stride, int width, int height, uint8_t* buffer) {
  if (width <= 0 || height <= 0) return false;
  const int64_t area = int64_t{width} * height;
  int64_t ink = 0;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) ink += pixels[static_cast<size_t>(row) * stride + column];
  }
  if (ink == 0) return false;
  // A rounded percentage. A glyph of 10 by 20 with 50 black pixels has density 25 and, being under
  // 50 high, 137 per mille. Its target is then 27 of the 200 units that make up a cell.
  const int density = static_cast<int>(std::min<int64_t>((area / 2 + 100 * ink) / area, kDensities - 1));
  const int per_mille = height < kTallGlyph ? SmallGlyphThreshold(density) : LargeGlyphThreshold(density);
  const int64_t target = (area * per_mille + kPerMille / 2) / kPerMille;

  for (int cell_row = 0; cell_row < kPatchCells; ++cell_row) {
    // Source rows overlapping this cell row: those whose span [12 y, 12 y + 12) meets [h r, h r + h).
    const int first_row = cell_row * height / kPatchCells;
    // The - 1 leaves out a row that begins just where the cell ends: at height 24, cell row 0
    // takes rows 0 and 1. At heights below 12 several cell rows draw on the same source row.
    const int last_row = std::min(height - 1, ((cell_row + 1) * height - 1) / kPatchCells);
    for (int cell_column = 0; cell_column < kPatchCells; ++cell_column) {
      const int first_column = cell_column * width / kPatchCells;
      const int last_column = std::min(width - 1, ((cell_column + 1) * width - 1) / kPatchCells);
      int64_t sum = 0;
      // The sum can only grow, so stopping at the target does not change the cell.
      for (int row = first_row; row <= last_row && sum < target; ++row) {
        const int row_part = Overlap(row, cell_row, height);
        const uint8_t* line = pixels + static_cast<size_t>(row) * stride;
        for (int column = first_column; column <= last_column; ++column) {
          if (line[column]) sum += int64_t{row_part} * Overlap(column, cell_column, width);
        }
      }
      buffer[cell_row * kPatchCells + cell_column] = sum >= target ? 1 : 0;
    }
  }
  return true;
}

RECERR get_normalized_buffer(const PIXELS* image, unsigned short x, unsigned short y, unsigned short width,
                             unsigned short height, uint8_t* buffer) {
  std::vector<uint8_t>& pixels = ExpandedRows();
  if (!image || !image->image_data ||
      !ExpandRectangle(image->image_data, image->bytes_per_line, image->x_size, image->y_size, x, y, width, height,
                       pixels)) {
    return API_INTERNAL_ERR;
  }
  // Must match the stride that ExpandRectangle used, or the rows are read askew.
  const int stride = ((x + width - 1) / 8 - x / 8 + 1) * 8;
  return NormalizePixels(pixels.data() + x % 8, stride, width, height, buffer) ? REC_OK : API_INTERNAL_ERR;
}

RECERR get_normalized_buffer(const CImage* image, unsigned short x, unsigned short y, unsigned short width,
                             unsigned short height, uint8_t* buffer) {
  if (!image || image->GetBitsPerPixel() != 1) return API_INTERNAL_ERR;
  // Held until the return, because `plain` only points at the image's bitmap.
  const ImageReadLock reading(*image);
  if (!reading) return API_INTERNAL_ERR;
  const PIXELS plain{image->Width(), image->Height(), image->GetBitmap(), image->GetBytesPerLine()};
  return get_normalized_buffer(&plain, x, y, width, height, buffer);
}

PIXELMAP pack_pixelmap(const uint8_t* buffer, uint8_t descriptor) {
  PIXELMAP map;
  map.descriptor = descriptor;
  for (int block = 0; block < kPatchBlocks; ++block) {
    const int top = kBlockSide * (block / kBlocksPerRow), left = kBlockSide * (block % kBlocksPerRow);
    uint16_t word = 0;
    for (int row = 0; row < kBlockSide; ++row) {
      for (int column = 0; column < kBlockSide; ++column) {
        // The top left cell of a block goes to bit 7, the bottom right one to bit 8.
        if (buffer[(top + row) * kPatchCells + left + column])
          word |= static_cast<uint16_t>(1u << CellBit(row, column));
      }
    }
    map.cells[block] = word;
  }
  return map;
}

RECERR get_pixelmap(const CImage* image, unsigned short x, unsigned short y, unsigned short width,
                    unsigned short height, char extra, PIXELMAP& map) {
  NormalizedGlyph buffer;
  RETURN_IF_FAILED(get_normalized_buffer(image, x, y, width, height, buffer.data()));
  // Reached only after a successful cut, so the height is not zero, and after a failure `map` is
  // as the caller left it.
  map = pack_pixelmap(buffer.data(), ClassDescriptor(width, height, extra));
  return REC_OK;
}

bool patch_class_fits(uint8_t map_class, uint8_t patch_class) {
  const int own_tolerance = patch_class >> kExtraShift & kExtraMask;
  const int base = map_class < kOrdinaryFirst || map_class > kOrdinaryLast ? kExtremeBase
                   : (patch_class & kNarrowTolerance) != 0                 ? kNarrowBase
                                                                           : kWideBase;
  // The larger tolerance wins. A map of class 8 fits a patch of class 10 without the narrow flag,
  // as 2 is within 5. With the flag, the patch's own tolerance must be at least 2.
  return std::abs(map_class - (patch_class & kAspectClassMask)) <= std::max(own_tolerance, base);
}

int PixelmapDistance(const PIXELMAP& a, std::span<const uint16_t, kPatchBlocks> b) {
  const std::vector<uint8_t>& weights = WeightTable();
  int distance = 0;
  for (int block = 0; block < kPatchBlocks; ++block) distance += weights[a.cells[block] ^ b[block]];
  return distance;
}

RECERR classify_as_patch(const PIXELMAP& map, const PATCHSHAPE* set, PATCHANSWER& answer) {
  std::ranges::fill(answer.code, 0u);
  std::ranges::fill(answer.distance, kNoPatchDistance);
  if (!set) return REC_OK;
  // An entry whose answer is 0 ends the set.
  for (const PATCHSHAPE* patch = set; patch->answer != 0; ++patch) {
    if (!patch_class_fits(map.descriptor, patch->descriptor)) continue;
    const int distance = PixelmapDistance(map, std::span<const uint16_t, kPatchBlocks>(patch->cells));
    if (distance >= patch->limit || distance >= answer.distance[2]) continue;
    // A patch goes before a slot only when strictly nearer, so the earlier of two equals keeps the better slot.
    int slot = 2;
    // With 10, 20 and 30 in the slots, a distance of 15 pushes out the 30, moves the 20 down and
    // takes the middle slot.
    while (slot > 0 && distance < answer.distance[slot - 1]) {
      answer.code[slot] = answer.code[slot - 1];
      answer.distance[slot] = answer.distance[slot - 1];
      --slot;
    }
    answer.code[slot] = patch->answer;
    answer.distance[slot] = static_cast<uint16_t>(distance);
  }
  return REC_OK;
}

bool ClassifyRect(const CImage* image, const RECT& box, const PATCHSHAPE* set, PATCHANSWER& answer) {
  PIXELMAP map;
  // The limits come before the casts, which would wrap larger values: 70000 would turn into 4464.
  const bool cut = box.left >= 0 && box.top >= 0 && box.right > box.left && box.bottom > box.top &&
                   box.right <= UINT16_MAX && box.bottom <= UINT16_MAX &&
                   get_pixelmap(image, static_cast<unsigned short>(box.left), static_cast<unsigned short>(box.top),
                                static_cast<unsigned short>(box.right - box.left),
                                static_cast<unsigned short>(box.bottom - box.top), 0, map) == REC_OK;
  if (!cut) {
    // With a null set the answer is only reset, and the map is not looked at.
    classify_as_patch(map, nullptr, answer);
    return false;
  }
  classify_as_patch(map, set, answer);
  return true;
}

uint16_t PatchDistance(const CImage* image, const RECT& box, const PATCHSHAPE* set) {
  PATCHANSWER answer;
  ClassifyRect(image, box, set, answer);
  // When the box could not be cut or no patch was near enough, this is still kNoPatchDistance.
  return answer.distance[0];
}

// The sign tells whether the aspect classes fit: negative when they do not, with the distance
// itself unchanged. Equal cells give 0 either way. The first glyph plays the map and the second
// the patch, whose tolerance counts, so swapping them can change the sign.
int get_normalized_buffer_distance(unsigned short width1, unsigned short height1, char extra1, const uint8_t* buffer1,
                                   unsigned short width2, unsigned short height2, char extra2, const uint8_t* buffer2) {
  const PIXELMAP first = pack_pixelmap(buffer1, ClassDescriptor(width1, height1, extra1));
  const PIXELMAP second = pack_pixelmap(buffer2, ClassDescriptor(width2, height2, extra2));
  const int distance = PixelmapDistance(first, second.cells);
  return patch_class_fits(first.descriptor, second.descriptor) ? distance : -distance;
}

}  // namespace velmora
