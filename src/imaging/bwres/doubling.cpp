/*
 * Doubles a 1-bit image in both directions and redraws single pixels by the 5 x 5 patterns of
 * kPatterns. Double first copies the source at twice its size, then writes a new 2 x 2 block
 * wherever a mask matches, so a pixel without a match keeps its plain block. CreateLargePic and
 * CreateDoubledPic share the table and Double, but prepare the mask list and the permitted area
 * differently.
 */
#include "imaging/bwres/doubling.h"

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "imaging/bwres/neighbourhoods.h"

namespace velmora {
namespace {

// Bit n selects entry n of kPatterns; these are entries 0, 2, 6, 10, 11, 17 and 20.
constexpr int kUsualPatterns = 0x120C45;
constexpr int kHighestLowResolution = 180;

INT_THRESHOLD bw_resenh_masks_150("bw_resenh_masks_150", kUsualPatterns);
INT_THRESHOLD bw_resenh_masks_200("bw_resenh_masks_200", kUsualPatterns);

// The order matters, because it settles which of several matching patterns wins. The first entry
// takes a white pixel on a slanting edge and, with 0001, blackens only its lower right quarter.
constexpr std::array kPatterns = {
    Pattern5x5("????? ??oo? ?ooX? ?oX?? ?X???", "0001", 8, 1 << 0),
    Pattern5x5("????? ??oX? ?ooX? ?oXX? ??X??", "0001", 8, 1 << 1),
    Pattern5x5("ooooo ooooo ooXoo ooooo ooooo", "0000", 1, 1 << 2),
    Pattern5x5("????? ooooo ooXoo XXXXX ?????", "0001", 4, 1 << 3),
    Pattern5x5("????? ????? XXoXX ????? ?????", "1010", 2, 1 << 4),
    Pattern5x5("????? ?oo?? ooXX? oXX?? ?????", "0111", 8, 1 << 5),
    Pattern5x5("????? ?ooo? ?oXo? ?ooo? ?????", "0010", 1, 1 << 6),
    Pattern5x5("????? ???o? ??oX? ?oXX? ?????", "0001", 4, 1 << 7),
    Pattern5x5("????? ???o? ??oX? ?oX?? ?????", "0001", 4, 1 << 8),
    Pattern5x5("????? ?ooo? ?oXo? ?oo?? ?????", "0001", 4, 1 << 9),
    Pattern5x5("????? ??oX? ??oX? ?oXX? ?????", "0001", 8, 1 << 10),
    Pattern5x5("XXXXX XXXXX XXoXX XXXXX XXXXX", "1111", 1, 1 << 11),
    Pattern5x5("????? ??o?? ??oX? ?oXX? ?????", "0001", 8, 1 << 12),
    Pattern5x5("????? ??o?? ?ooX? ?oXX? ?????", "0001", 8, 1 << 13),
    Pattern5x5("????? ooooo XXoXX ooooo ?????", "1010", 2, 1 << 14),
    Pattern5x5("????? ??oX? ??oX? ?oX?? ?????", "0001", 8, 1 << 15),
    Pattern5x5("????? ?ooo? ?oXo? ?ooo? ?????", "0000", 1, 1 << 16),
    Pattern5x5("????? XXXXX XoXoX ooooo ?????", "0100", 4, 1 << 17),
    Pattern5x5("????? ?oooo ?oXXX ?oXXX ??XX?", "0111", 4, 1 << 18),
    Pattern5x5("????? XXXXX XoXo? ooooo ?????", "0100", 8, 1 << 19),
    Pattern5x5("??o?? ?ooo? XXoXX ?ooo? ??o??", "1000", 2, 1 << 20),
    Pattern5x5("????? XXXXX ooXoo ooooo ?????", "1100", 4, 1 << 21),
    Pattern5x5("????? ?oooo XXoXo ?oooo ?????", "1011", 4, 1 << 22),
    Pattern5x5("??oo? ?oooo XXooX ?oooo ??oo?", "1010", 8, 1 << 23),
    Pattern5x5("ooo?? oooXX oooXX ?XXXX ?XXXX", "0001", 8, 1 << 24),
    Pattern5x5("?XX?? XXXoo XXXoo ?oooo ?oooo", "1110", 8, 1 << 25),
    Pattern5x5("?X?oo ?XXoo ?XXoo ?Xooo Xoooo", "1110", 8, 1 << 26),
};

// Puts two pixels, the first in the higher bit, in the place of source column x.
void PutPair(uint8_t* row, int x, uint32_t pair) {
  // Source column 5 owns columns 10 and 11 of the doubled row, which are bits 5 and 4 of byte 1,
  // hence a shift of 4.
  const int shift = 6 - 2 * (x & 3);
  row[x >> 2] = static_cast<uint8_t>((row[x >> 2] & ~(3 << shift)) | (pair & 3) << shift);
}

// Only the pixels of `smoothed` are matched against the masks.
RECERR Double(const CImage& source, std::vector<mask_5x5_bits> masks, const RECT& smoothed, ImagePtr* result) {
  // The result stays null on failure, as it is filled only after the last row.
  result->reset();
  if (source.GetBitsPerPixel() != 1) return SetImgErrorCode(API_PARAMETER_ERR);
  auto doubled = std::make_unique<CImage>();
  const SIZE resolution = source.GetResolution();
  if (!doubled->CreateCleared({2 * source.Width(), 2 * source.Height()}, {2 * resolution.cx, 2 * resolution.cy}, 1) ||
      !doubled->nsW32_CopyRect(nullptr, &source, nullptr)) {
    return GetImgErrorCode();
  }
  const ImageReadLock reading(source);
  const ImageWriteLock writing(*doubled);
  if (!reading || !writing) return GetImgErrorCode();
  const MaskMatcher matcher(std::move(masks));
  // Source row y writes only rows 2y and 2y + 1, so no two rows of the loop touch the same bytes.
  ParallelFor(source.Height(), ThreadsForMasks(source), [&](int y) {
    ForEachMatch(source, y, matcher, [&](int x, int mask) {
      if (!Contains(smoothed, POINT{x, y})) return;
      // The division brings the upper two flags down to the lowest two bits, and PutPair masks off
      // the rest. Flags of 0x10001 give 01 in both rows, a black right half.
      PutPair(doubled->Row(2 * y), x, matcher[mask].flags / mask_5x5_bits::kTopRight);
      PutPair(doubled->Row(2 * y + 1), x, matcher[mask].flags);
    });
  });
  *result = std::move(doubled);
  return REC_OK;
}

}  // namespace

RECERR CreateLargePic(const CImage* source, ImagePtr* result) {
  const SIZE resolution = source->GetResolution();
  // The lower of the two resolutions decides, and 180 itself still takes the first selection.
  const uint32_t selection =
      std::min(resolution.cx, resolution.cy) <= kHighestLowResolution ? bw_resenh_masks_150 : bw_resenh_masks_200;
  std::vector<mask_5x5_bits> masks;
  for (const mask_5x5& pattern : kPatterns) {
    if (!(pattern.selection_bit & selection)) continue;
    // The first `count` values of Symmetry are tried, so a count of 2 gives the pattern as drawn
    // and its left turn.
    for (int i = 0; i < pattern.count; ++i) masks.push_back(Oriented(pattern, static_cast<Symmetry>(i)));
  }
  // MaskMatcher returns the first match, so the reversal lets the latest pattern win.
  std::ranges::reverse(masks);
  // The right margin is counted from the end of the last byte.
  const RECT inner = Inflate({0, 0, 8 * BytesForBits(source->Width()), source->Height()}, -2, -2);
  // Below five columns the empty rectangle keeps every match out, and the plain doubling remains.
  return Double(*source, std::move(masks), source->Width() < 5 ? RECT{} : inner, result);
}

RECERR CreateDoubledPic(const CImage* source, ImagePtr* result) {
  // Takes the distinct orientations whatever the pattern's count says, and the 200 selection at
  // every resolution.
  return Double(*source, CompileSelection(kPatterns, bw_resenh_masks_200), source->Bounds(), result);
}

}  // namespace velmora
