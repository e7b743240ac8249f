#pragma once

#include <velmora/library.h>

#include <stdexcept>

namespace velmora::test {

// Keeps the library started for a scope, as a local or as a fixture's first member. The last stop resets the settings.
class StartedLibrary {
 public:
  explicit StartedLibrary(int level = INIT_ALL) {
    if (kRecInitPart(level) != REC_OK) throw std::runtime_error("the library did not start");
  }
  ~StartedLibrary() { kRecQuit(); }
  StartedLibrary(const StartedLibrary&) = delete;
  StartedLibrary& operator=(const StartedLibrary&) = delete;
};

}  // namespace velmora::test
