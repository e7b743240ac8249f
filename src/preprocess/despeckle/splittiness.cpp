/*
 * Measures how easily the strokes of a 1-bit page would break apart. The page-wide checks build a
 * mask holding just the large text zones, while the zone check works on the caller's image; both
 * clear noisy blocks first, then relate a count of weak spots to the number of black pixels.
 * Whatever prevents a measurement, blank text areas included, yields kSplittinessUnknown.
 */
#include "preprocess/despeckle/splittiness.h"

#include "imaging/bwres/mask_filters.h"
#include "imaging/despeckle/state.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/custom_filters.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/despeckle/ports.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

constexpr int kSmallestSide = 32;
constexpr SIZE kLargeZone = {300, 100};

// The 4 x 4 windows in which the end of a stroke hangs on a corner; each line is one shape in its four positions.
constexpr uint16_t kDiagonalJoins[][4] = {
    {0x0433, 0x02CC, 0xCC20, 0x3340},  //
    {0x0432, 0x02C4, 0x4C20, 0x2340},  //
    {0x0423, 0x024C, 0xC420, 0x3240},  //
    {0x0421, 0x0248, 0x8420, 0x1240},  //
    {0x0431, 0x02C8, 0x8C20, 0x1340},  // not counted on single zones
};

// One map cell stands for a square of kBlockSide pixels, so cell (2, 1) starts at x = 2 *
// kBlockSide, y = kBlockSide. Cells above kSalt1 are left alone, and without a map nothing is
// cleared.
void ClearNoisyBlocks(const CPage& page, CImage& image) {
  const CImage* map = page.GetNoiseMap();
  const ImageLock reading = map ? ImageLock(*map, ImageLock::Kind::kRead) : ImageLock();
  if (!reading) return;
  ForEachCell(Intersection(map->Bounds(), RectOfSize(BlocksOf(image.GetSize()))), [&](int x, int y) {
    if (Cell(*map, x, y) == kClean || Cell(*map, x, y) > kSalt1) return;
    const RECT block = RectOfSize({kBlockSide, kBlockSide}, {x * kBlockSide, y * kBlockSide});
    FillBox(image, Intersection(block, image.Bounds()), false);
  });
}

// The large text zones of the current image on white; null when the page cannot be measured.
ImagePtr MakeTextMask(const CPage& page) {
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current || current->GetBitsPerPixel() != 1 || !HoldsWindow(*current, kSmallestSide)) return nullptr;
  CPage scratch;
  // Zoning adds zones to the page it runs on, so a page without its own is measured through copies
  // on a scratch page. If that finds no zones, the mask stays blank.
  if (page.TZones().empty()) {
    const CImage* bilevel = page.GetImage(II_BW);
    if (!scratch.Attach(II_CURRENT, current->Copy()) || !scratch.Attach(II_BW, (bilevel ? bilevel : current)->Copy()))
      return nullptr;
    LocateZonesQuiet(&scratch);
  }
  ImagePtr mask = NewClearedImage(current->GetSize(), 1, current->GetResolution());
  for (const auto& zone : page.TZones().empty() ? scratch.OCRZones() : page.TZones()) {
    // The size is tested on the whole zone, before it is clipped to the image.
    const bool large = Width(zone->rect) >= kLargeZone.cx && Height(zone->rect) >= kLargeZone.cy;
    const RECT box = Intersection(zone->rect, mask->Bounds());
    if ((zone->type == ZT_FLOW || zone->type == ZT_TABLE) && large && !IsEmpty(box))
      mask->nsW32_CopyRect(&box, current, &box);
  }
  ClearNoisyBlocks(page, *mask);
  return mask;
}

// Scales before dividing, in 64 bits: 30 joins among 200000 black pixels give 150 per million,
// while 3000 joins times a million would overflow an int. The fraction is dropped.
int PerBlackPixels(int64_t count, int pixels, const CImage& image) {
  const int black = CountBlack(image, image.Bounds());
  return black == 0 ? kSplittinessUnknown : count * pixels / black;
}

// Counts the windows by their 16-bit code once, then adds up the entries of the wanted shapes.
int MeasureJoins(const CImage& image, std::span<const uint16_t[4]> shapes) {
  const std::vector<uint32_t> counts = CountCodes16(image);
  int64_t joins = 0;
  for (const auto& shape : shapes) {
    for (const uint16_t code : shape) joins += counts[code];
  }
  return PerBlackPixels(joins, 1'000'000, image);
}

}  // namespace

int CheckSplittiness(CPage* page) {
  const ImagePtr mask = MakeTextMask(*page);
  return mask ? MeasureJoins(*mask, kDiagonalJoins) : kSplittinessUnknown;
}

int CheckSplittinessOnZone(CPage* page, CImage* image) {
  const ImageWriteLock writing(*image);
  if (!writing || image->GetBitsPerPixel() != 1) return kSplittinessUnknown;
  ClearNoisyBlocks(*page, *image);
  // Leaves out the last line of the table.
  return MeasureJoins(*image, std::span(kDiagonalJoins).first(std::size(kDiagonalJoins) - 1));
}

int CheckSplittinessNew(CPage* page) {
  const ImagePtr mask = MakeTextMask(*page);
  return mask ? PerBlackPixels(SplittinessCount(mask.get()), 10'000, *mask) : kSplittinessUnknown;
}

RECERR LocateZonesQuiet(CPage* page) {
  if (!ScratchZoning()) return ServiceNotConnected("zoning");
  // Must live until LocateFast returns, or the progress of the zoning would reach the host.
  TemporaryCollection quiet;
  quiet.SilenceProgress();
  return ScratchZoning()->LocateFast(*page);
}

}  // namespace velmora
