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

constexpr RECT PixelsOf(const RECT& blocks) {
  return {blocks.left * kBlockSide, blocks.top * kBlockSide, blocks.right * kBlockSide, blocks.bottom * kBlockSide};
}

// The boxes, in pixels, of the groups of at least kFewestBlocks blocks that are set in a block mask.
std::vector<RECT> GroupsOf(const CImage& mask, const CImage& image) {
  std::vector<RECT> groups;
  ImageSegmentation(&mask, nullptr, [&](const ImageObject& group) {
    if (Area(group.box) >= kFewestBlocks) groups.push_back(Intersection(PixelsOf(group.box), image.Bounds()));
    return true;
  });
  return groups;
}

// For each block of the areas, how many holes have their centre in it.
ImagePtr CountHoles(const CImage& image, const std::vector<RECT>& areas) {
  ImagePtr holes = NewClearedImage(BlocksOf(image.GetSize()), 8);
  const int side = HoleSide(image);
  for (const RECT& area : areas) {
    // With a margin, so that the holes at the edge of the area are whole.
    const RECT searched = Intersection(Inflate(area, kBlockSide, kBlockSide), image.Bounds());
    Segment04(&image, &searched, kHoleRun, kHoleOutline, [&](const ObjData& grain) {
      if (Width(grain.box) > side || Height(grain.box) > side) return true;
      const POINT block = BlockOfCentre(grain.box);
      uint8_t& count = Cell(*holes, block.x, block.y);
      count = std::min(count + 1, 255);
      return true;
    });
  }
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
  const ImagePtr dark = MaskWhere(density->GetSize(), dark_around);
  // Holes are looked for only in the dark areas, which most pages lack.
  const std::vector<RECT> areas = GroupsOf(*dark, image);
  if (areas.empty()) return {};
  const ImagePtr holes = CountHoles(image, areas);
  const ImagePtr screens = MaskWhere(density->GetSize(), [&](int x, int y) {
    return IsBlackPixel(*dark, x, y) && SumAround(*holes, x, y) >= kHolesPerBlock * kAround;
  });
  return GroupsOf(*screens, image);
}

RECERR FillDarkScreens(CImage& image, const std::vector<RECT>& screens) {
  for (const RECT& screen : screens) RETURN_IF_FAILED(DespecklePepperSalt(&image, &screen, kSalt, HoleSide(image)));
  return REC_OK;
}

}  // namespace velmora
