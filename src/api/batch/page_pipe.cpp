#include "api/batch/page_pipe.h"

#include <algorithm>

#include "support/log.h"

namespace velmora {

using State = PAGESLOT::State;

template <class Change>
void CPagePipe::Announce(Change change) {
  const std::lock_guard lock(mutex_);
  change();
  changed_.notify_all();
}

// How full the pipe is as a page enters, is taken up, is recognised or leaves: a batch whose memory is measured tells
// by it how many pages were in work at its most resident moment.
void CPagePipe::TraceDepth(const char* event) const {
  if (!LogEnabled(LogLevel::kDetail)) return;
  const auto in_state = [&](State state) { return std::ranges::count(slots_, state, &PAGESLOT::state); };
  Log(LogModule::kBatch, LogLevel::kDetail, "pipe %s: %d pages, %d waiting, %d in recognition, %d recognised", event,
      slots_.size(), in_state(State::kLoaded), in_state(State::kBusy), in_state(State::kRecognized));
}

std::optional<int> CPagePipe::TakeFile() {
  const std::lock_guard lock(mutex_);
  if (stopped_ || next_file_ == file_count_) return {};
  return next_file_++;
}

// A page always enters where no page holds pixels, however large it is.
bool CPagePipe::HasRoomFor(size_t pixels) const {
  if (slots_.size() >= capacity_) return false;
  size_t in_work = 0;
  for (const PAGESLOT& slot : slots_) in_work += slot.pixels;
  if (in_work == 0 || pixels == 0) return true;
  // The mean counts the page that asks, so that a batch's first large page finds room beside its small ones.
  const double mean = static_cast<double>(pixels_entered_ + pixels) / static_cast<double>(pages_entered_ + 1);
  return static_cast<double>(in_work + pixels) <= static_cast<double>(capacity_) * mean;
}

bool CPagePipe::AwaitRoom(size_t pixels) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || HasRoomFor(pixels); });
  return !stopped_;
}

bool CPagePipe::Push(PAGESLOT slot) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || (entering_file_ == slot.file_index && HasRoomFor(slot.pixels)); });
  if (stopped_) return false;
  pixels_entered_ += slot.pixels;
  ++pages_entered_;
  slots_.push_back(std::move(slot));
  TraceDepth("entered");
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
      TraceDepth("taken");
      return &*waiting;
    }
    if (loaders_ == 0) break;
  }
  return nullptr;
}

void CPagePipe::SetRecognized(PAGESLOT& slot, bool pixels_released) {
  Announce([&] {
    slot.state = State::kRecognized;
    if (pixels_released) slot.pixels = 0;
    TraceDepth("recognised");
  });
}

std::optional<PAGESLOT> CPagePipe::Pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return slots_.empty() ? loaders_ == 0 : slots_.front().state == State::kRecognized; });
  if (slots_.empty()) return {};
  PAGESLOT slot = std::move(slots_.front());
  slots_.pop_front();
  TraceDepth("left");
  changed_.notify_all();
  return slot;
}

void CPagePipe::Stop() {
  Announce([&] { stopped_ = true; });
}

}  // namespace velmora
