#include "classifier/methods/image/run_histogram_vote.h"

#include <algorithm>

namespace velmora::DC {
namespace {

// A lone class takes no document farther than this from its nearest training document.
constexpr double kLoneClassReach = 0.8;
// A document this near a training document belongs to its class at once.
constexpr double kSameDocumentDistance = 0.01;
constexpr int kFirstWindow = 9;
constexpr int kFirstWindowVotes = 5;
constexpr int kWideWindow = 20;
constexpr int kWideWindowVotes = 15;
// The class means decide when the runner-up is a compact class and clearly farther away.
constexpr double kCompactSpread = 0.55;
constexpr double kClearlyFarther = 1.25;
// The probability of a class is one minus the mean distance of at most this many of its nearest documents.
constexpr int kScoredSamplesPerClass = 5;

struct Sample {
  double distance;
  int owner;
};

struct Window {
  int first = 0;   // votes for the nearest class
  int second = 0;  // votes for the runner-up
};

Window CountVotes(std::span<const Sample> samples, int window, int first, int second) {
  Window votes;
  for (int i = 0; i < std::min<int>(window, static_cast<int>(samples.size())); ++i) {
    if (samples[i].owner == first) ++votes.first;
    if (samples[i].owner == second) ++votes.second;
  }
  return votes;
}

// The mean distance of each class's nearest samples, taken in order until every class could have had its share.
std::vector<double> NearestScores(std::span<const Sample> samples, size_t classCount) {
  std::vector<double> sums(classCount, 0.0);
  std::vector<int> taken(classCount, 0);
  const size_t limit = kScoredSamplesPerClass * classCount;
  size_t takenAll = 0;
  for (const Sample& sample : samples) {
    if (takenAll >= limit) break;
    if (taken[sample.owner] >= kScoredSamplesPerClass) continue;
    sums[sample.owner] += sample.distance;
    ++taken[sample.owner];
    ++takenAll;
  }
  std::vector<double> scores(classCount, 1.0);
  for (size_t i = 0; i < classCount; ++i)
    if (taken[i] > 0) scores[i] = sums[i] / taken[i];
  return scores;
}

int MinVotes(const RunClassModel& model, int cap) { return std::min(static_cast<int>(model.training.size()), cap); }

}  // namespace

RunClassModel TrainRunClass(std::vector<const RunFeatureVector*> training) {
  RunClassModel model;
  model.training = std::move(training);
  if (model.training.empty()) return model;
  for (const RunFeatureVector* feature : model.training)
    for (int i = 0; i < kRunStatistics; ++i) model.mean[i] += (*feature)[i];
  for (double& value : model.mean) value /= static_cast<double>(model.training.size());
  model.spread = 0.0;
  for (const RunFeatureVector* feature : model.training)
    model.spread = std::max(model.spread, RunFeatureDistance(model.mean, {feature->data(), kRunStatistics}));
  return model;
}

std::optional<RunVote> VoteRunClass(const RunFeatureVector& document, std::span<const RunClassModel> classes,
                                    double rejectedProbability) {
  const int wholeBlack = RunGroupIndex(RunBlock::BlackHorizontal, PageRegion::Whole) * kRunGroupValues;
  if (document[wholeBlack] + document[wholeBlack + 1] + document[wholeBlack + 2] + document[wholeBlack + 3] == 0)
    return std::nullopt;

  const std::span<const double> statistics(document.data(), kRunStatistics);
  std::vector<double> meanDistance;
  std::vector<Sample> samples;
  for (size_t owner = 0; owner < classes.size(); ++owner) {
    meanDistance.push_back(RunFeatureDistance(statistics, classes[owner].mean));
    for (const RunFeatureVector* feature : classes[owner].training)
      samples.push_back({RunFeatureDistance(statistics, {feature->data(), kRunStatistics}), static_cast<int>(owner)});
  }
  if (samples.empty()) return std::nullopt;
  std::stable_sort(samples.begin(), samples.end(),
                   [](const Sample& a, const Sample& b) { return a.distance < b.distance; });

  const int first = samples.front().owner;
  const double nearest = samples.front().distance;
  int second = -1;
  for (int i = 0; i < std::min<int>(kFirstWindow, static_cast<int>(samples.size())); ++i)
    if (samples[i].owner != first) {
      second = samples[i].owner;
      break;
    }
  Window votes = CountVotes(samples, kFirstWindow, first, second);

  constexpr double kRejected = 1.0;
  int accepted = -1;
  double acceptedDistance = kRejected;
  bool byMeans = false;
  if (classes.size() == 1 && nearest > kLoneClassReach) {
  } else if (nearest <= kSameDocumentDistance || votes.first >= MinVotes(classes[first], kFirstWindowVotes)) {
    accepted = first;
    acceptedDistance = nearest;
  } else if (second >= 0) {
    const double firstMean = meanDistance[first];
    if (classes[second].spread <= kCompactSpread && meanDistance[second] > kClearlyFarther * firstMean) {
      accepted = first;
      acceptedDistance = firstMean;
      byMeans = true;
    } else {
      votes = CountVotes(samples, kWideWindow, first, second);
      if (votes.first >= MinVotes(classes[first], kWideWindowVotes)) {
        accepted = first;
        acceptedDistance = firstMean;
      } else if (votes.second >= MinVotes(classes[second], kWideWindowVotes)) {
        accepted = second;
        acceptedDistance =
            std::find_if(samples.begin(), samples.end(), [&](const Sample& s) { return s.owner == second; })->distance;
      }
    }
  }

  RunVote vote;
  vote.best = accepted;
  const std::vector<double> scores = byMeans ? meanDistance : NearestScores(samples, classes.size());
  for (double score : scores) vote.probabilities.push_back(1.0 - score);
  vote.probabilities[accepted >= 0 ? accepted : first] = 1.0 - acceptedDistance;
  if (1.0 - acceptedDistance == 0.0)
    std::fill(vote.probabilities.begin(), vote.probabilities.end(), rejectedProbability);
  return vote;
}

}  // namespace velmora::DC
