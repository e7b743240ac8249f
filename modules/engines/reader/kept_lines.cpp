#include "engines/reader/kept_lines.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "image/image.h"

namespace velmora::reader {
namespace {

// Pages are read one engine after another, and a batch reads a few of them at once; a page whose lines were dropped
// before its later engines came is only read at the cost of finding its lines again.
constexpr size_t kPagesKept = 4;

struct KeptPage {
  const void* page;
  std::shared_ptr<const KeptLines> lines;
};

class Store {
 public:
  std::shared_ptr<const KeptLines> Find(const void* page) {
    const std::scoped_lock lock(mutex_);
    const auto kept = std::ranges::find(pages_, page, &KeptPage::page);
    return kept == pages_.end() ? nullptr : kept->lines;
  }

  void Keep(const void* page, std::shared_ptr<const KeptLines> lines) {
    const std::scoped_lock lock(mutex_);
    std::erase_if(pages_, [&](const KeptPage& kept) { return kept.page == page; });
    if (pages_.size() == kPagesKept) pages_.pop_front();
    pages_.push_back({page, std::move(lines)});
  }

  void Forget(const void* page) {
    const std::scoped_lock lock(mutex_);
    std::erase_if(pages_, [&](const KeptPage& kept) { return kept.page == page; });
  }

 private:
  std::mutex mutex_;
  std::deque<KeptPage> pages_;
};

// Never destroyed: a reader may still finish a page while the process ends.
Store& Kept() {
  static auto* store = new Store;
  return *store;
}

}  // namespace

KeptLines::KeptLines(const CImage& image) : width_(image.Width()), height_(image.Height()) {
  const size_t row_bytes = image.RowBytes();
  pixels_.resize(row_bytes * static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y)
    std::memcpy(pixels_.data() + row_bytes * static_cast<size_t>(y), image.Row(y), row_bytes);
}

bool KeptLines::Matches(const CImage& image) const {
  if (image.Width() != width_ || image.Height() != height_) return false;
  const size_t row_bytes = image.RowBytes();
  if (row_bytes * static_cast<size_t>(height_) != pixels_.size()) return false;
  for (int y = 0; y < height_; ++y) {
    if (std::memcmp(pixels_.data() + row_bytes * static_cast<size_t>(y), image.Row(y), row_bytes) != 0) return false;
  }
  return true;
}

void KeptLines::Add(std::span<const RECT> area, const std::vector<TextLine>& lines) {
  areas_.push_back({{area.begin(), area.end()}, lines});
}

std::optional<std::vector<TextLine>> KeptLines::Find(std::span<const RECT> area) const {
  for (const Area& kept : areas_) {
    if (std::ranges::equal(kept.rects, area)) return kept.lines;
  }
  return std::nullopt;
}

std::shared_ptr<const KeptLines> KeptLinesOf(const void* page, const CImage& image) {
  std::shared_ptr<const KeptLines> lines = Kept().Find(page);
  return lines && lines->Matches(image) ? lines : nullptr;
}

void KeepLines(const void* page, std::shared_ptr<const KeptLines> lines) { Kept().Keep(page, std::move(lines)); }

void ForgetLines(const void* page) { Kept().Forget(page); }

}  // namespace velmora::reader
