// When long work inside a library that the caller cannot see into, such as Poppler drawing a page, is to stop: the
// soft time-out Kernel.Timeout after it began, and the hard time-out Kernel.Timeout.Hard after that.
#pragma once

#include <cstdint>
#include <limits>

namespace velmora {

class WorkDeadline {
 public:
  // The deadlines of work that begins now, by the current collection's settings; none when Kernel.Timeout is -1.
  static WorkDeadline FromSettings();

  bool SoftPassed() const;
  bool HardPassed() const;

  // For Poppler's abort check, with the deadline as its data.
  static bool SoftPassedCheck(void* deadline) { return static_cast<const WorkDeadline*>(deadline)->SoftPassed(); }

 private:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  int64_t soft_ = kNever, hard_ = kNever;
};

}  // namespace velmora
