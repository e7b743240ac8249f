#pragma once

namespace velmora {

// For its scope, PreprocCallback counts the steps of a run in the current collection.
class [[nodiscard]] PreprocProgress {
 public:
  explicit PreprocProgress(int step_count);
  ~PreprocProgress();
  PreprocProgress(const PreprocProgress&) = delete;
  PreprocProgress& operator=(const PreprocProgress&) = delete;

  void Skip(int steps);
  // Reports 100 percent.
  void Finish();
};

}  // namespace velmora
