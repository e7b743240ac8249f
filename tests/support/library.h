#pragma once

#include <velmora/library.h>

#include <fstream>
#include <stdexcept>
#include <string>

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

// The threads of this process as the system counts them, to show which the library leaves running.
inline int ThreadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(line.find(':') + 1));
  }
  throw std::runtime_error("no thread count in /proc/self/status");
}

}  // namespace velmora::test
