/*
 * Clears scattered specks from a rectangle of a 1-bit image. The objects in the rectangle are
 * collected first, and their sizes and positions decide whether it is noisy. Only then are its
 * pixels filtered; otherwise the call succeeds and leaves the image as it was.
 */
#include "imaging/filters/zone_noise.h"

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/contour/bit_access.h"
#include "image/image_rows.h"
#include "image/kernels/runs.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr int kMinBlackNeighbours = 6;
constexpr int kMinNoisyQuadrants = 3;

bool IsNoisy(std::span<const ImageObject> objects, const RECT& area, int speck_size) {
  const POINT centre = Center(area);
  size_t specks = 0, in_quadrant[4] = {};
  for (const ImageObject& object : objects) {
    if (std::max(Width(object.box), Height(object.box)) >= speck_size) continue;
    ++specks;
    // Index 0 is upper left, 1 upper right, 2 lower left and 3 lower right, judged by the object's
    // top left corner.
    ++in_quadrant[2 * (object.box.top >= centre.y) + (object.box.left >= centre.x)];
  }
  if (specks <= objects.size() - specks) return false;
  Trace(LogModule::kImage, "Noise!");
  // Of 40 specks, at least three quadrants must hold 6 or more each, so a single dense cluster
  // does not count as noise.
  return std::ranges::count_if(in_quadrant, [&](size_t count) { return count > specks / 8; }) >= kMinNoisyQuadrants;
}

bool KeepSurroundedPixels(CImage& image, const RECT& area) {
  Trace(LogModule::kImage, "Filtering Zone!");
  const RECT interior = Inflate(area, -1, -1);
  if (IsEmpty(interior)) return true;
  // The result goes to a separate image, so that each count sees the original neighbours and not
  // those already removed. Only black pixels are visited, so white ones stay white.
  CImage kept;
  if (!kept.CreateCleared(SizeOf(interior), image.GetResolution(), 1)) return false;
  const ConstPixelRows rows = RowsOf(image);
  RunReader runs(interior.left, interior.right);
  for (int y = interior.top; y < interior.bottom; ++y) {
    for (const PixelRun run : runs.Black(rows[y])) {
      for (int x = run.start; x < run.end; ++x) {
        if (BitCountTable[NeighbourCode(rows, x, y)] < kMinBlackNeighbours) continue;
        SetRowBit(kept.Row(y - interior.top), x - interior.left);
      }
    }
  }
  return image.nsW32_CopyRect(&interior, &kept, nullptr);
}

}  // namespace

RECERR ImgFiltRect(CImage* image, const RECT* rect) {
  if (!image) return SetImgErrorCode(IMG_MATCHHANDLE_ERR);
  RECT area;
  if (!RequireDepth(*image, {1}) || !image->GetValidRect(rect, &area)) return GetImgErrorCode();
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  Trace(LogModule::kImage, "ImgFiltZone lpImage=%p, lpRect=%p", image, rect);
  std::vector<ImageObject> objects;
  if (!SegmCollectBands(image, &area, objects)) return GetImgErrorCode();
  // The speck limit follows the resolution: 300 gives 3, so both sides of a speck are at most 2
  // pixels.
  return ImgResult(!IsNoisy(objects, area, image->GetResolution().cx / 100) || KeepSurroundedPixels(*image, area));
}

}  // namespace velmora
