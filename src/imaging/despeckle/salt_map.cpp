#include "image/components/segmentation.h"
#include "imaging/despeckle/detectors.h"
#include "imaging/despeckle/state.h"
#include "imaging/despeckle/work_images.h"

namespace velmora {
namespace {

constexpr int kSmallestSide = 20;  // pixels
constexpr int kLeastInk = 720;     // pixels, once the object is mended
constexpr int kGrainSide = 2, kGrainOutline = 8;

// The object's ink for each pixel of a grain: white ones must be more frequent, and black ones rarer.
constexpr int kInkPerWhitePixel = 17, kInkPerSingleWhite = 32, kInkPerBlackPixel = 40;

struct Grains {
  int64_t singles = 0;
  int64_t pixels = 0;
};

Grains CountGrains(const CImage& image, const RECT& box, bool black) {
  Grains grains;
  (black ? Segment4 : Segment04)(&image, &box, kGrainSide, kGrainOutline, [&](const ObjData& grain) {
    grains.singles += grain.area == 1;
    grains.pixels += grain.area;
    return true;
  });
  return grains;
}

bool IsSalted(const CImage& image, const RECT& box) {
  const int ink = CountBlack(image, box);
  // Each white grain needs ink around it, so too little ink cannot be made up for.
  if (Area(box) <= kLeastInk || ink <= kLeastInk / 4) return false;
  const Grains white = CountGrains(image, box, false);
  if (kInkPerWhitePixel * white.pixels <= ink || kInkPerSingleWhite * white.singles <= ink) return false;
  const Grains black = CountGrains(image, box, true);
  return ink > kInkPerBlackPixel * black.pixels && ink - black.pixels + white.pixels > kLeastInk;
}

}  // namespace

int MakeSaltMap(const CImage& image, CImage& noise_map) {
  const int largest_side = image.GetResolution().cx / 3;
  int count = 0;
  ImageSegmentation(&image, nullptr, [&](const ImageObject& object) {
    const RECT& box = object.box;
    const int side = std::min(Width(box), Height(box));
    if (side < kSmallestSide || side > largest_side || !IsSalted(image, box)) return true;
    const SIZE end = BlocksOf({box.right, box.bottom});
    ForEachCell({box.left / kBlockSide, box.top / kBlockSide, end.cx, end.cy},
                [&](int x, int y) { Cell(noise_map, x, y) = kSalt2; });
    ++count;
    return true;
  });
  return count;
}

}  // namespace velmora
