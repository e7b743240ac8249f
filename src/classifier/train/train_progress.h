// The progress of a training run as one percentage: every piece of the work opens a step of some items (weighted or
// not), tells how many are done and how far the current one has come, and closes the step; the overall progress
// follows from the stack of open steps and never goes back. Only the thread that started the run reports to the
// host's callback, so the callback always runs on the thread that called training.
#pragma once

#include <velmora/progress.h>
#include <velmora/types.h>

#include <string>
#include <thread>
#include <vector>

namespace velmora::DC {

class DCTrainProgress {
 public:
  // A new run, owned by the calling thread.
  void Reset();
  void SetCallback(PROGMON_CB* callback, void* context) {
    callback_ = callback;
    context_ = context;
  }

  // Opens a step of `count` items of equal weight (a count below 1 is one item); `level` is not read.
  void StartStep(const std::string& name, int level, int count);
  // Opens a step whose items weigh as given.
  void StartWeightedStep(const std::string& name, int level, int count, const std::vector<double>& weights);
  // Closes the steps deeper than `level`, sets the items done of the step at `level` and reports.
  RECERR EndStep(int level, int items);
  // Sets how far the current item of the innermost step has come, in percent, and reports.
  RECERR SetItemProgress(int percent);
  // The step progress is counted from the current depth on.
  void MarkLevel() { baseLevel_ = depth_; }
  void SetCurrentDocument(const std::string& path, int page) {
    documentPath_ = path;
    documentPage_ = page;
  }

  // The overall progress, and the progress from the marked level on, both from 0 to 1.
  double GetProgress(double& step);

  // A recognition report during training: its three stages fill the current item one third each.
  RECERR DCProgMon(const PROGRESSMONITOR& monitor);

  bool IsOwner() const { return std::this_thread::get_id() == owner_; }
  int Depth() const { return depth_; }

 private:
  struct TrainStep {
    unsigned itemsDone = 0;
    std::string name;
    double itemPercent = 0.0;
    std::vector<double> boundaries;  // count + 1 values rising from 0 to 1

    unsigned ItemCount() const { return static_cast<unsigned>(boundaries.size() - 1); }
  };

  void PushStep(const std::string& name, std::vector<double> boundaries);
  // The progress over the steps from `first` to the innermost.
  double ProgressFrom(int first) const;
  RECERR Report();

  std::thread::id owner_;
  std::string documentPath_;
  int documentPage_ = 0;
  PROGMON_CB* callback_ = nullptr;
  void* context_ = nullptr;
  int depth_ = -1;
  int baseLevel_ = -1;
  double lastOverall_ = 0.0;
  double lastStep_ = 0.0;
  bool newStep_ = false;
  std::vector<TrainStep> steps_;
};

// The callback that training installs for the recognition that it runs, with the project as context: it passes the
// recognition stages to the project's progress and answers 0 to every other report.
RECERR DCProgMonFilter(PROGRESSMONITOR* monitor, void* project);

}  // namespace velmora::DC
