/*
 * Turns several kinds' class percentages into one value per class by a weighted vote, and fits the
 * weights for it. Training counts how often each kind alone is right and derives `weights` from
 * the counts; with two cycles it also tunes `firstWeights` by promoting and demoting kinds.
 * Classification forms a sum per weight vector, lets the first cycle name the winner and scales
 * the second cycle's sums by how far the kinds agree. The one-cycle switch decides whether
 * `firstWeights` is trained, read, saved and loaded, so a model has to be saved and loaded under
 * the same setting.
 */
#include "classifier/methods/boost/lin_max.h"

#include "classifier/methods/boost/super_tunables.h"
#include "support/error.h"
#include "support/format.h"
#include "support/log.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace velmora::DC {
namespace {

// The agreement rules: a winner that (nearly) all kinds name gains, a close call between two kinds is played down.
constexpr double kAgreementGain = 1.3;
constexpr int kCloseCallPoints = 14;  // first kind's two percentages at most this far apart
constexpr int kClearLeadPoints = 16;  // first kind's lead for the two-kind gain
constexpr int kFullPercentage = 100;
constexpr double kCloseCallDivisor = 10.0;
// Disagreement among three or more kinds divides the results.
constexpr double kDisagreementDivisor = 3.0;
constexpr double kNarrowLead = 0.15;
// Two cycles: a strong first-cycle winner that the second cycle confirms is raised, any other result lowered.
constexpr double kStrongFirstCycleSum = 1000.0;
constexpr double kConfirmedGain = 1.6;
constexpr double kUnconfirmedGain = 0.9;
// Two-cycle training.
constexpr int kMaxTrainingRounds = 50;
// The two factors do not cancel out: a promotion followed by a demotion leaves 1.2 * 0.8 = 0.96 of
// a weight.
constexpr double kPromotion = 1.2;
constexpr double kDemotion = 0.8;
// A kind right on fewer than this share of the documents lowers the bar for all of them.
constexpr double kThresholdStep = 0.2;
// Marks of a kind that names no class in the two-cycle training.
constexpr int kAbstains = 2;
// The most kinds that a feature vector holds: every classifier kind but the boosting one.
constexpr int kMaxCombinedKinds = 9;
// The largest factor by which classification raises a weighted sum.
constexpr double kLargestGain = kAgreementGain * kConfirmedGain;

// Whether the weighted sums that classification forms from these weights stay finite. Training gives no weight below
// 0, so a negative one comes from a damaged file.
bool AreUsableWeights(const std::vector<double>& weights) {
  // Upper bound of any sum: each kind gives 100 and both gains apply. Two weights of 1 give 2 *
  // 100 * 1.3 * 1.6 = 416.
  double largestSum = 0.0;
  for (const double weight : weights) {
    // Written as a negation so that NaN, which fails every comparison, is refused along with
    // negative weights.
    if (!(weight >= 0.0)) return false;
    largestSum += kFullPercentage * weight * kLargestGain;
  }
  // Weights that are finite one by one can still overflow together, and the sum is then infinite.
  return std::isfinite(largestSum);
}

using Marks = std::vector<std::vector<int>>;

// With 3 classes, class 2 of kind 1 is at index 1 * 3 + 2 = 5. There is no range check here;
// callers compare the vector's length with the model first.
int Percentage(const KindPercentages& feature, int kind, int classCount, int classIndex) {
  return feature[static_cast<size_t>(kind) * classCount + classIndex];
}

// Unlike `TopClass` this always names a class: ties go to the lowest index and a block of zeros
// gives class 0.
int FirstHighestClass(const KindPercentages& feature, int kind, int classCount) {
  int top = 0;
  for (int c = 1; c < classCount; ++c) {
    if (Percentage(feature, kind, classCount, c) > Percentage(feature, kind, classCount, top)) top = c;
  }
  return top;
}

// The first class of a kind's block with the highest percentage, leaving `excluded` out; none when that percentage
// is not above 0.
std::optional<int> TopClass(const KindPercentages& feature, int kind, int classCount,
                            std::optional<int> excluded = {}) {
  std::optional<int> top;
  for (int c = 0; c < classCount; ++c) {
    // An empty `excluded` is unequal to every index, so by default no class is left out.
    if (c == excluded) continue;
    if (!top || Percentage(feature, kind, classCount, c) > Percentage(feature, kind, classCount, *top)) top = c;
  }
  // A block of 0, 0, 0 gives none, while 0, 40, 40 gives class 1.
  if (top && Percentage(feature, kind, classCount, *top) <= 0) return std::nullopt;
  return top;
}

// The first class with the highest value among those above 0, skipping `excluded`.
std::optional<int> FirstHighestPositive(const std::vector<double>& values, std::optional<int> excluded = {}) {
  std::optional<int> best;
  for (int c = 0; c < static_cast<int>(values.size()); ++c) {
    if (c == excluded || values[c] <= 0.0) continue;
    if (!best || values[c] > values[*best]) best = c;
  }
  return best;
}

// Falls back to class 0 when all values are equal, so the second cycle always has a winner.
int FirstHighest(const std::vector<double>& values) {
  int best = 0;
  for (int c = 1; c < static_cast<int>(values.size()); ++c) {
    if (values[c] > values[best]) best = c;
  }
  return best;
}

void DivideAll(std::vector<double>& values, double divisor) {
  for (double& value : values) value /= divisor;
}

void Print(const std::string& text) { std::fputs(text.c_str(), stdout); }

}  // namespace

bool LinMaxOneCycle() { return docclfr_super_onecycle != 0; }

// The dimensions stay as they were. The emptied `weights` are what makes `Classify` refuse a
// vector of one or more kinds afterwards.
void LinMaxModel::Clear() {
  if (!LinMaxOneCycle()) firstWeights.clear();
  weights.clear();
}

// Equal weights turn the combination into a plain mean: two kinds that give a class 80 and 40
// score 120 / 200 = 0.6 before any gain or damping. With no classes `feaNum` becomes 0, which
// `Classify` refuses.
void LinMaxModel::SetUniform(int kindCount, int classes, double value) {
  weights.assign(static_cast<size_t>(kindCount), value);
  feaNum = kindCount * classes;
  classCount = classes;
}

RECERR LinMaxModel::Classify(const KindPercentages& feature, int kindCount, std::vector<double>& output) const {
  const int length = static_cast<int>(feature.size());
  if (feaNum < 1 || length > feaNum) {
    Trace(LogModule::kClassifier, "LinMax dimension error: feaNum: %d,fvect.size(): %d \n", feaNum, length);
    return API_INTERNAL_ERR;
  }
  // The vector must be made of whole blocks, one per kind. Weights are matched to kinds by
  // position. All these checks come before the first write to `output`.
  if (classCount < 1 || length != kindCount * classCount || static_cast<int>(weights.size()) < kindCount ||
      (!LinMaxOneCycle() && static_cast<int>(firstWeights.size()) < kindCount) ||
      static_cast<int>(output.size()) < classCount) {
    Trace(LogModule::kClassifier, "LinMax dimension error: nClassifiers: %d,fvect.size(): %d \n", kindCount, length);
    return API_INTERNAL_ERR;
  }
  const int n = classCount;
  const int kinds = kindCount;
  const bool oneCycle = LinMaxOneCycle();

  // Weights that sum to 0 would leave nothing to normalise by: every kind then counts alike.
  std::vector<double> used(weights.begin(), weights.begin() + kinds);
  double weightSum = 0.0;
  for (double weight : used) weightSum += weight;
  if (weightSum == 0.0) used.assign(used.size(), 1.0);

  std::vector<std::optional<int>> votes(kinds);
  for (int i = 0; i < kinds; ++i) votes[i] = TopClass(feature, i, n);

  std::vector<double> second(n, 0.0), first(n, 0.0);
  double scale = 0.0;
  // The sum that a class would reach if every kind gave it 100. Weights 1.5 and 0.5 with
  // percentages 80 and 40 give 140 / 200 = 0.7.
  for (int i = 0; i < kinds; ++i) scale += kFullPercentage * used[i];
  for (int c = 0; c < n; ++c) {
    for (int i = 0; i < kinds; ++i) {
      second[c] += Percentage(feature, i, n, c) * used[i];
      if (!oneCycle) first[c] += Percentage(feature, i, n, c) * firstWeights[i];
    }
  }

  const int secondWinner = FirstHighest(second);
  // With two cycles there may be no winner, namely when no first-cycle sum is above 0; the
  // agreement rules, the damping and the rescaling then do not apply.
  const std::optional<int> winner = oneCycle ? std::optional<int>(secondWinner) : FirstHighestPositive(first);
  int agreeing = 0;
  if (winner) {
    // A kind without a vote equals no class, so it counts as one that does not agree.
    for (int i = 0; i < kinds; ++i) agreeing += votes[i] == *winner ? 1 : 0;
  }
  // One kind with weight 0 switches off the two-kind rules and the damping below; the gain for
  // four or more kinds does not depend on it.
  bool zeroWeight = false;
  for (double weight : used) zeroWeight = zeroWeight || weight == 0.0;

  if (winner) {
    // One dissenter is tolerated: 3 of 4 kinds or 4 of 5 are enough. Three kinds get no gain, even
    // when they are unanimous.
    if (kinds >= 4 && agreeing >= kinds - 1) {
      second[*winner] *= kAgreementGain;
    } else if (kinds == 2 && agreeing == 2 && !zeroWeight && n >= 3) {
      second[*winner] *= kAgreementGain;
    }
  }
  const bool lowAgreement = agreeing < kinds;
  // With two classes, a first kind at 57 to 43 is 14 points apart and still a close call. Both
  // sums shrink alike, so the order of the classes stays and only the confidence drops.
  if (kinds == 2 && agreeing < 2 && !zeroWeight && n == 2 &&
      std::abs(Percentage(feature, 0, n, 0) - Percentage(feature, 0, n, 1)) <= kCloseCallPoints) {
    second[0] /= kCloseCallDivisor;
    second[1] /= kCloseCallDivisor;
  }
  // The difference is signed, so this gain goes to class 0 only: 58 to 42 leads by 16 and
  // qualifies if the second kind gives class 0 the full 100.
  if (winner && kinds == 2 && agreeing == 2 && !zeroWeight && n == 2 &&
      Percentage(feature, 0, n, 0) - Percentage(feature, 0, n, 1) >= kClearLeadPoints &&
      Percentage(feature, 1, n, *winner) == kFullPercentage) {
    second[*winner] *= kAgreementGain;
  }

  std::vector<double> result(n);
  std::optional<int> best = winner;
  if (oneCycle) {
    for (int c = 0; c < n; ++c) result[c] = second[c] / scale;
    best = secondWinner;
  } else {
    // Confirmation needs both cycles to name the same class and a first-cycle sum above 1000. A
    // normalised 0.7 then becomes 1.12, otherwise 0.63.
    const double gain =
        winner && *winner == secondWinner && first[*winner] > kStrongFirstCycleSum ? kConfirmedGain : kUnconfirmedGain;
    for (int c = 0; c < n; ++c) result[c] = second[c] * gain / scale;
  }

  // Without a winner there is nothing to compare the others with: no damping and no rescaling.
  if (best) {
    std::optional<int> runnerUp;
    for (int c = 0; c < n; ++c) {
      // Classes level with the winner are passed over, so the lead is measured to the next
      // different value. With two cycles that value can be the higher one; the lead is then
      // negative and counts as narrow.
      if (result[c] <= 0.0 || result[c] == result[*best]) continue;
      if (!runnerUp || result[c] > result[*runnerUp]) runnerUp = c;
    }
    if (!zeroWeight && kinds > 2 && lowAgreement && n > 2) {
      // For example 0.50 against 0.40 leads by 0.10, and the two become about 0.167 and 0.133.
      if (runnerUp && result[*best] - result[*runnerUp] < kNarrowLead) DivideAll(result, kDisagreementDivisor);
      // This comes on top of the division above: when both apply, 0.5 drops to about 0.056.
      if (kinds == 3 && agreeing == 1) DivideAll(result, kDisagreementDivisor);
    } else if (kinds == 3 && agreeing == 1 && !zeroWeight && n > 2) {
      DivideAll(result, kDisagreementDivisor);
    }
  }

  for (int c = 0; c < n; ++c) output[c] = result[c];
  // Dividing by the winner's value keeps the proportions: 1.12 and 0.56 become 1 and 0.5.
  if (best && output[*best] > 1.0) {
    const double top = output[*best];
    for (int c = 0; c < n; ++c) output[c] = std::max(output[c] / top, 0.0);
  }
  return REC_OK;
}

// The first vector sets the dimensions. Shorter vectors are skipped by `fits` but still count in
// the document total. Without documents or classes the model is left unchanged and the call
// succeeds.
RECERR LinMaxModel::Train(const std::vector<KindPercentages>& features, const std::vector<int>& labels, int classes,
                          int /*confidenceLevel*/) {
  if (features.empty() || classes < 1) return REC_OK;
  feaNum = static_cast<int>(features.front().size());
  classCount = classes;
  const int n = classes;
  const int kinds = feaNum / n;
  const bool oneCycle = LinMaxOneCycle();
  weights.assign(static_cast<size_t>(kinds), 1.0);
  if (!oneCycle) firstWeights.assign(static_cast<size_t>(kinds), 1.0);
  std::vector<int> correct(kinds, 0);
  const size_t documents = std::min(features.size(), labels.size());
  auto fits = [&](size_t d) { return static_cast<int>(features[d].size()) >= kinds * n; };

  if (oneCycle) {
    for (size_t d = 0; d < documents; ++d) {
      if (!fits(d)) continue;
      for (int i = 0; i < kinds; ++i) {
        const std::optional<int> top = TopClass(features[d], i, n);
        if (!top || *top != labels[d]) continue;
        // A top percentage shared by two classes names neither: 50, 50, 0 earns the kind nothing,
        // even if its first class is the right one.
        bool shared = false;
        for (int c = 0; c < n; ++c) {
          shared = shared || (c != *top && Percentage(features[d], i, n, c) == Percentage(features[d], i, n, *top));
        }
        if (!shared) ++correct[i];
      }
    }
  } else {
    // Passes repeat until one changes no weight, or the round limit is reached. `correct` restarts
    // each time, so the counts cover a single pass.
    for (int round = 0; round < kMaxTrainingRounds; ++round) {
      bool changed = false;
      correct.assign(kinds, 0);
      for (size_t d = 0; d < documents; ++d) {
        if (!fits(d)) continue;
        const KindPercentages& feature = features[d];
        Marks top(kinds, std::vector<int>(n, 0)), runner(kinds, std::vector<int>(n, 0));
        for (int i = 0; i < kinds; ++i) {
          const std::optional<int> topClass = TopClass(feature, i, n);
          if (topClass) {
            top[i][*topClass] = 1;
          } else {
            top[i].assign(n, kAbstains);
          }
          // The best class after the first highest one, whether that one is above 0 or not.
          const std::optional<int> runnerClass = TopClass(feature, i, n, FirstHighestClass(feature, i, n));
          if (runnerClass) {
            runner[i][*runnerClass] = 1;
          } else {
            runner[i].assign(n, kAbstains);
          }
        }
        std::vector<double> sums(n, 0.0);
        for (int c = 0; c < n; ++c) {
          // `firstWeights` changes between documents within a pass, so the order of the documents
          // affects the result.
          for (int i = 0; i < kinds; ++i) sums[c] += Percentage(feature, i, n, c) * firstWeights[i];
        }
        const std::optional<int> t = FirstHighestPositive(sums);
        const std::optional<int> s = t ? FirstHighestPositive(sums, t) : std::nullopt;
        const int label = labels[d];
        if (t) {
          // Pushes a right winner up to the mark of 1000. Three kinds at 80 with weights of 1 sum
          // to 240, and eight promotions of all three bring that to about 1032.
          if (*t == label && sums[*t] < kStrongFirstCycleSum) {
            changed = true;
            for (int i = 0; i < kinds; ++i) {
              if (top[i][*t] == 1) firstWeights[i] *= kPromotion;
            }
          } else if (*t != label && sums[*t] > kStrongFirstCycleSum) {
            changed = true;
            for (int i = 0; i < kinds; ++i) {
              // `> 0` also takes in abstaining kinds, marked 2, whereas a promotion needs a kind
              // that really named the class.
              if (top[i][*t] > 0) firstWeights[i] *= kDemotion;
            }
          }
        }
        // Keeps the second class from standing above the mark as well. This looks at the kinds'
        // second choices and applies whatever the label is.
        if (s && sums[*s] > kStrongFirstCycleSum) {
          changed = true;
          for (int i = 0; i < kinds; ++i) {
            if (runner[i][*s] > 0) firstWeights[i] *= kDemotion;
          }
        }
        for (int i = 0; i < kinds; ++i) {
          // The range check comes first because the label is used as an index here.
          if (label >= 0 && label < n && top[i][label] == 1) ++correct[i];
        }
      }
      if (!changed) break;
    }
  }

  const int total = static_cast<int>(documents);
  const bool output = docclfr_super_output == 1;
  if (output) {
    Print(Format("\nSum errors: %d\t", total));
    for (int i = 0; i < kinds; ++i) Print(Format(", %d\t", correct[i]));
  }

  const double rate = docclfr_super_trainrate;
  double share = rate;
  // Sets the share of documents that a kind must get right. With a rate of 0.7 and 100 documents,
  // a kind right on only 65 lowers the bar for all kinds from 70 to 50.
  auto lowerOnWeakKind = [&](double start) {
    share = start;
    for (int i = 0; i < kinds; ++i) {
      if (correct[i] < share * total) {
        share = rate - kThresholdStep;
        return;
      }
    }
  };
  if (kinds >= 3) lowerOnWeakKind(rate);
  // For two classes this replaces the outcome of the call above. A rate of 0.7 starts at 0.9, and
  // one kind below that brings the bar to 0.5.
  if (n == 2) lowerOnWeakKind(rate + kThresholdStep);

  std::vector<int> excess(kinds);
  double excessSum = 0.0;
  for (int i = 0; i < kinds; ++i) {
    // Truncation goes towards 0, so a kind less than one document above the bar has no excess.
    excess[i] = static_cast<int>(std::trunc(correct[i] - share * total));
    excessSum += excess[i];
  }
  const double meanExcess = kinds > 0 ? excessSum / kinds : 0.0;
  if (meanExcess > 0.0) {
    // Excesses of 30, 10 and -10 have a mean of 10 and give weights 3, 1 and 0. The weights need
    // not add up to the number of kinds, since `Classify` normalises by their sum.
    for (int i = 0; i < kinds; ++i) weights[i] = excess[i] > 0 ? excess[i] / meanExcess : 0.0;
  } else if (kinds < 3) {
    int strongest = 0;
    for (int i = 1; i < kinds; ++i) {
      if (excess[i] > excess[strongest]) strongest = i;
    }
    weights.assign(static_cast<size_t>(kinds), 0.0);
    if (kinds > 0) weights[strongest] = 1.0;
    // The tie is judged on the raw counts, because truncated excesses can be equal where the
    // counts differ.
    if (kinds == 2 && correct[0] == correct[1]) weights.assign(2, 1.0);
  } else {
    double rawSum = 0.0;
    for (int value : correct) rawSum += value;
    const double meanRaw = rawSum / kinds;
    // Counts of 40, 50 and 60 become 0.8, 1 and 1.2. If no kind was ever right, the weights stay
    // at the 1 set at the start.
    if (meanRaw > 0.0) {
      for (int i = 0; i < kinds; ++i) weights[i] = correct[i] / meanRaw;
    }
  }

  if (output) {
    Print(Format("\n\nSum docs: %d: \n", total));
    for (int i = 0; i < kinds; ++i) Print(Format("%d\t, %d\n", correct[i], excess[i]));
  }
  return REC_OK;
}

std::string LinMaxModel::Save() const {
  std::string text = Format("%d %d\n", feaNum, classCount);
  const size_t count = classCount > 0 && feaNum > 0 ? static_cast<size_t>(feaNum / classCount) : 0;
  auto writeWeights = [&](const std::vector<double>& values) {
    // Missing weights are written as 0, so the block always has the number of lines that `Load`
    // expects from the header.
    for (size_t i = 0; i < count; ++i) text += Format(" %.10f\n", i < values.size() ? values[i] : 0.0);
  };
  if (!LinMaxOneCycle()) writeWeights(firstWeights);
  writeWeights(weights);
  return text;
}

// Reads in the order in which `Save` writes. An error can leave the model partly overwritten, so
// it is usable only after REC_OK.
RECERR LinMaxModel::Load(LineReader& lines) {
  const std::optional<std::vector<int>> header = NextInts(lines, 2);
  if (!header) return API_FILEFORMAT_ERR;
  // Training always has classes, and a feature vector holds a whole block of percentages for each of its kinds.
  const auto [features, classes] = std::pair((*header)[0], (*header)[1]);
  // A header of 12 and 4 means three kinds; 10 and 4 is refused because it leaves a broken block.
  if (classes < 1 || features < 0 || features % classes != 0 || features / classes > kMaxCombinedKinds) {
    return API_FILEFORMAT_ERR;
  }
  feaNum = features;
  classCount = classes;
  const int count = feaNum / classCount;
  auto readWeights = [&](std::vector<double>& values) {
    values.clear();
    for (int i = 0; i < count; ++i) {
      const std::optional<double> value = NextReal(lines);
      if (!value) return false;
      values.push_back(*value);
    }
    return AreUsableWeights(values);
  };
  if (!LinMaxOneCycle() && !readWeights(firstWeights)) return API_FILEFORMAT_ERR;
  if (!readWeights(weights)) return API_FILEFORMAT_ERR;
  return REC_OK;
}

}  // namespace velmora::DC
