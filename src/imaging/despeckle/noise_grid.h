// The records and passes of the three-way noise map. Here a cell is 8 x 8 pixels, and a block some 8 x 8 cells over
// which statistics are gathered.
#pragma once

#include <span>
#include <vector>

#include "imaging/despeckle/state.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/median.h"

namespace velmora {

// What the byte of a cell holds before it holds a level.
enum CellBits : uint8_t {
  kSpeckFlag = kMapFlag,
  kThinFlag = 0x40,   // many thin pixels for its amount of ink
  kCellCount = 0x3F,  // first the pixels of its specks, later its thin pixels
};

constexpr bool IsSaltClass(int value) { return value >= kSalt1 && value <= kSalt4; }
constexpr bool IsPepperClass(int value) { return value >= kPepper1 && value <= kPepper4; }

struct NoiseBlock {
  // In the cells with kSpeckFlag.
  int holes = 0;     // white pixels with at least six black neighbours
  int isolated = 0;  // black pixels without any
  int black = 0;
  int thin = 0;
  int thin_cells = 0;
  int doubly_flagged_cells = 0;

  int speck_pixels = 0;

  // Only when white specks are looked for.
  int thin_white = 0;
  int small_blobs = 0;
  int white_windows = 0;  // of 3 x 3 pixels
  int black_windows = 0;
};

// A class for each block: a NoiseLevel, or a passing verdict of one pass.
class BlockClasses {
 public:
  static constexpr int kOutside = -1;

  explicit BlockClasses(SIZE size) : size_(size), classes_(static_cast<size_t>(size.cx) * size.cy) {}

  RECT Bounds() const { return RectOfSize(size_); }
  int Get(int x, int y) const { return Contains(Bounds(), POINT{x, y}) ? classes_[y * size_.cx + x] : kOutside; }
  void Set(int x, int y, int value) { classes_[y * size_.cx + x] = value; }
  bool AllClean() const {
    return std::ranges::all_of(classes_, [](uint8_t value) { return value == kClean; });
  }

  // How often each level occurs in a block and the four at its sides.
  std::array<int, kNoiseLevels> CountCross(int x, int y) const {
    std::array<int, kNoiseLevels> counts{};
    for (const int value : {Get(x, y), Get(x - 1, y), Get(x + 1, y), Get(x, y - 1), Get(x, y + 1)}) {
      if (value != kOutside) ++counts[value];
    }
    return counts;
  }

  // Of the eight neighbours.
  template <class Predicate>
  int CountAround(int x, int y, Predicate holds) const {
    int count = 0;
    ForEachCell({x - 1, y - 1, x + 2, y + 2}, [&](int i, int j) { count += (i != x || j != y) && holds(Get(i, j)); });
    return count;
  }

 private:
  SIZE size_;
  std::vector<uint8_t> classes_;
};

// The maps and records of one run.
struct NoiseGrid {
  NoiseGrid(const DESPECKLESTATE& state, CImage& map, SIZE block_size);

  NoiseBlock& BlockOfCell(int x, int y) { return blocks[y / block_size.cy * size.cx + x / block_size.cx]; }
  RECT CellsOfBlock(int x, int y) const {
    return Intersection(RectOfSize(block_size, {x * block_size.cx, y * block_size.cy}), map.Bounds());
  }

  const bool graded;
  const bool inverse;
  CImage& map;
  ImagePtr white_map;     // the same for white specks; only with `inverse`
  const SIZE block_size;  // in cells
  const SIZE size;        // in blocks
  std::vector<NoiseBlock> blocks;
  BlockClasses classes;
};

// Flags the cells with specks or many thin pixels, and counts the specks' pixels in them.
void DetectSpeckCells(const PaddedBits& bits, NoiseGrid& grid);
// Moves those counts to the blocks, and adds the patterns of the flagged cells.
void GatherCellCounts(PaddedBits& bits, NoiseGrid& grid);
RECERR CountThinPixels(const CImage& image, NoiseGrid& grid);
// Gives the blocks their classes and writes these to the cells. False when all are clean.
bool ClassifyNoiseBlocks(NoiseGrid& grid);
// Lets isolated decisions give way to their neighbourhood.
void SmoothBlockClasses(BlockClasses& classes, bool inverse);
// Takes back white-speck levels where the image shows that the noise is black.
void RefineWhiteNoiseBlocks(const PaddedBits& bits, NoiseGrid& grid);

}  // namespace velmora
