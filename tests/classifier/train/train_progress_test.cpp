/*
 * Checks how training progress is added up from steps and items and how it reaches the host's
 * callback. Tests open steps with StartStep or StartWeightedStep, move them with EndStep or
 * recognition events, and then read either the percents that Heard collected or the fraction from
 * GetProgress. The callback's answer travels back as the result of EndStep.
 */
#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <thread>
#include <vector>

#include "classifier/train/train_progress.h"

namespace velmora {
namespace {

using DC::DCTrainProgress;

// What the host's callback heard.
struct Heard {
  std::vector<int> percents;
  std::vector<std::thread::id> threads;
  // A test changes this to play a host that wants to stop.
  RECERR answer = REC_OK;

  static RECERR Callback(PROGRESSMONITOR* monitor, void* context) {
    auto* heard = static_cast<Heard*>(context);
    heard->percents.push_back(monitor->Percent);
    heard->threads.push_back(std::this_thread::get_id());
    return heard->answer;
  }
};

class TrainProgress : public testing::Test {
 protected:
  // The fixture is built on the thread that runs the test body, which makes that thread the owner
  // for the thread test below.
  TrainProgress() {
    progress_.Reset();
    progress_.SetCallback(Heard::Callback, &heard_);
  }
  double Overall() {
    double step = 0;
    return progress_.GetProgress(step);
  }

  // Declared before progress_, so it outlives the object that holds a pointer to it.
  Heard heard_;
  DCTrainProgress progress_;
};

TEST_F(TrainProgress, WeightedItemsAndNestedSteps) {
  progress_.StartWeightedStep("Project::Train", 0, 2, {5.0, 1.0});
  ASSERT_EQ(progress_.EndStep(0, 1), REC_OK);
  // With weights 5 and 1 the first item is worth 5/6, or 83 percent; equal weights would give 50.
  EXPECT_EQ(heard_.percents.back(), 83);
  ASSERT_EQ(progress_.EndStep(0, 2), REC_OK);
  EXPECT_EQ(heard_.percents.back(), 100);

  DCTrainProgress nested;
  nested.Reset();
  nested.StartStep("outer", 0, 2);
  nested.StartStep("inner", 1, 4);
  ASSERT_EQ(nested.EndStep(1, 2), REC_OK);
  double step = 0;
  // Half of the inner step fills half of the first of two outer items: 2/4 * 1/2 = 0.25.
  EXPECT_DOUBLE_EQ(nested.GetProgress(step), 0.25);

  // A step of no items counts as one; a finished step ends the sum.
  DCTrainProgress empty;
  empty.Reset();
  empty.StartStep("none", 0, 0);
  ASSERT_EQ(empty.SetItemProgress(50), REC_OK);
  EXPECT_DOUBLE_EQ(empty.GetProgress(step), 0.5);
  ASSERT_EQ(empty.EndStep(0, 5), REC_OK);
  EXPECT_DOUBLE_EQ(empty.GetProgress(step), 1.0);
}

TEST_F(TrainProgress, NeverGoesBack) {
  progress_.StartStep("run", 0, 10);
  ASSERT_EQ(progress_.EndStep(0, 6), REC_OK);
  EXPECT_DOUBLE_EQ(Overall(), 0.6);
  ASSERT_EQ(progress_.EndStep(0, 4), REC_OK);
  EXPECT_DOUBLE_EQ(Overall(), 0.6);
  // The lower count still triggers a report, but with the old percent. Reading the progress
  // through Overall adds no report.
  EXPECT_EQ(heard_.percents, (std::vector<int>{60, 60}));
}

TEST_F(TrainProgress, RecognitionFillsTheCurrentItemByThirds) {
  progress_.StartStep("document", 0, 1);
  const struct {
    int stage, percent, item;
  } cases[] = {{PID_RECOGNITION1, 60, 20}, {PID_RECOGNITION2, 60, 53}, {PID_RECOGNITION3, 99, 100}};
  for (const auto& c : cases) {
    PROGRESSMONITOR monitor{c.stage, c.percent, 0, nullptr, 0};
    ASSERT_EQ(progress_.DCProgMon(monitor), REC_OK);
    EXPECT_EQ(heard_.percents.back(), c.item);
  }
  // The filter passes on only the recognition stages.
  PROGRESSMONITOR other{PID_DECOMPOSITION, 10, 0, nullptr, 0};
  EXPECT_EQ(DC::DCProgMonFilter(&other, nullptr), REC_OK);
  EXPECT_EQ(heard_.percents.size(), 3u);
}

TEST_F(TrainProgress, OnlyTheOwnerReportsAndAStopIsPassedOn) {
  progress_.StartStep("run", 0, 4);
  // The other thread's EndStep succeeds but is not heard. The join comes first, so the list is not
  // read while that thread could still touch it.
  std::thread([&] { EXPECT_EQ(progress_.EndStep(0, 2), REC_OK); }).join();
  EXPECT_TRUE(heard_.percents.empty());
  ASSERT_EQ(progress_.EndStep(0, 1), REC_OK);
  ASSERT_EQ(heard_.threads.size(), 1u);
  EXPECT_EQ(heard_.threads[0], std::this_thread::get_id());

  heard_.answer = API_PARAMETER_ERR;
  EXPECT_EQ(progress_.EndStep(0, 2), API_PARAMETER_ERR);
}

}  // namespace
}  // namespace velmora
