// The fall-back of the vertical direction: the whole page image is cut into blocks of 8 x 8 pixels with the dominant
// direction of their edges, the blocks along long straight edges are selected, and the directions of the text lines
// and of the verticals are refined into vanishing points.
#pragma once

#include <vector>

#include "core/tools/coordinates.h"
#include "geometry/transform/plane.h"

namespace velmora {

class CImage;

enum BlockFlag : int {
  BLK_VALID = 1,
  BLK_ONLINE = 2,
  BLK_CONFIRMED = 4,
  BLK_AGREED = 8,
  BLK_SELECTED = 16,
};

struct IMG3DBLOCK {
  F4COORD dir;
  float strength = 0;
  float angle = 0;
  int flags = 0;
  int line = -1;
};

inline constexpr int kBlockSide = 8;

// The block field of an image.
struct BlockGrid {
  int rows = 0, columns = 0;
  std::vector<IMG3DBLOCK> blocks;
  IMG3DBLOCK& At(int r, int k) { return blocks[static_cast<size_t>(r) * static_cast<size_t>(columns) + k]; }
  const IMG3DBLOCK& At(int r, int k) const { return blocks[static_cast<size_t>(r) * static_cast<size_t>(columns) + k]; }
};

// The edge directions of the inner blocks: of an 8-bit image, or of the 3 x 3 codes of a 1-bit image.
void BlockGradientGray(const CImage& image, BlockGrid& grid);
void BlockGradientBinary(const CImage& codes, BlockGrid& grid);
void ConfirmBlocks(BlockGrid& grid);
void AgreeBlocks(BlockGrid& grid);
void SelectBlocks(BlockGrid& grid);
void PruneBlocks(BlockGrid& grid);

// True when `vp` was refined; `dir` is the known text direction or (0, 0).
bool GradientModel(F4COORD dir, const CImage* image, CTPoint* vvp, CTPoint* hvp, bool* hvp_found);
bool RefineVanishingPoint(F4COORD other, double tolerance, int width, int height, const BlockGrid& grid, CTPoint* vp,
                          int mask);

}  // namespace velmora
