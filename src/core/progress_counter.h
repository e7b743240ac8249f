#pragma once

#include "core/tools/debug_window.h"
#include "support/format.h"

namespace velmora {

// A counter for long runs of the tools, shown in a debug text window unless the global log is in a quiet mode.
class PROGRESS {
 public:
  // A line is written at each multiple of `total`.
  PROGRESS(const char* name, unsigned total);
  ~PROGRESS();
  PROGRESS(const PROGRESS&) = delete;
  PROGRESS& operator=(const PROGRESS&) = delete;

  int operator=(int count);
  int Count() const { return count_; }

  template <class... Args>
  void printf(std::string_view format, const Args&... args) {
    if (!window_) return;
    window_->textf(0, 0, format, args...);
    window_->update();
  }

 private:
  int count_ = 0;
  unsigned total_;
  MANWIN* window_ = nullptr;
  int64_t start_ms_ = 0;
};

}  // namespace velmora
