/*
 * Turns nested training work into one overall percentage and passes it to the host's callback.
 * Opening a step pushes it on a stack, and closing steps or moving the current item recomputes the
 * total from the stack and reports it. Each deeper step fills only the span of its parent's
 * current item. Reset must run first on the training thread, because calls from other threads that
 * would change the stack or report are ignored with REC_OK. Recognition reports enter through the
 * filter at the end and move the current item of the innermost step.
 */
#include "classifier/train/train_progress.h"

#include <algorithm>
#include <numeric>

#include "classifier/project/project.h"
#include "support/log.h"

namespace velmora::DC {
namespace {

constexpr double kPercent = 100.0;
// Where the recognition's second and third stages start within the current item, in percent.
constexpr int kSecondStageStart = 33;
// With the integer third used below, a stage at 100 adds 33, so the stages cover 0-33, 33-66 and
// 67-100, and the last one ends exactly at 100.
constexpr int kThirdStageStart = 67;
constexpr int kProgressStage = 0;

int RoundedPercent(double fraction) { return static_cast<int>(fraction * kPercent + 0.5); }

}  // namespace

// A depth of -1 means that no step is open. The callback and the current document survive a reset.
void DCTrainProgress::Reset() {
  depth_ = -1;
  baseLevel_ = -1;
  lastOverall_ = 0.0;
  lastStep_ = 0.0;
  steps_.clear();
  owner_ = std::this_thread::get_id();
}

void DCTrainProgress::PushStep(const std::string& name, std::vector<double> boundaries) {
  if (!IsOwner()) return;
  newStep_ = true;
  ++depth_;
  steps_.resize(static_cast<size_t>(depth_) + 1);
  TrainStep& step = steps_.back();
  step = TrainStep{0, name, 0.0, std::move(boundaries)};
  Trace(LogModule::kClassifier, "Train: %s start\n", name.c_str());
}

void DCTrainProgress::StartStep(const std::string& name, int /*level*/, int count) {
  const int items = std::max(count, 1);
  std::vector<double> boundaries(static_cast<size_t>(items) + 1);
  for (int i = 0; i <= items; ++i) boundaries[i] = static_cast<double>(i) / items;
  PushStep(name, std::move(boundaries));
}

void DCTrainProgress::StartWeightedStep(const std::string& name, int level, int count,
                                        const std::vector<double>& weights) {
  const size_t items = static_cast<size_t>(std::max(count, 1));
  double total = 0.0;
  for (size_t i = 0; i < items && i < weights.size(); ++i) total += weights[i];
  // Too few weights, or a total that is zero, negative or not a number, fall back to equal items,
  // which avoids dividing by such a total.
  if (weights.size() < items || !(total > 0.0)) return StartStep(name, level, count);
  std::vector<double> boundaries(items + 1, 0.0);
  double sum = 0.0;
  for (size_t i = 0; i < items; ++i) {
    sum += weights[i];
    boundaries[i + 1] = sum / total;
  }
  PushStep(name, std::move(boundaries));
}

RECERR DCTrainProgress::EndStep(int level, int items) {
  if (!IsOwner()) return REC_OK;
  while (depth_ > level && depth_ >= 0) {
    Trace(LogModule::kClassifier, "Train: %s end\n", steps_[depth_].name.c_str());
    --depth_;
  }
  steps_.resize(static_cast<size_t>(depth_ + 1));
  // A marked level that has just been closed is forgotten, so a later step at the same depth is
  // not taken for it.
  if (baseLevel_ > depth_) baseLevel_ = -1;
  if (depth_ >= 0) {
    TrainStep& step = steps_.back();
    step.itemsDone = std::min(static_cast<unsigned>(std::max(items, 0)), step.ItemCount());
    // The percentage belonged to the item just finished; left in place, it would count towards the
    // next one.
    step.itemPercent = 0.0;
  }
  return Report();
}

RECERR DCTrainProgress::SetItemProgress(int percent) {
  if (!IsOwner()) return REC_OK;
  if (depth_ >= 0) steps_.back().itemPercent = std::clamp(static_cast<double>(percent), 0.0, kPercent);
  return Report();
}

// Example: an outer step with 1 of 4 equal items done and an inner one with 1 of 2 done and its
// current item at 50 percent give 0.25 + 0.25 * 0.5 + 0.125 * 0.5 = 0.4375.
double DCTrainProgress::ProgressFrom(int first) const {
  double progress = 0.0;
  double scale = 1.0;
  for (int d = std::max(first, 0); d <= depth_; ++d) {
    const TrainStep& step = steps_[d];
    const unsigned i = step.itemsDone;
    progress += scale * step.boundaries[i];
    // A complete step ends the sum: the deeper steps belong to no item of it.
    if (i == step.ItemCount()) return progress;
    scale *= step.boundaries[i + 1] - step.boundaries[i];
  }
  if (depth_ >= 0) progress += scale * steps_[depth_].itemPercent / kPercent;
  return progress;
}

double DCTrainProgress::GetProgress(double& step) {
  const double overall = depth_ >= 0 ? ProgressFrom(0) : 0.0;
  double step_progress = baseLevel_ >= 1 && baseLevel_ <= depth_ ? ProgressFrom(baseLevel_) : 0.0;
  // Opening or closing steps can lower the computed value; the last pair is then repeated, so both
  // figures stay from the same moment.
  if (lastOverall_ > overall) {
    step = lastStep_;
    return lastOverall_;
  }
  if (lastOverall_ == 1.0 && overall == 1.0) step_progress = std::max(step_progress, lastStep_);
  lastOverall_ = overall;
  lastStep_ = step_progress;
  step = step_progress;
  return overall;
}

RECERR DCTrainProgress::Report() {
  double step = 0.0;
  const double overall = GetProgress(step);
  if (!callback_) return REC_OK;
  newStep_ = false;
  PROGRESSMONITOR monitor{kProgressStage, RoundedPercent(overall), RoundedPercent(step), documentPath_.c_str(),
                          documentPage_};
  return callback_(&monitor, context_);
}

RECERR DCTrainProgress::DCProgMon(const PROGRESSMONITOR& monitor) {
  if (!callback_ || !IsOwner()) return REC_OK;
  constexpr int kStages = 3;
  const int share = monitor.Percent / kStages;
  int percent = kThirdStageStart + share;
  if (monitor.ProcessId == PID_RECOGNITION1) percent = share;
  if (monitor.ProcessId == PID_RECOGNITION2) percent = kSecondStageStart + share;
  return SetItemProgress(percent);
}

RECERR DCProgMonFilter(PROGRESSMONITOR* monitor, void* project) {
  if (!monitor || !project) return REC_OK;
  const int stage = monitor->ProcessId;
  if (stage != PID_RECOGNITION1 && stage != PID_RECOGNITION2 && stage != PID_RECOGNITION3) return REC_OK;
  DCTrainProgress* progress = static_cast<DCProject*>(project)->GetTrainProgress();
  return progress ? progress->DCProgMon(*monitor) : REC_OK;
}

}  // namespace velmora::DC
