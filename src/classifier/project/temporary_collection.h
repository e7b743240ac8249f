// A copy of a settings collection, current for the thread while the scope lasts and removed at its end, so that
// the classifier's training, document creation and recognition change no setting of the caller's.
#pragma once

#include "support/thread_state.h"

namespace velmora::DC {

class TemporaryCollection {
 public:
  // A copy of `sid`, with its progress callback; -1 for the thread's current collection.
  explicit TemporaryCollection(int sid = -1);
  ~TemporaryCollection();
  TemporaryCollection(const TemporaryCollection&) = delete;
  TemporaryCollection& operator=(const TemporaryCollection&) = delete;

  // The copy, or the original when no copy could be made.
  int Sid() const { return copy_ < 0 ? original_ : copy_; }

 private:
  int original_;
  int copy_;
  int previous_;
};

}  // namespace velmora::DC
