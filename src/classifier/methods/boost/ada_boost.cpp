/*
 * Trains, applies and stores a boosted document classifier that combines the percentages of
 * several kinds of classifier. A feature vector holds one percentage per class for each kind. A
 * weak classifier joins two kinds and keeps one threshold stump per class. AdaBoostModel::Train
 * retrains a pool of them in every round, keeps copies of the best with a weight, and shifts the
 * document weights towards the mistakes. Classify then uses only the members' kinds and weights,
 * not their stumps. Save and Load use the same order of lines at each level and must be changed
 * together.
 */
#include "classifier/methods/boost/ada_boost.h"

#include "support/error.h"
#include "support/format.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace velmora::DC {
namespace {

constexpr int kPositive = 1;
constexpr int kNegative = -1;
// A ratio's divisor of 0 becomes this.
constexpr double kZeroDivisor = 0.1;
constexpr int kMaxMembers = 10000;
constexpr int kFullPercentage = 100;
// What a member's percentages count with, beside its weight.
constexpr double kMemberFactor = 1.0;

// A stump's polarity is 1 or -1 in memory and 1 or 0 in the file: side 0 gives 2 * 0 - 1 = -1, and
// SideOfPolarity turns -1 back into 0.
int PolarityOfSide(int side) { return 2 * side - 1; }
int SideOfPolarity(int polarity) { return (polarity + 1) / 2; }

}  // namespace

int decisionStump::Value(const KindPercentages& feature) const {
  return coefA * feature[featureA] + coefB * feature[featureB];
}

// Values up to and including the scaled threshold get the polarity, larger ones its opposite. With
// threshold 30 and polarity 1, a value of 30 gives 1 and 31 gives -1; a scale of 1.1 moves the
// limit to about 33.
int decisionStump::Predict(const KindPercentages& feature, double scale) const {
  return threshold * scale >= Value(feature) ? polarity : -polarity;
}

// Tells how far a value lies on the positive side, with 1.0 as the border. For threshold 60 and
// value 40 the ratio is 1.5 with polarity 1, and 40 / 60, about 0.67, with polarity -1, where the
// two are swapped.
bool decisionStump::PredictRatio(const KindPercentages& feature, double& ratio) const {
  const double x = Value(feature);
  double dividend = threshold;
  double divisor = x;
  if (polarity <= 0) std::swap(dividend, divisor);
  if (divisor == 0.0) divisor = kZeroDivisor;
  ratio = dividend / divisor;
  return ratio >= 1.0;
}

// Finds the threshold and polarity with the least weighted error in one pass over the sorted
// values. Labels must be 1 or -1, and the three input vectors equally long. `work` is the caller's
// buffer, reused between calls to avoid allocations.
int decisionStump::Train(const std::vector<KindPercentages>& features, const std::vector<int>& labels,
                         const std::vector<double>& weights, std::vector<StumpSample>& work) {
  const size_t count = features.size();
  work.resize(count);
  double positive = 0.0;  // twice the weight of the errors when every document is called negative
  double negative = 0.0;  // ... positive
  for (size_t s = 0; s < count; ++s) {
    work[s] = {Value(features[s]), labels[s], weights[s]};
    // A label of 1 adds 2 * weight here and 0 to the other sum; a label of -1 does the reverse.
    positive += (labels[s] + 1) * weights[s];
    negative += (1 - labels[s]) * weights[s];
  }
  std::stable_sort(work.begin(), work.end(), [](const StumpSample& a, const StumpSample& b) { return a.x < b.x; });
  if (count == 0) {
    error = 0.0;
    return threshold;
  }
  threshold = work.front().x / 2;
  // The starting threshold stands for a cut before the first record, where every document gets the
  // opposite of the polarity. The cheaper of the two uniform answers is the error to beat.
  polarity = negative > positive ? kPositive : kNegative;
  double best = std::min(positive, negative);
  size_t split = 0;
  // Moving the threshold past record k calls it positive: its weight moves from one error to the other.
  for (size_t k = 0; k < count; ++k) {
    const double moved = 2 * work[k].label * work[k].weight;
    positive -= moved;
    negative += moved;
    // Equal values cannot be separated by a threshold, so a cut is considered only after the last
    // record of a run of equal ones. The sums above must still be updated for each record.
    if (k + 1 < count && work[k + 1].x <= work[k].x) continue;
    // Values 10 and 20 labelled 1 and 40 labelled -1, each of weight 1, start with positive 4 and
    // negative 2. After 20 positive is 0, so the threshold becomes 20 with polarity 1.
    if (best > positive) {
      threshold = work[k].x;
      best = positive;
      polarity = kPositive;
      split = k;
    }
    if (best > negative) {
      threshold = work[k].x;
      best = negative;
      polarity = kNegative;
      split = k;
    }
  }
  if (split > 0) {
    for (size_t k = split + 1; k < count; ++k) {
      if (work[k].x != work[split].x) {
        // Moves the cut from the record's own value to the middle of the gap up to the next larger
        // value, rounded by integer division: between 20 and 40 it becomes 30.
        threshold = (work[split].x + work[k].x) / 2;
        break;
      }
    }
  }
  // Undoes the doubling of the two sums.
  error = best * 0.5;
  return threshold;
}

std::string decisionStump::Save() const {
  return Format("%d %d %d %d %d %d\n", featureA, coefA, featureB, coefB, threshold, SideOfPolarity(polarity));
}

RECERR decisionStump::Load(const std::string& line, int featureCount) {
  const std::optional<std::vector<int>> values = ReadInts(line, 6);
  if (!values) return API_FILEFORMAT_ERR;
  const std::vector<int>& v = *values;
  // The feature indexes are used unchecked in Value, so they must be proved to lie in the vector
  // here. The fields are assigned only after all checks, so a bad line leaves the stump unchanged.
  if (v[0] < 0 || v[0] >= featureCount || v[2] < 0 || v[2] >= featureCount || (v[5] != 0 && v[5] != 1)) {
    return API_FILEFORMAT_ERR;
  }
  featureA = v[0];
  coefA = v[1];
  featureB = v[2];
  coefB = v[3];
  threshold = v[4];
  polarity = PolarityOfSide(v[5]);
  return REC_OK;
}

// The training error is not compared: the same cut found in two rounds with different weights
// counts as equal, which the merging of members relies on.
bool decisionStump::Equals(const decisionStump& other) const {
  return featureA == other.featureA && coefA == other.coefA && featureB == other.featureB && coefB == other.coefB &&
         threshold == other.threshold && polarity == other.polarity;
}

weakDocClassifier::weakDocClassifier(int classCount, int kindCount, int firstKind, int secondKind)
    : classCount_(classCount), kindCount_(kindCount), firstKind_(firstKind), secondKind_(secondKind) {}

// Percentages are stored kind by kind: with 3 classes, kind 2 and class 1 are at 2 * 3 + 1 = 7.
int weakDocClassifier::Percentage(const KindPercentages& feature, int kind, int classIndex) const {
  return feature[static_cast<size_t>(kind) * classCount_ + classIndex];
}

// Trains one stump per class, that class against all others, on the sum of the two kinds'
// percentages for it. Returns the weight of the documents that the whole classifier gets wrong,
// not the errors of the single stumps.
double weakDocClassifier::Train(const std::vector<KindPercentages>& features, const std::vector<int>& labels,
                                const std::vector<double>& weights, std::vector<StumpSample>& work) {
  stumps_.resize(static_cast<size_t>(classCount_));
  binLabels_.resize(labels.size());
  for (int c = 0; c < classCount_; ++c) {
    decisionStump& stump = stumps_[c];
    stump.featureA = firstKind_ * classCount_ + c;
    stump.coefA = 1;
    stump.featureB = secondKind_ * classCount_ + c;
    stump.coefB = 1;
    for (size_t s = 0; s < labels.size(); ++s) binLabels_[s] = labels[s] == c ? kPositive : kNegative;
    stump.Train(features, binLabels_, weights, work);
  }
  double wrong = 0.0;
  for (size_t s = 0; s < features.size(); ++s) {
    // Predict answers -1 when the stump rejects the class, and no label is -1, so a rejection
    // counts as an error.
    if (Predict(features[s], 1.0) != labels[s]) wrong += weights[s];
  }
  return wrong;
}

int weakDocClassifier::ChooseClass(const KindPercentages& feature) const {
  int chosen = 0;
  for (int c = 0; c < classCount_; ++c) {
    if (Percentage(feature, firstKind_, c) + Percentage(feature, secondKind_, c) >
        2 * Percentage(feature, secondKind_, chosen)) {
      chosen = c;
    }
  }
  return chosen;
}

// Only the stump of the chosen class is asked. If it refuses, the answer is -1 and no other class
// is tried.
int weakDocClassifier::Predict(const KindPercentages& feature, double scale) const {
  if (stumps_.empty()) return -1;
  const int chosen = ChooseClass(feature);
  return stumps_[chosen].Predict(feature, scale) >= 0 ? chosen : -1;
}

// Unlike Predict, returns the chosen class even when its ratio is below 1.0 and leaves the
// judgement to the caller. Before training or loading it returns -1 and does not write `ratio`.
int weakDocClassifier::PredictRatio(const KindPercentages& feature, double& ratio) const {
  if (stumps_.empty()) return -1;
  const int chosen = ChooseClass(feature);
  stumps_[chosen].PredictRatio(feature, ratio);
  return chosen;
}

std::string weakDocClassifier::Save() const {
  std::string text = Format("%d %d %d %d\n", classCount_, kindCount_, firstKind_, secondKind_);
  for (const decisionStump& stump : stumps_) text += stump.Save();
  return text;
}

RECERR weakDocClassifier::Load(LineReader& lines, int featureCount) {
  const std::optional<std::vector<int>> header = NextInts(lines, 4);
  if (!header) return API_FILEFORMAT_ERR;
  const auto [classes, kinds, first, second] = std::tuple((*header)[0], (*header)[1], (*header)[2], (*header)[3]);
  // The member reads percentages of its two kinds for every class: all of them must lie in the feature vector.
  if (classes < 1 || kinds < 1 || first < 0 || second < 0 || first >= kinds || second >= kinds ||
      static_cast<int64_t>(kinds) * classes > featureCount) {
    // The product was taken in 64 bits, so large counts in a file cannot wrap around and pass the
    // comparison.
    return API_FILEFORMAT_ERR;
  }
  classCount_ = classes;
  kindCount_ = kinds;
  firstKind_ = first;
  secondKind_ = second;
  stumps_.clear();
  std::string line;
  for (int c = 0; c < classes; ++c) {
    decisionStump stump;
    // Exactly one stump line per class must follow the header; a missing line fails the load.
    if (!lines.Next(line)) return API_FILEFORMAT_ERR;
    RETURN_IF_FAILED(stump.Load(line, featureCount));
    stumps_.push_back(stump);
  }
  return REC_OK;
}

// The kind count is left out, since no lookup of a percentage uses it.
bool weakDocClassifier::Equals(const weakDocClassifier& other) const {
  if (firstKind_ != other.firstKind_ || secondKind_ != other.secondKind_ || classCount_ != other.classCount_ ||
      stumps_.size() != other.stumps_.size()) {
    return false;
  }
  for (size_t c = 0; c < stumps_.size(); ++c) {
    if (!stumps_[c].Equals(other.stumps_[c])) return false;
  }
  return true;
}

AdaBoostModel::AdaBoostModel(int rounds) : rounds(rounds) {}

void AdaBoostModel::Clear(int roundCount) {
  feaNum = 0;
  classCount = 0;
  rounds = roundCount;
  classScores.clear();
  members.clear();
}

// Bad input is refused before the model is touched, so after API_PARAMETER_ERR the earlier model
// still stands. The pool's members are retrained in place, and the model keeps copies of its own.
// Success can leave the model without members, when the first round is no better than guessing.
RECERR AdaBoostModel::Train(const std::vector<KindPercentages>& features, const std::vector<int>& labels, int classes,
                            std::vector<std::unique_ptr<weakDocClassifier>>& pool) {
  const size_t count = features.size();
  if (count == 0 || features.front().empty() || classes < 2 || labels.size() != count || pool.empty()) {
    return API_PARAMETER_ERR;
  }
  const size_t length = features.front().size();
  for (size_t s = 0; s < count; ++s) {
    if (features[s].size() != length || labels[s] < 0 || labels[s] >= classes) return API_PARAMETER_ERR;
  }
  for (const auto& member : pool) {
    // The vector length that the higher of the two kinds requires: kinds 0 and 3 with 5 classes
    // need (3 + 1) * 5 = 20 percentages.
    const int64_t needed =
        (static_cast<int64_t>(std::max(member->FirstKind(), member->SecondKind())) + 1) * member->ClassCount();
    if (member->ClassCount() != classes || member->FirstKind() < 0 || member->SecondKind() < 0 ||
        needed > static_cast<int64_t>(length)) {
      return API_PARAMETER_ERR;
    }
  }
  feaNum = static_cast<int>(length);
  if (classes != classCount) {
    classCount = classes;
    classScores.resize(static_cast<size_t>(classes));
  }
  members.clear();
  std::vector<double> weights(count, 1.0);
  std::vector<StumpSample> work(count);
  // Zero for two classes; with more classes it raises a member's weight, because guessing is then
  // wrong more often.
  const double classTerm = std::log(classes - 1.0);

  for (int round = 0; round < rounds; ++round) {
    // Scales the weights to a sum of 1, so the errors below are shares between 0 and 1 and can be
    // compared with the guessing limit.
    double total = 0.0;
    for (double weight : weights) total += weight;
    for (double& weight : weights) weight /= total;

    std::vector<weakDocClassifier*> bestMembers;
    double bestError = 0.0;
    for (const auto& candidate : pool) {
      const double error = candidate->Train(features, labels, weights, work);
      // Ties are collected in pool order. They all count when they are perfect; otherwise only the
      // first is used.
      if (bestMembers.empty() || error < bestError) {
        bestMembers = {candidate.get()};
        bestError = error;
      } else if (error == bestError) {
        bestMembers.push_back(candidate.get());
      }
    }
    // With no error the odds below would divide by zero. Perfect classifiers replace all the
    // members gathered so far and share a weight of 1: two of them get 0.5 each.
    if (bestError == 0.0) {
      members.clear();
      for (weakDocClassifier* perfect : bestMembers) {
        members.push_back({std::make_unique<weakDocClassifier>(*perfect), 1.0 / bestMembers.size()});
      }
      break;
    }
    // No better than guessing among the classes.
    if (bestError * classes >= classes - 1) break;
    // With 3 classes and an error of 0.2 the odds are 4, alpha is ln 2 + ln 2, about 1.39, and
    // beta is 2 * 2 = 4, which is e to the power of alpha.
    const double odds = (1.0 - bestError) / bestError;
    const double alpha = 0.5 * std::log(odds) + classTerm;
    const double beta = std::sqrt(odds) * (classes - 1);
    const weakDocClassifier& chosen = *bestMembers.front();
    for (size_t s = 0; s < count; ++s) {
      if (chosen.Predict(features[s], 1.0) == labels[s]) {
        // Documents that were recognized lose weight and the others gain it, so the next round
        // favours classifiers that get the hard ones right.
        weights[s] /= beta;
      } else {
        weights[s] *= beta;
      }
    }
    // The copy is needed because the next round trains the same pool object again and overwrites
    // its stumps.
    members.push_back({std::make_unique<weakDocClassifier>(chosen), alpha});
  }

  // Equal members are one member with their weights summed.
  for (size_t m = members.size(); m-- > 1;) {
    // Going from the back, each member gives its weight to the nearest equal one before it, so a
    // chain ends up in its first member: 1.0, 0.5 and 0.25 become 1.0 and 0.75, then 1.75.
    for (size_t earlier = m; earlier-- > 0;) {
      if (members[earlier].classifier->Equals(*members[m].classifier)) {
        members[earlier].weight += members[m].weight;
        members[m].weight = 0.0;
        break;
      }
    }
  }
  // Takes out the members emptied by the merging; the rest are then ordered by falling weight,
  // ties staying in the order of training.
  std::erase_if(members, [](const Member& member) { return member.weight == 0.0; });
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.weight > b.weight; });
  return REC_OK;
}

// Writes a score for each class to the front of `output` and returns the index of the highest, or
// -1 if the sizes do not fit the model. The first of equal scores wins, so a model without members
// gives scores of 0 and class 0.
int AdaBoostModel::Classify(double /*scale*/, const KindPercentages& feature, std::vector<double>& output) const {
  if (feaNum < 1 || static_cast<int>(feature.size()) != feaNum || classCount < 1 ||
      static_cast<int>(output.size()) < classCount) {
    return -1;
  }
  std::fill(output.begin(), output.begin() + classCount, 0.0);
  double weightSum = 0.0;
  for (const Member& member : members) {
    const double factor = member.weight * kMemberFactor;
    const size_t first = static_cast<size_t>(member.classifier->FirstKind()) * classCount;
    const size_t second = static_cast<size_t>(member.classifier->SecondKind()) * classCount;
    for (int c = 0; c < classCount; ++c) output[c] += factor * (feature[first + c] + feature[second + c]);
    weightSum += factor;
  }
  if (weightSum > 0.0) {
    // Each member added two percentages, so dividing by 200 times the weight sum gives a weighted
    // mean as a fraction: 80 and 60 from a single member give 140 / 200 = 0.7.
    for (int c = 0; c < classCount; ++c) output[c] /= 2 * kFullPercentage * weightSum;
  }
  int best = 0;
  for (int c = 1; c < classCount; ++c) {
    if (output[c] > output[best]) best = c;
  }
  return best;
}

// The header gives the feature count, class count and number of members. Each member follows as
// its own text and then a line with its weight, which is the order that Load reads.
std::string AdaBoostModel::Save() const {
  std::string text = Format("%d %d %d\n", feaNum, classCount, static_cast<int>(members.size()));
  for (const Member& member : members) {
    text += member.classifier->Save();
    text += Format(" %f\n", member.weight);
  }
  return text;
}

RECERR AdaBoostModel::Load(LineReader& lines) {
  const std::optional<std::vector<int>> header = NextInts(lines, 3);
  if (!header) return API_FILEFORMAT_ERR;
  const int features = (*header)[0];
  const int classes = (*header)[1];
  const int memberCount = (*header)[2];
  // A model without members may have counts of 0, as a cleared one does; with members both counts
  // must be at least 1.
  if (features < 0 || classes < 0 || memberCount < 0 || memberCount > kMaxMembers ||
      (memberCount > 0 && (features < 1 || classes < 1))) {
    return API_FILEFORMAT_ERR;
  }
  feaNum = features;
  classCount = classes;
  // The counts are the file's word: nothing is sized by them before the lines that they announce have been read.
  classScores.clear();
  members.clear();
  for (int m = 0; m < memberCount; ++m) {
    auto classifier = std::make_unique<weakDocClassifier>(0, 0, 0, 0);
    RETURN_IF_FAILED(classifier->Load(lines, features));
    // Classify finds a member's percentages with the model's class count, so a member with another
    // count would be read at the wrong places.
    if (classifier->ClassCount() != classes) return API_FILEFORMAT_ERR;
    const std::optional<double> weight = NextReal(lines);
    // An infinite or NaN weight would spoil the weight sum and with it every score.
    if (!weight || !std::isfinite(*weight)) return API_FILEFORMAT_ERR;
    members.push_back({std::move(classifier), *weight});
  }
  return REC_OK;
}

}  // namespace velmora::DC
