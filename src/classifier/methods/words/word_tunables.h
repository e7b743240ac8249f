// What the word kinds share with the kinds that build on them.
#pragma once

namespace velmora::DC {

// The factor of the softmax by which the Bayes and Layout kinds turn their scores into probabilities.
double BayesConfidenceFactor();

}  // namespace velmora::DC
