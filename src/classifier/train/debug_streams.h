// The two debug streams of a project's classification: lines that several threads may write at once, each line whole.
#pragma once

#include <array>
#include <mutex>
#include <string_view>

#include "support/file.h"

namespace velmora::DC {

class DebugStreams {
 public:
  static constexpr int kSlots = 2;

  // Other slots are ignored, and read as none.
  void Set(int slot, File* file) {
    const std::lock_guard lock(mutex_);
    if (slot >= 0 && slot < kSlots) files_[slot] = file;
  }
  File* Get(int slot) const {
    const std::lock_guard lock(mutex_);
    return slot >= 0 && slot < kSlots ? files_[slot] : nullptr;
  }
  // Writes the pieces of each open slot as one piece; nothing for a slot that is not open.
  void Write(std::string_view first, std::string_view second) const {
    const std::lock_guard lock(mutex_);
    if (files_[0] && !first.empty()) (void)files_[0]->Write(first);
    if (files_[1] && !second.empty()) (void)files_[1]->Write(second);
  }
  bool IsOpen(int slot) const { return Get(slot) != nullptr; }

 private:
  mutable std::mutex mutex_;
  std::array<File*, kSlots> files_{};
};

}  // namespace velmora::DC
