#pragma once

#include "core/tunables/tunable.h"

namespace velmora::test {

// Gives a tunable another value for a scope.
class TunableScope {
 public:
  TunableScope(INT_THRESHOLD& tunable, int value) : tunable_(tunable), saved_(tunable) { tunable_ = value; }
  ~TunableScope() { tunable_ = saved_; }
  TunableScope(const TunableScope&) = delete;
  TunableScope& operator=(const TunableScope&) = delete;

 private:
  INT_THRESHOLD& tunable_;
  int saved_;
};

}  // namespace velmora::test
