/*
 * Carries a black-and-white decision over to a larger image: each block of the small pair yields a
 * threshold that parts its ink from its paper, and the matching area of the large image is cut
 * with it. Bands of blocks run in parallel under locks taken once for all of them.
 */
#include "imaging/binarize/rebinarize.h"

#include "geometry/rect.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/threshold.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int kBlock = 8;

// Halfway between the lightest pixel that became black and the darkest that stayed white.
int ThresholdOf(const CImage& reference, const CImage& decided, bool inverted, const RECT& block) {
  // The starting values serve blocks of one colour: all paper with 180 as its darkest gives 90,
  // and all ink with 100 as its lightest gives 178, so neither flips. With ink up to 100 and paper
  // from 141 the threshold is 121.
  int lightest_ink = -1, darkest_paper = 255;
  for (int y = block.top; y < block.bottom; ++y) {
    const uint8_t *grays = reference.Row(y), *bits = decided.Row(y);
    for (int x = block.left; x < block.right; ++x) {
      if (IsBitSet(bits, x) != inverted) {
        lightest_ink = std::max<int>(lightest_ink, grays[x]);
      } else {
        darkest_paper = std::min<int>(darkest_paper, grays[x]);
      }
    }
  }
  return (lightest_ink + 1 + darkest_paper) / 2;
}

}  // namespace

RECERR RebinarizeBlocks(const CImage& reference, const CImage& decided, bool inverted, const CImage& enlarged,
                        CImage& result) {
  if (!result.CreateCleared(enlarged.GetSize(), enlarged.GetResolution(), 1)) return GetImgErrorCode();
  const ImageReadLock reading_reference(reference), reading_decided(decided), reading_enlarged(enlarged);
  const ImageWriteLock writing(result);
  if (!reading_reference || !reading_decided || !reading_enlarged || !writing) return GetImgErrorCode();
  // Block edges are scaled, not block sizes, so that neighbouring areas meet without gap or
  // overlap: from 100 to 150 pixels, the edges 8 and 16 become 12 and 24.
  const auto column = [&](int x) { return static_cast<int>(int64_t{x} * enlarged.Width() / decided.Width()); };
  const auto row = [&](int y) { return static_cast<int>(int64_t{y} * enlarged.Height() / decided.Height()); };

  ParallelFor((decided.Height() + kBlock - 1) / kBlock, kUsualThreads, [&](int band) {
    for (int left = 0; left < decided.Width(); left += kBlock) {
      const RECT block = Intersection(RectOfSize({kBlock, kBlock}, {left, band * kBlock}), decided.Bounds());
      const RECT area{column(block.left), row(block.top), column(block.right), row(block.bottom)};
      if (IsEmpty(area)) continue;
      ThresholdArea(result.Row(0), result.Stride(), enlarged.Row(0), enlarged.Stride(),
                    ThresholdOf(reference, decided, inverted, block), area.left, area.top, Width(area), Height(area), 8,
                    area.left, area.top, {}, nullptr);
    }
  });
  // The cut turns dark pixels black in either case; a negative is made only here.
  return ImgResult(!inverted || result.InvertRect(nullptr));
}

}  // namespace velmora
