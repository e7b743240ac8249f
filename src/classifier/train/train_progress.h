// The progress of a training: a stack of named steps with their item counts, reported to the host's progress
// callback as one percentage. Reports from threads other than the one that started the training are ignored.
#pragma once

#include <velmora/types.h>

#include <string>

namespace velmora::DC {

class DCTrainProgress {
 public:
  // Opens a step of `items` items at `level`.
  void StartStep(const std::string& name, int level, int items);
  // Closes the steps below `level`, sets the current item of the step at `level` and reports; a negative result is
  // the host's request to stop.
  RECERR EndStep(int level, int item);
  // The current depth becomes the base level.
  void MarkLevel();
  // The document being worked on: its source file and page.
  void SetCurrentDocument(const std::string& path, int page);
};

}  // namespace velmora::DC
