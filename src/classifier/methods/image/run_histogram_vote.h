// Classification by run histograms: a vote of the nearest training documents of all classes, backed by the distances
// to the class means.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "classifier/methods/image/run_histograms.h"

namespace velmora::DC {

// What a class brings to the vote: its mean, how far its training documents lie from it (-1 without any), and the
// features of its training documents.
struct RunClassModel {
  RunStatistics mean = {};
  double spread = -1.0;
  std::vector<const RunFeatureVector*> training;
};

// The mean of the training features and the largest distance from it; a class without training documents has the
// spread -1.
RunClassModel TrainRunClass(std::vector<const RunFeatureVector*> training);

struct RunVote {
  int best = -1;  // index of the chosen class, -1 for none
  std::vector<double> probabilities;
};

// Votes on `document` among `classes`. None when the page has no black run along its rows, or when no class has a
// training document: the caller's probabilities then stay as they are. `rejectedProbability` is what every class
// gets when no class is accepted.
std::optional<RunVote> VoteRunClass(const RunFeatureVector& document, std::span<const RunClassModel> classes,
                                    double rejectedProbability);

}  // namespace velmora::DC
