/*
 * Applies to each 8 x 8 block of a 1-bit image the small filter that its level in the noise map
 * calls for: smoothing, opening or erosion against pepper, closing or dilation against salt. The
 * automatic way gathers most tables in the state and applies them in one pass, then cleans up lone
 * pixels and, by setting, the smallest specks. Forced settings replace this by a single table.
 * Another entry treats a whole image as being of one level, and lone pixels can also be removed
 * separately, 64 at a time.
 */
#include "imaging/despeckle/level_filters.h"

#include <array>
#include <vector>

#include "core/settings/keys/image.h"
#include "core/tunables/tunable.h"
#include "image/components/segmentation.h"
#include "image/image_rows.h"
#include "imaging/bwres/mask_filters.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/table3x3.h"

namespace velmora {
namespace {

CBoolSetting sts_ImgDespeckleOpening("Kernel.Img.Despeckle.Opening", STS_HIDDEN, false);
INT_THRESHOLD img_despeckle_2x2("img_despeckle_2x2", 0);

// The values of Kernel.Img.Despeckle.Flags.
enum ForcedFilter { kAutomatic = 0, kForceLightest = 1, kForceLight = 2, kForceMedium = 3 };

using W = Window3x3;

// Black needs three black neighbours, but two opposite ones are enough, which spares the inside of
// a line one pixel wide. White fills with six, or with five when they enclose it, as when all four
// sides are among them.
constexpr Table3x3 kLightSmoothing = MakeTable3x3([](W window) {
  const int neighbours = window.Neighbours();
  if (window.IsBlack()) return neighbours >= 3 || window.FillsOneOf(W::kOpposites);
  const bool enclosed = window.HasAll(W::kSides) || window.HasAll(W::kCorners) || window.FillsOneOf(W::kHalfRings);
  return neighbours >= 6 || (neighbours == 5 && enclosed);
});
constexpr Table3x3 kSaltSmoothing = MakeTable3x3([](W window) {
  if (window.IsBlack()) return window.Neighbours() >= 3 && !window.NeighboursAreOneOf(W::kEdges);
  return window.Neighbours() >= 6 && window.TouchesAll(W::kOpposites);
});
// A pixel stays when some 2 x 2 square that holds it is all black, so erosion and dilation are
// done in a single pass, and strokes two pixels wide keep their width.
constexpr Table3x3 kOpening2x2 = MakeTable3x3([](W window) { return window.FillsOneOf(W::kSquares); });
// This square reaches only right and down, so a stroke loses one pixel on those sides: three
// pixels become two, and a 2 x 2 speck shrinks to its upper left pixel.
constexpr Table3x3 kErosion2x2 = MakeTable3x3([](W window) { return window.HasAll(W::kLowerRightSquare); });
constexpr Table3x3 kErosion3x3 = MakeTable3x3([](W window) { return window.HasAll(W::kAll); });
// The duals swap the roles of black and white, so a change to an opening or erosion table also
// changes its counterpart for salt.
constexpr Table3x3 kClosing2x2 = DualTable(kOpening2x2);
constexpr Table3x3 kDilation2x2 = DualTable(kErosion2x2);
constexpr Table3x3 kDilation3x3 = DualTable(kErosion3x3);
// Black stays with at least one black neighbour, and white turns black only with all eight.
constexpr Table3x3 kLonePixelsAndHoles =
    MakeTable3x3([](W window) { return window.Neighbours() > (window.IsBlack() ? 0 : 7); });

// A lone pixel or a walled hole also fits the general pattern for its colour, so each special
// pattern stands before the general one.
constexpr mask_5x5 kLonePixelPatterns[] = {
    Pattern5x5("????? XXXXX XXoXX XXXXX ?????", "1111", 0, 1),
    Pattern5x5("????? ????? ??o?? ????? ?????", "0000", 0, 2),
    Pattern5x5("ooooo ooooo ooXoo ooooo ooooo", "0000", 0, 4),
    Pattern5x5("????? ????? ??X?? ????? ?????", "1111", 0, 8),
};

// An inverse state moves both erosions up one level. Level 2 is then free for the opening, which
// DespeckleLevelErode2x2 adds.
NoiseLevel LevelOfErosion2x2(const DESPECKLESTATE& state) { return state.Inverse() ? kPepper3 : kPepper2; }
NoiseLevel LevelOfErosion3x3(const DESPECKLESTATE& state) { return state.Inverse() ? kPepper4 : kPepper3; }

RECERR StoreOrApply(DESPECKLESTATE& state, const CImage* noise_map, CImage* image, const Table3x3& table,
                    NoiseLevel level) {
  // With tables in the state nothing is filtered yet: only a pointer is kept, so the table must
  // outlive the state. A later table for the same level replaces the earlier one.
  if (!state.tables) return CustomFilt9ForMapValue(noise_map, image, table.data(), level);
  (*state.tables)[level] = table.data();
  return REC_OK;
}

// Unlike the table, this takes the rows above and below the image for black.
RECERR ErodeBlocks(const CImage& noise_map, CImage& image, NoiseLevel level) {
  if (!HoldsWindow(image, 3)) return REC_OK;
  const ImageWriteLock writing(image);
  const ImageReadLock reading(noise_map);
  if (!writing || !reading) return SetImgErrorCode(IMG_LOCKED_ERR);
  PaddedBits source(image);
  // With its outer rows repeated, a stroke that runs off the top or bottom is not shortened there.
  // Nothing is repeated at the sides.
  source.RepeatFirstRow();
  source.RepeatLastRow();
  ForEachCell({0, 0, source.Bytes(), source.Height()}, [&](int byte, int y) {
    if (Cell(noise_map, byte, y / kBlockSide) != level) return;
    uint8_t pixels = 0;
    // The leftmost pixel of a byte is its highest bit.
    source.ForEachCode<3>(byte, y, [&](int i, unsigned code) { pixels |= kErosion3x3[code] << (7 - i); });
    image.Row(y)[byte] = pixels;
  });
  return REC_OK;
}

constexpr int kLoneReach = 2;                  // pixels from the middle of the lone-pixel window
constexpr int kLoneSide = 2 * kLoneReach + 1;  // pixels

// What a row tells the rows around it about each of its pixels: whether any of the five pixels centred on it is black,
// whether all five are, and whether the three in the middle are. One word of each for 64 pixels.
struct RowSpans {
  std::vector<uint64_t> any_of_five, all_of_five, all_of_three;
};

void MeasureRow(const PaddedBits& source, int y, RowSpans& spans) {
  spans.any_of_five.resize(source.Words());
  spans.all_of_five.resize(source.Words());
  spans.all_of_three.resize(source.Words());
  for (int word = 0; word < source.Words(); ++word) {
    const uint64_t far_left = source.Word(word, y, -2), left = source.Word(word, y, -1), middle = source.Word(word, y),
                   right = source.Word(word, y, 1), far_right = source.Word(word, y, 2);
    spans.any_of_five[word] = far_left | left | middle | right | far_right;
    spans.all_of_three[word] = left & middle & right;
    spans.all_of_five[word] = far_left & spans.all_of_three[word] & far_right;
  }
}

// What the lone-pixel patterns make of 64 pixels of row y, given the spans of the rows from y - 2 to y + 2: a black
// pixel with no other black in the 5 x 5 window turns white, and a white one walled in by black, across (rows of five
// above and below, two pixels either side) or down (columns of five either side, two pixels above and below), turns
// black.
uint64_t LonePixelsAndHolesRemoved(const PaddedBits& source, int word, int y,
                                   const std::array<const RowSpans*, kLoneSide>& rows) {
  const RowSpans &above2 = *rows[0], &above = *rows[1], &own = *rows[2], &below = *rows[3], &below2 = *rows[4];
  // The pixel's own row stays out of this, since its span includes the pixel itself and no black
  // pixel could then count as lone.
  const uint64_t ink_near =
      above2.any_of_five[word] | above.any_of_five[word] | below.any_of_five[word] | below2.any_of_five[word];
  // Blank paper ends here, before the shifted words are fetched.
  if ((ink_near | own.any_of_five[word]) == 0) return 0;
  const uint64_t far_left = source.Word(word, y, -2), left = source.Word(word, y, -1), middle = source.Word(word, y),
                 right = source.Word(word, y, 1), far_right = source.Word(word, y, 2);
  const uint64_t lone = middle & ~(ink_near | far_left | left | right | far_right);
  const uint64_t walled_across =
      far_left & left & right & far_right & above.all_of_five[word] & below.all_of_five[word];
  const uint64_t walled_down = left & right & above2.all_of_three[word] & above.all_of_three[word] &
                               below.all_of_three[word] & below2.all_of_three[word];
  return (middle & ~lone) | (~middle & (walled_across | walled_down));
}

RECERR RemoveLonePixels(CImage* image, int method) {
  if (method == 0) return REC_OK;
  // Two black pixels with one white pixel between them do not touch, so method 1 removes both. Any
  // other method looks two pixels far, sees the one from the other and keeps both.
  return method == 1 ? ImgCustomFilt9(image, kLonePixelsAndHoles.data()) : RemoveLonePixelsAndHoles(*image);
}

// The specks of up to 2 x 2 pixels, which the opening of level 2 leaves.
RECERR RemoveSmallestSpecks(CImage& image, const CImage& noise_map) {
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  constexpr int kLargestSpeck = 2;  // pixels across, either way
  // The search runs on a copy, because the callback whitens boxes in the image while the search is
  // still going on.
  return Segment4(PrivateCopy(image).get(), nullptr, kLargestSpeck, 8, [&](const ObjData& speck) {
    if (Width(speck.box) > kLargestSpeck || Height(speck.box) > kLargestSpeck) return true;
    const POINT block = BlockOfCentre(speck.box);
    if (Cell(noise_map, block.x, block.y) == kPepper2) FillBox(image, speck.box, false);
    return true;
  });
}

}  // namespace

RECERR RemoveLonePixelsAndHoles(CImage& image) {
  if (image.GetBitsPerPixel() != 1) return SetImgErrorCode(API_PARAMETER_ERR);
  CImage result;
  if (!result.CreateCleared(image.GetSize(), image.GetResolution(), 1)) return GetImgErrorCode();
  {
    const ImageReadLock reading(image);
    const ImageWriteLock writing(result);
    if (!reading || !writing) return GetImgErrorCode();
    const PaddedBits source(image);
    // The spans of the five rows around the one being written, row r in place (r + 2) % 5; the white frame of the
    // source serves the rows beyond the image.
    std::array<RowSpans, kLoneSide> ring;
    // Adding 2 keeps the index from going negative for row -2, the first one measured.
    const auto place = [](int row) { return (row + kLoneReach) % kLoneSide; };
    // Four rows are measured ahead, and the loop adds the fifth, which takes the place of the one
    // no longer needed: at y = 3, row 5 goes to place 2, where row 0 was.
    for (int row = -kLoneReach; row < kLoneReach; ++row) MeasureRow(source, row, ring[place(row)]);
    // The line is made of whole words and may be longer than a row of the image, so it is filled
    // here and only the row's bytes are copied.
    std::vector<uint8_t> line(8 * source.Words());
    for (int y = 0; y < source.Height(); ++y) {
      MeasureRow(source, y + kLoneReach, ring[place(y + kLoneReach)]);
      std::array<const RowSpans*, kLoneSide> rows;
      for (int i = 0; i < kLoneSide; ++i) rows[i] = &ring[place(y - kLoneReach + i)];
      for (int word = 0; word < source.Words(); ++word)
        StorePixelWord(&line[8 * word], LonePixelsAndHolesRemoved(source, word, y, rows));
      // Clears the bits past the image's width in the last byte.
      line[source.Bytes() - 1] &= PixelsBefore(source.Width());
      std::copy_n(line.data(), source.Bytes(), result.Row(y));
    }
  }
  // The inner block has ended both locks before the image takes over the result. Until then the
  // image is unchanged, so a failure above leaves it as it was.
  return ImgResult(image.Attach(result));
}

RECERR RemoveLonePixelsAndHolesByPatterns(CImage& image) { return CustomFilt25(&image, kLonePixelPatterns, ~0u); }

RECERR DespeckleLevelSmooth(DESPECKLESTATE& state, const CImage* noise_map, CImage* image) {
  return StoreOrApply(state, noise_map, image, kLightSmoothing, kPepper1);
}

RECERR DespeckleLevelErode2x2(DESPECKLESTATE& state, const CImage* noise_map, CImage* image) {
  RETURN_IF_FAILED(StoreOrApply(state, noise_map, image, kErosion2x2, LevelOfErosion2x2(state)));
  // A forced filter gets no opening at level 2, nor does a state that is not inverse, whose level
  // 2 already has the erosion.
  if (sts_ImgDespeckleFlags != kAutomatic || !state.Inverse()) return REC_OK;
  return StoreOrApply(state, noise_map, image, kOpening2x2, kPepper2);
}

RECERR DespeckleLevelErode3x3(DESPECKLESTATE& state, const CImage* noise_map, CImage* image) {
  if (!RequireDepth(*image, {1}) || !RequireDepth(*noise_map, {8})) return GetImgErrorCode();
  const NoiseLevel level = LevelOfErosion3x3(state);
  // The table path and the direct path differ in the outer rows, which ErodeBlocks repeats.
  return state.tables ? StoreOrApply(state, noise_map, image, kErosion3x3, level)
                      : ErodeBlocks(*noise_map, *image, level);
}

RECERR DespeckleLevelSmooth8(const CImage* noise_map, CImage* image, int slot) {
  return CustomFilt9ForMapValue(noise_map, image, kSaltSmoothing.data(), slot);
}

RECERR DespeckleFilterBank(DESPECKLESTATE& state) {
  const CImage* map = state.noiseMap.get();
  CImage* image = state.image;
  if (!map) return REC_OK;
  // From here on the DespeckleLevel calls store their tables instead of filtering. The tables
  // remain in the state afterwards, so a later call with the same state stores as well.
  LevelTables& tables = state.tables.emplace();
  if (state.Graded()) RETURN_IF_FAILED(DespeckleLevelSmooth(state, map, image));
  RETURN_IF_FAILED(DespeckleLevelErode2x2(state, map, image));
  RETURN_IF_FAILED(DespeckleLevelErode3x3(state, map, image));
  tables[kSalt2] = kClosing2x2.data();

  // This dilation is a pass of its own, so the combined pass after it already sees the thickened
  // strokes of these blocks.
  RETURN_IF_FAILED(CustomFilt9ForMapValue(map, image, kDilation2x2.data(), kSalt3));
  RETURN_IF_FAILED(CustomFilt9(image, map, tables));
  // The steps over the whole image go on after a failure of the lone-pixel filter, whose code is kept.
  RECERR pending = RemoveLonePixels(image, state.erosion1x1);
  if (img_despeckle_2x2) RETURN_IF_FAILED(RemoveSmallestSpecks(*image, *map));
  // After the erosion, a dilation at the same level completes an opening: a stroke 5 pixels wide
  // goes to 3 and back to 5, and one of 2 is gone. A 3 x 3 speck is by then a lone pixel, which
  // the step above has removed unless its method is 0, so it does not grow back.
  if (sts_ImgDespeckleOpening)
    pending = CustomFilt9ForMapValue(map, image, kDilation3x3.data(), LevelOfErosion3x3(state));
  return pending;
}

RECERR FilterByNoiseMap(DESPECKLESTATE& state) {
  const int forced = sts_ImgDespeckleFlags;
  const CImage* map = state.noiseMap.get();
  if (forced == kAutomatic) return DespeckleFilterBank(state);
  if (forced == kForceLight) return CustomFilt9ForMapValue(map, state.image, kOpening2x2.data(), kPepper1);
  // Values other than the four named ones leave the image as it is.
  if (forced != kForceLightest && forced != kForceMedium) return REC_OK;
  LevelTables everywhere;
  everywhere.fill((forced == kForceLightest ? kLightSmoothing : kErosion2x2).data());
  // Every level gets the same table except kClean, whose entry is emptied after the fill.
  everywhere[kClean] = nullptr;
  return CustomFilt9(state.image, map, everywhere);
}

RECERR FilterAtLevel(CImage& image, NoiseLevel level) {
  // Two of the filters take their level from a map, so one with the same level in every block is
  // made for them. The others go over the whole image without it.
  const ImagePtr map = NewClearedImage(BlocksOf(image.GetSize()), 8, image.GetResolution());
  ForEachCell(map->Bounds(), [&](int x, int y) { Cell(*map, x, y) = level; });
  const auto apply = [&](const Table3x3& table) { return ImgCustomFilt9(&image, table.data()); };
  switch (level) {
    case kPepper1: return apply(kLightSmoothing);
    case kPepper2: return apply(kOpening2x2);
    // The erosions sit at levels 3 and 4, as they do for an inverse state in the automatic way.
    case kPepper3: return apply(kErosion2x2);
    case kPepper4: return ErodeBlocks(*map, image, level);
    case kSalt1: return DespeckleLevelSmooth8(map.get(), &image, level);
    case kSalt2: return apply(kClosing2x2);
    case kSalt3: return apply(kDilation2x2);
    case kSalt4: return apply(kDilation3x3);
    default: return REC_OK;
  }
}

}  // namespace velmora
