// The confidence threshold of a trained project with the least weighted error over its training documents.
#include <algorithm>
#include <array>

#include "classifier/project/project.h"

namespace velmora::DC {
namespace {

// Thresholds 0 to 100 and, at index t + 1, the documents whose confidence is t.
constexpr size_t kCounters = 102;
constexpr int kLastThreshold = 99;

struct ErrorCounts {
  std::array<double, kCounters> falseNegatives{};
  std::array<double, kCounters> misclassified{};
  std::array<double, kCounters> falsePositives{};
  double misclassifiedTotal = 0;
  double falsePositiveTotal = 0;

  void Count(const DCDocument& document, const DCClass* own, const DCClass* alien) {
    const DCClass* result = document.GetLastResultClass() == alien ? nullptr : document.GetLastResultClass();
    const int confidence = std::clamp(document.GetLastConfidence(), 0, 100);
    if (own == alien) {
      if (result == nullptr) return;
      falsePositives[confidence + 1] -= 1;
      falsePositiveTotal += 1;
      return;
    }
    const int reached = result == nullptr ? 0 : confidence;
    if (result != own) {
      misclassified[reached + 1] -= 1;
      misclassifiedTotal += 1;
    }
    falseNegatives[reached + 1] += 1;
  }

  // For threshold t: user documents below t, wrongly classified ones at or above it, alien ones at or above it.
  void Accumulate() {
    misclassified[0] = misclassifiedTotal;
    falsePositives[0] = falsePositiveTotal;
    falseNegatives[0] = 0;
    for (size_t t = 1; t <= 100; ++t) {
      falseNegatives[t] += falseNegatives[t - 1];
      misclassified[t] += misclassified[t - 1];
      falsePositives[t] += falsePositives[t - 1];
    }
  }
};

}  // namespace

int DCProject::BestConf(double misclassifiedWeight, double falseNegativeWeight, double falsePositiveWeight) const {
  ErrorCounts counts;
  const DCClass* alien = GetAlienClass();
  for (const DCClass* visible : visible_) {
    for (const DCDocument* document : visible->Documents()) counts.Count(*document, visible, alien);
  }
  if (alien_ != nullptr) {
    for (const DCDocument* document : alien_->Documents()) counts.Count(*document, alien_, alien);
  }
  counts.Accumulate();
  // The middle of the first run of thresholds with the least cost.
  int low = 0;
  int high = 0;
  double best = 0;
  for (int t = 0; t <= kLastThreshold; ++t) {
    const double cost = misclassifiedWeight * counts.misclassified[t] + falseNegativeWeight * counts.falseNegatives[t] +
                        falsePositiveWeight * counts.falsePositives[t];
    if (t == 0 || cost < best) {
      best = cost;
      low = high = t;
    } else if (cost == best && t == high + 1) {
      high = t;
    }
  }
  return (low + high) / 2;
}

}  // namespace velmora::DC
