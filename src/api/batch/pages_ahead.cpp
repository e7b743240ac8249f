/*
 * Loads a file's pages on helper threads before they are asked for. Helpers claim indexes in
 * rising order and put the results into a shared map, from which Take removes them; one mutex
 * guards this state, and one condition variable signals its changes.
 */
#include "api/batch/pages_ahead.h"

#include <velmora/velmora.h>

#include <fstream>
#include <string_view>

namespace velmora {
namespace {

constexpr std::string_view kPdfMarker = "%PDF-";
// A PDF's marker lies within its first kilobyte.
constexpr size_t kMarkerReach = 1024;

}  // namespace

// A shorter file leaves the buffer partly filled, so it is cut to the bytes read.
bool LoadsAhead(const std::string& path, int count) {
  if (count < 2) return false;
  std::ifstream file(path, std::ios::binary);
  std::string head(kMarkerReach, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));
  return head.find(kPdfMarker) != std::string::npos;
}

PagesAhead::PagesAhead(const std::string& path, int count, int helpers, int window, int first)
    : path_(path), count_(count), window_(std::max(window, 1)), next_to_load_(first), taken_(first), working_(helpers) {
  for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this] { Help(); });
}

// The flag is set under the mutex, so that no helper misses it between its test and its wait.
PagesAhead::~PagesAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  for (Thread& helper : helpers_) helper.Join();
}

void PagesAhead::Help() {
  HIMGFILE handle = nullptr;
  // Each helper opens its own handle, so loads can run outside the lock without sharing one.
  const bool opened = !REC_FAILED(kRecOpenImgFileU8(path_.c_str(), &handle, 0, FF_ASFILE));
  const OwnedImageFile file(opened ? handle : nullptr);
  std::unique_lock lock(mutex_);
  while (file) {
    // With a window of 2 and `taken_` at 0, pages 0 and 1 load; page 2 waits until Take(1).
    changed_.wait(lock, [&] { return stopped_ || next_to_load_ >= count_ || next_to_load_ < taken_ + window_; });
    if (stopped_ || next_to_load_ >= count_) break;
    const int index = next_to_load_++;
    lock.unlock();
    Loaded loaded;
    loaded.code = LoadInputPage(path_, file.get(), index, loaded.page);
    lock.lock();
    loaded_.emplace(index, std::move(loaded));
    changed_.notify_all();
  }
  --working_;
  changed_.notify_all();
}

std::optional<PagesAhead::Loaded> PagesAhead::Take(int index) {
  std::unique_lock lock(mutex_);
  taken_ = index;
  changed_.notify_all();
  // The second condition ends the wait when no helper is left to claim the page, for instance
  // because none could open the file.
  changed_.wait(lock, [&] { return loaded_.contains(index) || (working_ == 0 && index >= next_to_load_); });
  const auto found = loaded_.find(index);
  if (found == loaded_.end()) return std::nullopt;
  Loaded loaded = std::move(found->second);
  loaded_.erase(found);
  return loaded;
}

}  // namespace velmora
