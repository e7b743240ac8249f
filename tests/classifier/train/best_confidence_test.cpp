#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "classifier/project/project.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::DC {
namespace {

// One training document's last classification, as the judge sees it.
struct Outcome {
  int owner;   // index into the classes; -1 for the alien class
  int result;  // the same for the result class; -2 for no result
  int confidence;
};

// The threshold with the least weighted error, counted document by document for every threshold: a user document is
// missed below the threshold and misclassified at or above it when its result is another class (a document without
// result counts at confidence 0); an alien document with a result is a false alarm at or above the threshold.
int NaiveBestThreshold(const std::vector<Outcome>& outcomes, double misclassified, double missed, double falseAlarm) {
  std::vector<double> costs;
  for (int threshold = 0; threshold <= 99; ++threshold) {
    double wrong = 0;
    double below = 0;
    double alarms = 0;
    for (const Outcome& outcome : outcomes) {
      const bool hasResult = outcome.result >= 0;
      const int confidence = std::clamp(outcome.confidence, 0, 100);
      if (outcome.owner < 0) {
        if (hasResult && confidence >= threshold) alarms += 1;
        continue;
      }
      const int reached = hasResult ? confidence : 0;
      if (reached < threshold) below += 1;
      if (outcome.result != outcome.owner && reached >= threshold) wrong += 1;
    }
    costs.push_back(misclassified * wrong + missed * below + falseAlarm * alarms);
  }
  const auto lowest = std::ranges::min_element(costs);
  const int low = static_cast<int>(lowest - costs.begin());
  int high = low;
  while (high + 1 < static_cast<int>(costs.size()) && costs[high + 1] == *lowest) ++high;
  return (low + high) / 2;
}

class BestConfidence : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(project_.Create(folder_.Path("confidence.dcproj")), REC_OK);
    for (const char16_t* name : {u"Forms", u"Invoices", u"Letters"}) {
      DCClass* made = nullptr;
      ASSERT_EQ(project_.CreateClass(name, &made), REC_OK);
      classes_.push_back(made);
    }
  }

  DCClass* ClassOf(int index) { return index == -1 ? project_.GetAlienClass() : index < 0 ? nullptr : classes_[index]; }

  void Add(const Outcome& outcome) {
    auto* document = new DCDocument();
    document->SetOriginalPath(folder_.Path("page" + std::to_string(added_++) + ".tif"));
    ClassOf(outcome.owner)->AddDocument(document);
    document->SetLastResult(ClassOf(outcome.result), outcome.confidence);
  }

  const test::StartedLibrary library_;
  const test::TempFolder folder_;
  DCProject project_;
  std::vector<DCClass*> classes_;
  int added_ = 0;
};

TEST_F(BestConfidence, AProjectWithoutDocumentsTakesTheMiddleOfAllThresholds) {
  EXPECT_EQ(project_.BestConf(1.0, 1.0, 1.0), 49);
}

TEST_F(BestConfidence, TheThresholdAgreesWithACountForEveryThreshold) {
  std::mt19937 random(20261229);
  std::uniform_int_distribution<int> owner(-1, 2);
  std::uniform_int_distribution<int> result(-2, 2);
  std::uniform_int_distribution<int> confidence(-10, 110);
  std::vector<Outcome> outcomes;
  for (int i = 0; i < 60; ++i) {
    const int own = owner(random);
    // Most results are right, and right ones tend to be sure of themselves.
    const int found = i % 3 == 0 ? result(random) : own;
    const int sure = found == own ? std::min(110, confidence(random) + 30) : confidence(random);
    outcomes.push_back({own, found, sure});
    Add(outcomes.back());
  }
  const double weights[][3] = {{1.0, 1.0, 1.0}, {2.0, 1.0, 0.5}, {1.0, 4.0, 1.0}, {0.0, 0.0, 0.0}, {1.0, 0.0, 3.0}};
  for (const auto& [misclassified, missed, falseAlarm] : weights) {
    SCOPED_TRACE(std::to_string(misclassified) + " " + std::to_string(missed) + " " + std::to_string(falseAlarm));
    EXPECT_EQ(project_.BestConf(misclassified, missed, falseAlarm),
              NaiveBestThreshold(outcomes, misclassified, missed, falseAlarm));
  }
}

}  // namespace
}  // namespace velmora::DC
