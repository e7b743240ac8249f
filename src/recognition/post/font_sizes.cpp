/*
 * Pulls text sizes to the nearest common one: a smoothed histogram of the sizes yields peaks, and
 * each size in range is replaced by its closest peak. The peaks are taken before any size is
 * rewritten, so the order of the letters does not matter.
 */
#include <array>

#include "recognition/post/letter_flags.h"

namespace velmora {
namespace {

constexpr int kSmallestSize = 2, kLargestSize = 509;
using Histogram = std::array<int, kLargestSize + 4>;

bool HasSize(const LETTER& letter) { return letter.textSize >= kSmallestSize && letter.textSize <= kLargestSize; }

// The local maxima of the smoothed counts; of a plateau, its upper end.
Histogram Peaks(std::span<const LETTER> letters) {
  constexpr int kWeights[] = {1, 2, 3, 2, 1};
  Histogram smoothed{}, peaks{};
  for (const LETTER& letter : letters) {
    if (!HasSize(letter)) continue;
    // Sizes 2 to 509 touch entries 0 to 511; entry 512 stays zero, so the last peak is closed too.
    for (int size = letter.textSize - 2; const int weight : kWeights) smoothed[size++] += weight;
  }
  bool rising = true;
  for (size_t size = 1; size < smoothed.size(); ++size) {
    if (smoothed[size] == smoothed[size - 1]) continue;
    if (rising && smoothed[size] < smoothed[size - 1]) peaks[size - 1] = smoothed[size - 1];
    rising = smoothed[size] > smoothed[size - 1];
  }
  return peaks;
}

// Searches outwards; at equal distance the higher count wins, and a tie goes to the smaller size.
// With five letters of size 10 and one of 11, the counts are 17 and 13, so 11 becomes 10.
int NearestPeak(const Histogram& peaks, int size) {
  const auto weight = [&](int value) { return value > kSmallestSize && value < kLargestSize ? peaks[value] : 0; };
  for (int distance = 0; distance < kLargestSize; ++distance) {
    const int lower = weight(size - distance), upper = weight(size + distance);
    if (lower || upper) return upper > lower ? size + distance : size - distance;
  }
  return size;
}

}  // namespace

void FontsizeConsolidation(std::span<LETTER> letters) {
  const Histogram peaks = Peaks(letters);
  Histogram snapped{};
  for (LETTER& letter : letters) {
    if (!HasSize(letter)) continue;
    int& size = snapped[letter.textSize];
    // Zero marks a size not looked up yet.
    if (size == 0) size = NearestPeak(peaks, letter.textSize);
    letter.textSize = static_cast<uint16_t>(size);
  }
}

}  // namespace velmora
