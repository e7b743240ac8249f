/*
 * Finds clouds of small specks and, given a noise map, raises the levels of their blocks and
 * erases the specks. Ink is first merged and measured in cells of 8 x 8 pixels, and the work stops
 * early when too few cells are full. Specks are then listed, dot leaders among them flagged, and
 * the rest weighed by cell, from which the noisy cells are chosen. The flags must be set before
 * the weighing and the erasing, which both pass leaders over, and the levels must be raised before
 * the erasing, which reads them.
 */
#include "imaging/despeckle/large_noise.h"

#include "image/bitmap/rotation.h"
#include "image/combine/bitmap_logic.h"
#include "image/image_rows.h"
#include "image/kernels/bit_rects.h"
#include "image/kernels/runs.h"
#include "imaging/despeckle/cloud_area.h"
#include "imaging/despeckle/speck_list.h"
#include "imaging/despeckle/state.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/morphology.h"
#include "imaging/filters/table3x3.h"

namespace velmora {
namespace {

using W = Window3x3;

constexpr int kSpeckSide = 4, kSpeckOutline = 40;
// A square inch has dpi.cx * dpi.cy / 64 cells, a third of which is the product / 192. At 300 dpi
// that is 90000 / 192, so 468 full cells are needed.
constexpr int kFullCellsDivisor = 192;  // of the pixels of a square inch: a third of its cells
constexpr int kLeaderSpacing = 10;      // rows within which stacked dots are no leaders
constexpr int kLeaderClearance = 7;     // rows
constexpr int kCrowdingInk = 5;         // pixels in the space above or below a dot

enum SpeckClass : uint8_t { kDust, kSmall, kMedium, kLarge };
constexpr uint8_t kLeaderFlag = 1;

// A pixel on a straight edge has five black neighbours and goes, so each pass takes one pixel off
// a flat edge and thin joints vanish.
constexpr Table3x3 kSolidCore = MakeTable3x3([](W window) { return window.IsBlack() && window.Neighbours() >= 6; });
constexpr Table3x3 kWidenRows = MakeTable3x3([](W window) { return window.HasAny(W::kCentre | W::kBeside); });
constexpr Table3x3 kWidenColumns = MakeTable3x3([](W window) { return window.HasAny(W::kCentre | W::kAboveAndBelow); });
constexpr Table3x3 kDropLone = MakeTable3x3([](W window) { return window.IsBlack() && window.Neighbours() > 0; });
constexpr Table3x3 kSmoothEdges = MakeTable3x3([](W window) {
  return window.IsBlack() ? !window.NeighboursAreOneOf(W::kEdges) : window.NeighboursAreOneOf(W::kHalfRings);
});

// By its pixels; a speck that is slender for them counts as one class smaller.
SpeckClass ClassOf(const Speck& speck) {
  // Four pixels in a row have a girth of 5 and are dust, but a 2 x 2 square has 4 and is small.
  // Six pixels in a 3 x 3 box (girth 6) are small, while six in a 2 x 3 box (girth 5) are medium.
  const int girth = speck.w + speck.h;
  if (speck.n <= 3 || (speck.n == 4 && girth == 5)) return kDust;
  if (speck.n <= 5 || (speck.n <= 7 && girth >= speck.n)) return kSmall;
  return speck.n <= 12 ? kMedium : kLarge;
}

// Copies the stretches of the rows that are longer than a quarter inch.
void CopyLongRuns(const CImage& merged, int dpi, CImage& target) {
  std::vector<PixelRun> runs = AllocRuns(merged.Width());
  std::vector<int> gaps(2 * runs.size());
  for (int y = 0; y < merged.Height(); ++y) {
    const int count =
        GetRuns(merged.Row(y), runs.data(), runs.size(), 0, merged.Width(), dpi / 100, dpi / 4, gaps.data());
    for (int i = 0; i < count; ++i) OrBitsRect2(target.Row(y), 0, merged.Row(y), 0, runs[i].start, 0, runs[i].end, 1);
  }
}

// For each cell, how much of it lies in long stretches of ink once dense specks, text and pictures have merged.
RECERR MeasureMergedInk(const CImage& image, ImagePtr* coverage) {
  // The size is rounded up to whole cells, so that a cell at the right or lower edge can also
  // reach the full 64 pixels.
  const SIZE cells = BlocksOf(image.GetSize()), size = {cells.cx * kBlockSide, cells.cy * kBlockSide};
  // Rounds a resolution down to a multiple of the cell side, and to 8 at least: 300 becomes 296,
  // whose quarter is 74 pixels.
  const auto whole_cells = [](int dpi) { return std::max(dpi / kBlockSide, 1) * kBlockSide; };
  const ImagePtr merged = NewClearedImage(size, 1), runs = NewClearedImage(size, 1);
  OrImgs(merged.get(), &image);
  ImgDilatation8N(merged.get(), 2);
  for (int i = 0; i < 2; ++i) RETURN_IF_FAILED(ImgCustomFilt9(merged.get(), kSolidCore.data()));
  CopyLongRuns(*merged, whole_cells(image.GetResolution().cx), *runs);
  // CopyLongRuns sees only rows, so both images are turned to have their columns measured, now
  // with the vertical resolution. The runs of both directions gather in one image, and only that
  // one is turned back.
  if (!ImageRotateImg(merged.get(), ROT_RIGHT) || !ImageRotateImg(runs.get(), ROT_RIGHT)) return GetImgErrorCode();
  CopyLongRuns(*merged, whole_cells(image.GetResolution().cy), *runs);
  if (!ImageRotateImg(runs.get(), ROT_LEFT)) return GetImgErrorCode();
  *coverage = BlockDensities(*runs);
  return REC_OK;
}

// The black pixels of the 4-connected speck that holds `seed`. The outline's area would count its holes too, and a
// ring is weighed by its ink.
int SpeckPixels(const CImage& image, const RECT& box, POINT seed) {
  std::vector<POINT> pending = {seed};
  std::vector<bool> reached(static_cast<size_t>(Area(box)));
  const auto index = [&](POINT p) { return static_cast<size_t>((p.y - box.top) * Width(box) + p.x - box.left); };
  // Pixels are marked when they are pushed, not when popped, so none is counted twice. The seed is
  // counted untested and must be a black pixel inside the box. A 4 x 4 ring one pixel thick gives
  // 12, not 16, and so is medium instead of large.
  reached[index(seed)] = true;
  int pixels = 0;
  while (!pending.empty()) {
    const POINT p = pending.back();
    pending.pop_back();
    ++pixels;
    for (const POINT next : {POINT{p.x - 1, p.y}, POINT{p.x + 1, p.y}, POINT{p.x, p.y - 1}, POINT{p.x, p.y + 1}}) {
      if (!Contains(box, next) || reached[index(next)] || !IsBlackPixel(image, next.x, next.y)) continue;
      reached[index(next)] = true;
      pending.push_back(next);
    }
  }
  return pixels;
}

RECERR FindSpecks(const CImage& image, const CImage* noise_map, const CImage& touched, SpeckList& specks) {
  const ImagePtr searched = PrivateCopy(image);
  if (noise_map) {
    // One byte of a row is as wide as a cell, so the byte index is also the map's column. Blocks
    // of a level above kPepper4 are blanked in the private copy alone, and no specks are found in
    // them.
    ForEachCell({0, 0, touched.Width(), image.Height()}, [&](int byte, int y) {
      if (Cell(*noise_map, byte, y / kBlockSide) > kPepper4) searched->Row(y)[byte] = 0;
    });
  }
  return Segment4(searched.get(), nullptr, kSpeckSide, kSpeckOutline, [&](const ObjData& object) {
    const POINT cell = BlockOfCentre(object.box);
    if (IsBlackPixel(touched, cell.x, cell.y))
      specks.push_back(Speck::Of(object.box, object.start, SpeckPixels(*searched, object.box, object.start)));
    return true;
  });
}

// The leader map has a column for each cell and a row for each pixel.
POINT LeaderPlace(const Speck& speck) { return {BlockOfCentre(speck.Box()).x, Center(speck.Box()).y}; }

bool IsCrowded(const CImage& image, POINT place) {
  // The lower bound is exclusive, so five rows are counted on either side: y - 7 to y - 3 above
  // and y + 2 to y + 6 below. The rows between are left to the dot itself. Dots in the first
  // column of cells are never crowded.
  const auto ink = [&](int top, int bottom) {
    return CountBlack(image,
                      Intersection({place.x * kBlockSide, top, (place.x + 1) * kBlockSide, bottom}, image.Bounds()));
  };
  return place.x > 0 && (ink(place.y - kLeaderClearance, place.y - 2) >= kCrowdingInk ||
                         ink(place.y + 2, place.y + kLeaderClearance) >= kCrowdingInk);
}

// Dot leaders are rows of dots with clear space above and below.
RECERR FlagLeaders(const CImage& image, SpeckList& specks) {
  std::vector<POINT> dots;
  for (const Speck& speck : specks) {
    if (ClassOf(speck) != kDust) dots.push_back(LeaderPlace(speck));
  }
  const ImagePtr leaders = NewClearedImage({BlocksOf(image.GetSize()).cx, image.Height()}, 1);
  for (const POINT dot : dots) SetRowBit(leaders->Row(dot.y), dot.x);
  // All dots are set before any is cleared, and the clearing goes by the list and not by the map,
  // so the order of the dots does not matter. Dots at rows 100 and 106 of one column clear each
  // other; at rows 100 and 101 both stay.
  for (const POINT dot : dots) {
    for (int y = std::max(dot.y - kLeaderSpacing, 0); y <= std::min(dot.y + kLeaderSpacing, image.Height() - 1); ++y) {
      if (std::abs(y - dot.y) >= 2) ClearRowBit(leaders->Row(y), dot.x);
    }
  }
  const ImagePtr unstacked = PrivateCopy(*leaders);
  for (const POINT dot : dots) {
    if (IsBlackPixel(*leaders, dot.x, dot.y) && IsCrowded(image, dot)) ClearRowBit(leaders->Row(dot.y), dot.x);
  }
  // A crowded dot comes back when the one beside it is free.
  RETURN_IF_FAILED(ImgCustomFilt9(leaders.get(), kWidenRows.data()));
  // Widening also marks cells without a dot; the copy made before the crowding test limits the
  // result to real dots.
  AndImgs(leaders.get(), unstacked.get());
  // A dot without a neighbour in the next column or row is no leader. Widening the columns twice
  // then lets a mark reach two rows up and down, so that dots slightly off the line are flagged
  // too.
  for (const Table3x3* table : {&kDropLone, &kWidenColumns, &kWidenColumns})
    RETURN_IF_FAILED(ImgCustomFilt9(leaders.get(), table->data()));
  for (Speck& speck : specks) {
    const POINT place = LeaderPlace(speck);
    if (ClassOf(speck) != kDust && IsBlackPixel(*leaders, place.x, place.y)) speck.flags |= kLeaderFlag;
  }
  return REC_OK;
}

// Shares a speck's pixels among the cells that its box reaches.
void SpreadMass(const Speck& speck, CImage& mass) {
  // The part of a length that lies in the next cell: a speck 4 wide at x = 6 ends at 10, two
  // pixels past the border at 8, which gives 0.5. A box that ends just on the border gives 0.
  const auto overhang = [](int start, int length) {
    return start / kBlockSide == (start + length) / kBlockSide
               ? 0.0
               : static_cast<double>((start + length) % kBlockSide) / length;
  };
  const double right = overhang(speck.x, speck.w), lower = overhang(speck.y, speck.h);
  ForEachCell({0, 0, 2, 2}, [&](int dx, int dy) {
    const double share = speck.n * (dx ? right : 1 - right) * (dy ? lower : 1 - lower);
    // Besides saving work, this keeps a box that ends at the image's edge from reaching a cell
    // beyond the map.
    if (share == 0) return;
    uint8_t& cell = Cell(mass, speck.x / kBlockSide + dx, speck.y / kBlockSide + dy);
    cell = std::min(static_cast<int>(cell + share + 0.5), 255);
  });
}

SpeckMasses WeighSpecks(const SpeckList& specks, SIZE cells) {
  SpeckMasses masses = {NewClearedImage(cells, 8), NewClearedImage(cells, 8), NewClearedImage(cells, 8)};
  for (const Speck& speck : specks) {
    const SpeckClass size = ClassOf(speck);
    // Dust, large specks and leaders add nothing to the masses.
    if (speck.flags & kLeaderFlag || (size != kSmall && size != kMedium)) continue;
    const POINT cell = BlockOfCentre(speck.Box());
    ++Cell(*masses.number, cell.x, cell.y);
    // Medium specks go straight into the total; the small ones are added to it below, from the
    // second column on.
    SpreadMass(speck, size == kSmall ? *masses.small : *masses.total);
  }
  ForEachCell({1, 0, cells.cx, cells.cy},
              [&](int x, int y) { Cell(*masses.total, x, y) += Cell(*masses.small, x, y); });
  return masses;
}

void RaiseLevels(const CImage& noisy, const CImage& strength, CImage& noise_map) {
  ForEachCell(noisy.Bounds(), [&](int x, int y) {
    if (!IsBlackPixel(noisy, x, y)) return;
    const bool strong = Cell(strength, x / kStrengthSide, y / kStrengthSide) > kStrongCloud;
    // Taking the greater value means that a level is never lowered.
    Cell(noise_map, x, y) = std::max<uint8_t>(Cell(noise_map, x, y), strong ? kPepper4 : kPepper3);
  });
}

void EraseSpecks(const SpeckList& specks, const CImage& noise_map, CImage& image) {
  const ImagePtr doomed =
      MaskWhere(BlocksOf(image.GetSize()), [&](int x, int y) { return Cell(noise_map, x, y) >= kPepper2; });
  // The mask grows by one cell, so that specks in the cells around a noisy block go as well.
  ImgDilatation8(doomed.get());
  for (const Speck& speck : specks) {
    const POINT cell = BlockOfCentre(speck.Box());
    // Dust was not weighed but is erased here. The whole box is whitened, not just the pixels of
    // the speck.
    if (!(speck.flags & kLeaderFlag) && IsBlackPixel(*doomed, cell.x, cell.y)) FillBox(image, speck.Box(), false);
  }
}

}  // namespace

RECERR MakeLargeNoiseMap(CImage* image, CImage* noise_map, bool* found) {
  if (!HoldsWindow(*image, kSmallestLargeNoiseSide)) return REC_OK;
  if (std::max(image->Width(), image->Height()) > kMaxSpeckCoordinate) return SetImgErrorCode(API_PARAMETER_ERR);
  const ImageWriteLock writing(*image);
  const ImageLock writing_map = noise_map ? ImageLock(*noise_map, ImageLock::Kind::kWrite) : ImageLock();
  if (!writing || (noise_map && !writing_map)) return GetImgErrorCode();

  ImagePtr coverage;
  RETURN_IF_FAILED(MeasureMergedInk(*image, &coverage));
  const SIZE cells = coverage->GetSize(), dpi = image->GetResolution();
  const ImagePtr full =
      MaskWhere(cells, [&](int x, int y) { return Cell(*coverage, x, y) == kBlockSide * kBlockSide; });
  if (CountBlack(*full, full->Bounds()) < int64_t{dpi.cx} * dpi.cy / kFullCellsDivisor) return REC_OK;
  const ImagePtr touched = MaskWhere(cells, [&](int x, int y) { return Cell(*coverage, x, y) != 0; });

  SpeckList specks;
  RETURN_IF_FAILED(FindSpecks(*image, noise_map, *touched, specks));
  RETURN_IF_FAILED(FlagLeaders(*image, specks));
  const SpeckMasses masses = WeighSpecks(specks, cells);
  const ImagePtr noisy = FindCloudCells(masses, *BlockDensities(*image), *full);
  AndImgs(noisy.get(), touched.get());
  RETURN_IF_FAILED(ImgCustomFilt9(noisy.get(), kSmoothEdges.data()));
  *found |= CountBlack(*noisy, noisy->Bounds()) > 0;
  // When an earlier search set `found`, the work goes on even if no cell is noisy now: no level
  // rises, but listed specks in blocks already at kPepper2 or above are still erased.
  if (!noise_map || !*found) return REC_OK;
  RaiseLevels(*noisy, *MeasureCloudStrength(masses, *noisy), *noise_map);
  EraseSpecks(specks, *noise_map, *image);
  return REC_OK;
}

}  // namespace velmora
