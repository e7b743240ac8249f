/*
 * Turns raw class scores into probabilities in place and finds the highest; the entries keep their
 * order, so an index still names the same class.
 */
#include "classifier/train/class_probs.h"

#include <algorithm>
#include <cmath>

namespace velmora::DC {
namespace {

// What the winner of a softmax gains, so that it stands out from a near tie.
constexpr double kWinnerBonus = 0.01;

}  // namespace

void SoftmaxClassProbs(std::vector<ClassProb>& probs, double factor) {
  if (probs.empty()) return;
  double givenSum = 0.0;
  for (ClassProb& entry : probs) {
    givenSum += entry.prob;
    entry.prob *= factor;
  }
  if (givenSum == 0.0) return;
  const int best = GetMaxProbIndex(probs);
  const double highest = probs[best].prob;
  double total = 0.0;
  for (ClassProb& entry : probs) {
    // Subtracting the highest score keeps exponents at or below 0, so exp cannot overflow. Two
    // equal scores give 0.5 each, then 0.51 and 0.5: the sum may exceed 1.
    entry.prob = std::exp(entry.prob - highest);
    total += entry.prob;
  }
  if (total == 0.0) return;
  for (ClassProb& entry : probs) entry.prob /= total;
  probs[best].prob = std::min(1.0, probs[best].prob + kWinnerBonus);
}

int GetMaxProbIndex(const std::vector<ClassProb>& probs) {
  int best = 0;
  for (size_t i = 1; i < probs.size(); ++i) {
    if (probs[i].prob > probs[best].prob) best = static_cast<int>(i);
  }
  return best;
}

}  // namespace velmora::DC
