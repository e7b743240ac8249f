#include "api/batch/page_pipe.h"

#include <algorithm>

namespace velmora {

using State = PAGESLOT::State;

template <class Change>
void CPagePipe::Announce(Change change) {
  const std::lock_guard lock(mutex_);
  change();
  changed_.notify_all();
}

std::optional<int> CPagePipe::TakeFile() {
  const std::lock_guard lock(mutex_);
  if (stopped_ || next_file_ == file_count_) return {};
  return next_file_++;
}

bool CPagePipe::AwaitRoom() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || slots_.size() < capacity_; });
  return !stopped_;
}

bool CPagePipe::Push(PAGESLOT slot) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || (entering_file_ == slot.file_index && slots_.size() < capacity_); });
  if (stopped_) return false;
  slots_.push_back(std::move(slot));
  changed_.notify_all();
  return true;
}

void CPagePipe::EndFile(int index) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || entering_file_ == index; });
  ++entering_file_;
  changed_.notify_all();
}

void CPagePipe::EndLoader() {
  Announce([&] { --loaders_; });
}

PAGESLOT* CPagePipe::Get() {
  std::unique_lock lock(mutex_);
  for (; !stopped_; changed_.wait(lock)) {
    const auto waiting = std::ranges::find(slots_, State::kLoaded, &PAGESLOT::state);
    if (waiting != slots_.end()) {
      waiting->state = State::kBusy;
      return &*waiting;
    }
    if (loaders_ == 0) break;
  }
  return nullptr;
}

void CPagePipe::SetRecognized(PAGESLOT& slot) {
  Announce([&] { slot.state = State::kRecognized; });
}

std::optional<PAGESLOT> CPagePipe::Pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return slots_.empty() ? loaders_ == 0 : slots_.front().state == State::kRecognized; });
  if (slots_.empty()) return {};
  PAGESLOT slot = std::move(slots_.front());
  slots_.pop_front();
  changed_.notify_all();
  return slot;
}

void CPagePipe::Stop() {
  Announce([&] { stopped_ = true; });
}

}  // namespace velmora
