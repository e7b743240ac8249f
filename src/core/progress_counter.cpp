/*
 * Shows a count in a text window, with the seconds since construction once a full second has
 * passed. Without a window the object only counts.
 */
#include "core/progress_counter.h"

#include <velmora/types.h>

#include "core/log_control.h"
#include "support/system.h"

namespace velmora {
namespace {

constexpr POINT kWindowPlace{500, 400};
constexpr SIZE kWindowSize{200, 100};

}  // namespace

PROGRESS::PROGRESS(const char* name, unsigned total) : total_(total) {
  // The window stays null here, and the later methods test for that.
  if (global_log().mode() >= LOG_RECORD) return;
  start_ms_ = RecGetTime();
  window_ = MANWIN::create_text_window(name, kWindowPlace.x, kWindowPlace.y, kWindowSize.cx, kWindowSize.cy, 0);
}

PROGRESS::~PROGRESS() {
  if (window_) window_->destroy();
}

int PROGRESS::operator=(int count) {
  count_ = count;
  // A total of 0 would divide by zero. A count of 0 is a multiple too, so it writes a line.
  if (window_ && total_ != 0 && count % total_ == 0) {
    const int64_t seconds = (RecGetTime() - start_ms_) / 1000;
    printf(seconds > 0 ? "#%d\t(%d sec)\n" : "#%d\n", count, seconds);
  }
  return count;
}

}  // namespace velmora
