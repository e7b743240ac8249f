#include "classifier/train/best_confidence.h"

#include <gtest/gtest.h>

namespace velmora::DC {
namespace {

ConfidenceSample Sample(bool right, int confidence, bool alien = false) { return {alien, true, right, confidence}; }

TEST(BestConfidence, TakesTheMiddleOfTheFirstRunOfLeastCost) {
  EXPECT_EQ(BestConfidence({}, 1, 1, 1), 49);  // nothing costs anything: thresholds 0 to 99
  // A wrong class at 39 is misclassified up to 39; both documents fall below a threshold above their confidence, and
  // with false negatives at half weight the costs are 1 up to 39, 0.5 from 40 to 60 and 1 above.
  EXPECT_EQ(BestConfidence({Sample(false, 39), Sample(true, 60)}, 1, 0.5, 1), 50);
  EXPECT_EQ(BestConfidence({Sample(false, 39), Sample(true, 60)}, 1, 1, 1), 30);
  // An alien document classified at 80 is a false positive up to 80; a right one at 90 a false negative above 90.
  EXPECT_EQ(BestConfidence({Sample(false, 80, true), Sample(true, 90)}, 1, 1, 1), 85);
  // A document without a class is misclassified at threshold 0 only and a false negative from 1 on: all alike.
  EXPECT_EQ(BestConfidence({{false, false, false, 0}}, 1, 1, 1), 49);
  // Weights decide between kinds of error: false negatives that cost nothing leave the threshold high.
  EXPECT_EQ(BestConfidence({Sample(false, 70), Sample(true, 30)}, 1, 0, 1), 85);
}

}  // namespace
}  // namespace velmora::DC
