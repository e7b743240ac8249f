/*
 * Counts or rewrites the pixels of a 1-bit image whose surroundings match given patterns. Both
 * Hist5x5 and CustomFilt25 compile the patterns into oriented masks and let ForEachMatch walk the
 * rows in parallel; SplittinessCount adds up the counts for a fixed set of ragged edges.
 */
#include "imaging/bwres/mask_filters.h"

#include <numeric>

#include "imaging/bwres/neighbourhoods.h"

namespace velmora {
namespace {

// A solid column, a clear one two places to its left, and a notched one between them.
constexpr std::array kRaggedBorders = {
    Pattern5x5("?ooX? ?oXX? ?ooX? ?ooX? ?oXX?", "0001", 0, 1),
    Pattern5x5("?ooX? ?oXX? ?ooX? ?oXX? ?oXX?", "0001", 0, 1),
    Pattern5x5("?ooX? ?oXX? ?oXX? ?ooX? ?oXX?", "0001", 0, 1),
    Pattern5x5("?ooX? ?oXX? ?ooX? ?oXX? ?ooX?", "0001", 0, 1),
    Pattern5x5("?oXX? ?oXX? ?ooX? ?oXX? ?oXX?", "0001", 0, 1),
};

}  // namespace

RECERR Hist5x5(const CImage* image, std::span<const mask_5x5> patterns, unsigned* counts) {
  if (image->GetBitsPerPixel() != 1) return SetImgErrorCode(API_PARAMETER_ERR);
  const ImageReadLock reading(*image);
  if (!reading) return GetImgErrorCode();
  std::vector<mask_5x5_bits> masks;
  std::vector<size_t> pattern_of;
  // MaskMatcher reports masks, not patterns, so each mask's pattern is noted at the same index.
  // Two patterns with 8 and 1 distinct forms give eight zeros and a one.
  for (size_t i = 0; i < patterns.size(); ++i)
    pattern_of.insert(pattern_of.end(), CompileMask5x5(patterns[i], masks), i);
  const MaskMatcher matcher(std::move(masks));

  WorkerTeam team(ThreadsForMasks(*image));
  // Each team member counts into its own vector, which needs no locking; the shares are added once
  // the rows are done.
  std::vector<std::vector<unsigned>> shares(team.Size(), std::vector<unsigned>(patterns.size()));
  team.ForEach(image->Height(), [&](int y, int member) {
    ForEachMatch(*image, y, matcher, [&](int, int mask) { ++shares[member][pattern_of[mask]]; });
  });
  std::fill_n(counts, patterns.size(), 0);
  for (const auto& share : shares) std::transform(share.begin(), share.end(), counts, counts, std::plus());
  return REC_OK;
}

RECERR CustomFilt25(CImage* image, std::span<const mask_5x5> patterns, uint32_t selection) {
  if (image->GetBitsPerPixel() != 1) return SetImgErrorCode(API_PARAMETER_ERR);
  // The output goes to a second image, since neighbouring pixels must still be read as they were.
  CImage result;
  if (!result.CreateCleared(image->GetSize(), image->GetResolution(), 1)) return GetImgErrorCode();
  const MaskMatcher matcher(CompileSelection(patterns, selection));
  {
    // The inner block releases both locks before Attach replaces the image.
    const ImageReadLock reading(*image);
    const ImageWriteLock writing(result);
    if (!reading || !writing) return GetImgErrorCode();
    ParallelFor(image->Height(), ThreadsForMasks(*image), [&](int y) {
      ForEachMatch(*image, y, matcher, [&](int x, int mask) {
        // Of the four flags only the last one counts here, as the size does not change.
        if (matcher[mask].flags & mask_5x5_bits::kBottomRight) SetRowBit(result.Row(y), x);
      });
    });
  }
  return ImgResult(image->Attach(result));
}

int SplittinessCount(const CImage* image) {
  std::array<unsigned, kRaggedBorders.size()> counts;
  // The counts are filled only when Hist5x5 succeeds, so they must not be read after a failure.
  return Failed(Hist5x5(image, kRaggedBorders, counts.data())) ? 0 : std::accumulate(counts.begin(), counts.end(), 0);
}

}  // namespace velmora
