// Turning a kind's class scores into probabilities, and finding the best of them.
#pragma once

#include "classifier/train/kinds.h"

#include <vector>

namespace velmora::DC {

// Scales the scores by `factor` and turns them into a softmax whose best entry is raised by 0.01, capped at 1.0, so
// that a clear winner stands out. Scores that sum to exactly 0 stay scaled and nothing more.
void SoftmaxClassProbs(std::vector<ClassProb>& probs, double factor);

// The index of the highest prob, the first of equal ones; 0 for an empty vector.
int GetMaxProbIndex(const std::vector<ClassProb>& probs);

}  // namespace velmora::DC
