#pragma once

#include "core/tunables/by_name.h"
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

// Returns every tunable to its default at the end of a scope, for a test that sets them through a file or by name.
class DefaultTunablesScope {
 public:
  DefaultTunablesScope() = default;
  ~DefaultTunablesScope() { default_settings(); }
  DefaultTunablesScope(const DefaultTunablesScope&) = delete;
  DefaultTunablesScope& operator=(const DefaultTunablesScope&) = delete;
};

}  // namespace velmora::test
