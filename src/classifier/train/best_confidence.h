// The confidence threshold that a trained project's last classification of its training documents suggests.
#pragma once

#include <vector>

namespace velmora::DC {

// One training document's last classification.
struct ConfidenceSample {
  bool alien = false;       // the document belongs to none of the user's classes
  bool classified = false;  // it got a class (the alien class counts as none)
  bool right = false;       // that class is its own
  int confidence = 0;       // percentage
};

// The middle of the first run of thresholds from 0 to 99 whose weighted count of misclassified documents (at or above
// the threshold, or without a class at 0), false negatives (below it) and false positives (alien documents at or
// above it) is least.
int BestConfidence(const std::vector<ConfidenceSample>& samples, double misclassified, double falseNegative,
                   double falsePositive);

}  // namespace velmora::DC
