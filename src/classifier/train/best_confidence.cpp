#include "classifier/train/best_confidence.h"

#include "classifier/project/project.h"

#include <algorithm>
#include <array>

namespace velmora::DC {
namespace {

constexpr int kMaxConfidence = 100;
constexpr int kThresholds = 100;  // 0 to 99
// One counter per threshold index and one more, so that a confidence of 100 has a place above the last threshold.
using Counters = std::array<double, kMaxConfidence + 2>;

void RunningSums(Counters& counters) {
  for (int i = 1; i <= kMaxConfidence; ++i) counters[i] += counters[i - 1];
}

}  // namespace

int BestConfidence(const std::vector<ConfidenceSample>& samples, double misclassified, double falseNegative,
                   double falsePositive) {
  Counters negatives{}, wrong{}, positives{};
  double wrongTotal = 0.0, positiveTotal = 0.0;
  for (const ConfidenceSample& sample : samples) {
    const int confidence = std::clamp(sample.confidence, 0, kMaxConfidence);
    if (sample.alien) {
      if (!sample.classified) continue;
      positives[confidence + 1] -= 1;
      positiveTotal += 1;
      continue;
    }
    const int reached = sample.classified ? confidence : 0;
    if (!sample.classified || !sample.right) {
      wrong[reached + 1] -= 1;
      wrongTotal += 1;
    }
    negatives[reached + 1] += 1;
  }
  wrong[0] = wrongTotal;
  positives[0] = positiveTotal;
  negatives[0] = 0;
  RunningSums(negatives);
  RunningSums(wrong);
  RunningSums(positives);

  int low = 0, high = 0;
  double best = 0.0;
  for (int t = 0; t < kThresholds; ++t) {
    const double cost = misclassified * wrong[t] + falseNegative * negatives[t] + falsePositive * positives[t];
    if (t == 0 || cost < best) {
      best = cost;
      low = high = t;
    } else if (cost == best && t == high + 1) {
      high = t;
    }
  }
  return (low + high) / 2;
}

int DCProject::BestConf(double misclassified, double falseNegative, double falsePositive) const {
  std::vector<ConfidenceSample> samples;
  const DCClass* alien = GetAlienClass();
  auto add = [&](const DCClass* owner, bool isAlien) {
    for (const DCDocument* document : owner->Documents()) {
      const DCClass* result = document->GetLastResultClass();
      ConfidenceSample& sample = samples.emplace_back();
      sample.alien = isAlien;
      sample.classified = result != nullptr && result != alien;
      sample.right = sample.classified && result == owner;
      sample.confidence = document->GetLastConfidence();
    }
  };
  for (const DCClass* owner : VisibleClasses()) add(owner, false);
  if (alien) add(alien, true);
  return BestConfidence(samples, misclassified, falseNegative, falsePositive);
}

}  // namespace velmora::DC
