// The peak memory of the test process, to show that a hostile input did not take what it claimed.
#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace velmora::test {

// The most memory the process has held so far, in bytes.
inline uint64_t PeakMemory() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return uint64_t(usage.ru_maxrss) * 1024;
}

}  // namespace velmora::test
