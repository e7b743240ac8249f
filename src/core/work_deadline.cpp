/*
 * Turns the soft and hard time-out settings into points in time when work begins, so that later
 * checks merely compare them with the clock.
 */
#include "core/work_deadline.h"

#include <algorithm>

#include "core/settings/keys/process.h"
#include "support/system.h"

namespace velmora {
namespace {

constexpr int kNoTimeout = -1;

}  // namespace

WorkDeadline WorkDeadline::FromSettings() {
  WorkDeadline deadline;
  const int64_t soft = sts_Timeout;
  if (soft == kNoTimeout) return deadline;
  // A negative length other than -1 counts as 0, so that deadline has passed at once.
  deadline.soft_ = RecGetTime() + std::max<int64_t>(soft, 0);
  deadline.hard_ = deadline.soft_ + std::max<int64_t>(sts_TimeoutHard, 0);
  return deadline;
}

bool WorkDeadline::SoftPassed() const { return soft_ != kNever && RecGetTime() >= soft_; }

bool WorkDeadline::HardPassed() const { return hard_ != kNever && RecGetTime() >= hard_; }

}  // namespace velmora
