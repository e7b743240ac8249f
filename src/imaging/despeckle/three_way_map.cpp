/*
 * Makes the noise map of a 1-bit image, one cell for each 8 x 8 pixels. The cells first serve as
 * scratch space for flags and counts, which are smoothed, spread and then classified by larger
 * blocks into levels. NoiseGrid ties the map to its block data and, when white specks are sought,
 * to a second map for them. The outcome is recorded on the page once grading has succeeded.
 */
#include "imaging/despeckle/three_way_map.h"

#include "core/tunables/tunable.h"
#include "image/image_rows.h"
#include "imaging/despeckle/noise_grid.h"
#include "imaging/despeckle/ports.h"

namespace velmora {
namespace {

INT_THRESHOLD img_despeckle_resolutionx("img_despeckle_resolutionx", 8);
INT_THRESHOLD img_despeckle_resolutiony("img_despeckle_resolutiony", 8);
constexpr int kLargestBlockSide = 256;  // cells

bool HasSpeckFlag(const CImage& map) {
  uint8_t bits = 0;
  ForEachCell(map.Bounds(), [&](int x, int y) { bits |= Cell(map, x, y); });
  return bits & kSpeckFlag;
}

RECERR GradeCells(const CImage& image, NoiseGrid& grid, bool* found) {
  PaddedBits bits(image);
  DetectSpeckCells(bits, grid);
  // Both early exits leave `found` false, as the caller set it. The second check is needed because
  // the median can remove the last flags.
  if (!HasSpeckFlag(grid.map)) return REC_OK;
  RETURN_IF_FAILED(Median3GrayBW(&grid.map));
  if (!HasSpeckFlag(grid.map)) return REC_OK;
  if (grid.inverse) RETURN_IF_FAILED(Median3GrayBW(grid.white_map.get()));
  if (grid.graded) GatherCellCounts(bits, grid);
  RETURN_IF_FAILED(CountThinPixels(image, grid));
  RETURN_IF_FAILED(Dilate3GrayBW(&grid.map));
  *found = ClassifyNoiseBlocks(grid);
  if (!*found) return REC_OK;
  // What is left of the flags and counts is no level.
  ForEachCell(grid.map.Bounds(), [&](int x, int y) {
    // Valid levels end at 11, so any cell of 12 or more still holds working data and would be out
    // of range as an index into LevelTables.
    if (Cell(grid.map, x, y) >= kNoiseLevels) Cell(grid.map, x, y) = kClean;
  });
  if (grid.inverse) RefineWhiteNoiseBlocks(PaddedBits(image), grid);
  return REC_OK;
}

}  // namespace

// The grid covers whole map lines, padding included, and rounds up: lines of 100 bytes in blocks
// of 8 give 107 / 8 = 13 columns.
NoiseGrid::NoiseGrid(const DESPECKLESTATE& state, CImage& map, SIZE block_size)
    : graded(state.Graded()),
      inverse(state.Inverse()),
      map(map),
      white_map(inverse ? NewClearedImage(map.GetSize(), 8) : nullptr),
      block_size(block_size),
      size{(map.GetBytesPerLine() + block_size.cx - 1) / block_size.cx,
           (map.Height() + block_size.cy - 1) / block_size.cy},
      blocks(static_cast<size_t>(size.cx) * size.cy),
      classes(size) {}

RECERR MakeNoiseMap3Way(const DESPECKLESTATE& state, const CImage& image, CImage& map, bool* found) {
  *found = false;
  const auto area = LockArea(&image, nullptr, {1});
  if (!area) return GetImgErrorCode();
  // The lower bound matters because NoiseGrid divides by these sizes.
  const SIZE block_size = {std::clamp<int>(img_despeckle_resolutionx, 1, kLargestBlockSide),
                           std::clamp<int>(img_despeckle_resolutiony, 1, kLargestBlockSide)};
  const SIZE cells = BlocksOf(image.GetSize());
  // Two block heights of spare rows follow the real cells: an image 800 pixels high with blocks of
  // 8 gets 100 + 16 rows.
  if (!map.CreateCleared({cells.cx, cells.cy + 2 * block_size.cy}, image.GetResolution(), 8)) return GetImgErrorCode();

  NoiseGrid grid(state, map, block_size);
  RETURN_IF_FAILED(GradeCells(image, grid, found));
  // When noise was found, only the spare rows are cleared; otherwise the whole map is, so no
  // working flags reach the caller.
  for (int y = *found ? cells.cy : 0; y < map.Height(); ++y) std::fill_n(map.Row(y), map.Width(), kClean);
  RecordSpeckVerdict(image.GetParentPage(), *found ? SpeckVerdict::kNoisy : SpeckVerdict::kClean);
  return REC_OK;
}

RECERR Dilate3GrayBW(CImage* map) {
  if (!RequireDepth(*map, {8})) return GetImgErrorCode();
  if (!HoldsWindow(*map, 3)) return REC_OK;
  const ImageWriteLock writing(*map);
  if (!writing) return SetImgErrorCode(IMG_LOCKED_ERR);
  // Flags are read from the copy, since one just set in the map would otherwise spread on to every
  // later cell of the scan. A map too small for the window is left as it is, with success.
  const ImagePtr before = PrivateCopy(*map);
  ForEachCell(map->Bounds(), [&](int x, int y) {
    if (!(Cell(*before, x, y) & kMapFlag)) return;
    ForEachCell(Intersection({x - 1, y - 1, x + 2, y + 2}, map->Bounds()),
                [&](int i, int j) { Cell(*map, i, j) |= kMapFlag; });
  });
  return REC_OK;
}

// Adds only the flag bit and keeps the map's other bits, within the area common to both maps. If
// either lock fails, the map stays unchanged and the caller is not told.
void MergeMapFlags(CImage* map, const CImage* other) {
  if (!other) return;
  const ImageWriteLock writing(*map);
  const ImageReadLock reading(*other);
  if (!writing || !reading) return;
  ForEachCell(Intersection(map->Bounds(), other->Bounds()),
              [&](int x, int y) { Cell(*map, x, y) |= Cell(*other, x, y) & kMapFlag; });
}

}  // namespace velmora
