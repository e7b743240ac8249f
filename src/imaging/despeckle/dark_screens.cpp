#include "imaging/despeckle/dark_screens.h"

#include <algorithm>

#include "image/components/segmentation.h"
#include "imaging/despeckle/small_noise.h"
#include "imaging/despeckle/work_images.h"

namespace velmora {
namespace {

// A hole of a screen is a white grain of a few pixels closed in by black; its side grows with the resolution.
constexpr int kHoleRun = 3, kHoleOutline = 12;
constexpr int kDotsPerHolePixel = 100, kSmallestHoleSide = 2;

// Over the 3 x 3 blocks around one: at least half of the pixels black, and on average this many holes in a block, as
// a screen has in each of its cells. Black print on a middle screen is not as dark.
constexpr int kDarkPercent = 50, kHolesPerBlock = 2;
constexpr int kFewestBlocks = 10;  // in the box of a dark screen

int HoleSide(const CImage& image) { return std::max(image.GetResolution().cx / kDotsPerHolePixel, kSmallestHoleSide); }

// For each block, how many holes have their centre in it.
ImagePtr CountHoles(const CImage& image) {
  ImagePtr holes = NewClearedImage(BlocksOf(image.GetSize()), 8);
  const int side = HoleSide(image);
  Segment04(&image, nullptr, kHoleRun, kHoleOutline, [&](const ObjData& grain) {
    if (Width(grain.box) > side || Height(grain.box) > side) return true;
    const POINT block = BlockOfCentre(grain.box);
    uint8_t& count = Cell(*holes, block.x, block.y);
    count = std::min(count + 1, 255);
    return true;
  });
  return holes;
}

// The sum of a block map over the blocks around one, itself included.
int SumAround(const CImage& map, int x, int y) {
  int sum = 0;
  for (int row = std::max(y - 1, 0); row <= std::min(y + 1, map.Height() - 1); ++row) {
    for (int column = std::max(x - 1, 0); column <= std::min(x + 1, map.Width() - 1); ++column)
      sum += Cell(map, column, row);
  }
  return sum;
}

}  // namespace

std::vector<RECT> FindDarkScreens(const CImage& image) {
  constexpr int kAround = 9, kBlockPixels = kBlockSide * kBlockSide;
  const ImagePtr density = BlockDensities(image);
  const auto dark_around = [&](int x, int y) {
    return SumAround(*density, x, y) * 100 >= kDarkPercent * kAround * kBlockPixels;
  };
  // Most pages have no dark area at all, and need no search for holes.
  bool any_dark = false;
  ForEachCell(density->Bounds(), [&](int x, int y) { any_dark = any_dark || dark_around(x, y); });
  if (!any_dark) return {};
  const ImagePtr holes = CountHoles(image);
  const ImagePtr dark = MaskWhere(density->GetSize(), [&](int x, int y) {
    return dark_around(x, y) && SumAround(*holes, x, y) >= kHolesPerBlock * kAround;
  });
  std::vector<RECT> screens;
  ImageSegmentation(dark.get(), nullptr, [&](const ImageObject& group) {
    if (Area(group.box) < kFewestBlocks) return true;
    const RECT& box = group.box;
    const RECT pixels{box.left * kBlockSide, box.top * kBlockSide, box.right * kBlockSide, box.bottom * kBlockSide};
    screens.push_back(Intersection(pixels, image.Bounds()));
    return true;
  });
  return screens;
}

RECERR FillDarkScreens(CImage& image, const std::vector<RECT>& screens) {
  for (const RECT& screen : screens) RETURN_IF_FAILED(DespecklePepperSalt(&image, &screen, kSalt, HoleSide(image)));
  return REC_OK;
}

}  // namespace velmora
