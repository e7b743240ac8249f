#include "engines/reader/kept_lines.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <span>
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

// A 64-bit digest of rows of pixels, which any change of their bits, or of where a row ends, changes but by a chance of
// about one in 2^64. Each word of a row is scrambled on its own and folded in by a multiplication, so that the order of
// the words counts; a row's length is folded in after it, so that the same bits cut into other rows give another value.
class PixelDigest {
 public:
  void AddRow(std::span<const uint8_t> row) {
    size_t at = 0;
    for (; at + sizeof(uint64_t) <= row.size(); at += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, row.data() + at, sizeof word);
      Fold(word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, row.data() + at, row.size() - at);
    Fold(tail);
    Fold(row.size());
  }

  uint64_t Value() const { return Scrambled(value_); }

 private:
  static constexpr uint64_t kFoldFactor = 0x9e3779b97f4a7c15;  // odd, so that folding loses nothing
  static constexpr uint64_t kScrambleFactor = 0xbf58476d1ce4e5b9;
  static constexpr uint64_t kScrambleFactor2 = 0x94d049bb133111eb;

  // A one-to-one mixing of the bits of a word, in which each bit of the input reaches every bit of the output.
  static uint64_t Scrambled(uint64_t word) {
    word = (word ^ (word >> 30)) * kScrambleFactor;
    word = (word ^ (word >> 27)) * kScrambleFactor2;
    return word ^ (word >> 31);
  }

  void Fold(uint64_t word) { value_ = (value_ ^ Scrambled(word)) * kFoldFactor; }

  uint64_t value_ = kFoldFactor;  // not 0, which the folding of zero words would keep
};

// Never destroyed: a reader may still finish a page while the process ends.
Store& Kept() {
  static auto* store = new Store;
  return *store;
}

}  // namespace

KeptLines::KeptLines(const CImage& image) : image_(FingerprintOf(image)) {}

bool KeptLines::Matches(const CImage& image) const { return FingerprintOf(image) == image_; }

KeptLines::Fingerprint KeptLines::FingerprintOf(const CImage& image) {
  const SIZE resolution = image.GetResolution();
  PixelDigest digest;
  for (int y = 0; y < image.Height(); ++y) digest.AddRow({image.Row(y), image.RowBytes()});
  return {.width = image.Width(),
          .height = image.Height(),
          .columns_per_inch = resolution.cx,
          .rows_per_inch = resolution.cy,
          .digest = digest.Value()};
}

void KeptLines::Add(std::span<const RECT> area, const std::vector<TextLine>& lines) {
  size_t blob_count = 0, run_count = 0;
  for (const TextLine& line : lines) {
    blob_count += line.blobs.size();
    for (const Blob& blob : line.blobs) {
      if (!RunsFit(blob)) return;
      run_count += blob.runs.size();
    }
  }
  if (runs_.size() + run_count > UINT32_MAX) return;
  // An area after the first grows the arrays as a vector would, which Settle gives back; the first takes what it needs.
  const auto make_room = [](auto& array, size_t more) {
    if (array.size() + more > array.capacity()) array.reserve(std::max(array.size() + more, 2 * array.capacity()));
  };
  make_room(blobs_, blob_count);
  make_room(runs_, run_count);
  Area& added = areas_.emplace_back(Area{{area.begin(), area.end()}, {}});
  added.lines.reserve(lines.size());
  for (const TextLine& line : lines) {
    KeptLine& kept = added.lines.emplace_back();
    kept.first_blob = blobs_.size();
    kept.blob_count = line.blobs.size();
    for (const Blob& blob : line.blobs) {
      blobs_.push_back({.box = blob.box,
                        .ink = blob.ink,
                        .first_run = static_cast<uint32_t>(runs_.size()),
                        .run_count = static_cast<uint32_t>(blob.runs.size()),
                        .in_a_column_of_marks = blob.in_a_column_of_marks});
      for (const InkRun& run : blob.runs) {
        runs_.push_back({.y = static_cast<uint16_t>(run.y - blob.box.top),
                         .left = static_cast<uint16_t>(run.left - blob.box.left),
                         .right = static_cast<uint16_t>(run.right - blob.box.left)});
      }
    }
    // The outline takes everything of the line but its blobs, without copying them.
    kept.outline.spine = line.spine;
    kept.outline.drop_capital = line.drop_capital;
    kept.outline.box = line.box;
    kept.outline.size = line.size;
    kept.outline.x_height = line.x_height;
    kept.outline.frames = line.frames;
    kept.outline.round = line.round;
    kept.outline.lone_dash = line.lone_dash;
    kept.outline.stops = line.stops;
    // Only the place and the ink of a speck tell a mark among them.
    for (const Blob& speck : line.specks) kept.outline.specks.push_back({.box = speck.box, .ink = speck.ink});
  }
}

bool KeptLines::RunsFit(const Blob& blob) {
  const auto fits = [](int64_t offset) { return offset >= 0 && offset <= UINT16_MAX; };
  return std::ranges::all_of(blob.runs, [&](const InkRun& run) {
    return fits(int64_t{run.y} - blob.box.top) && fits(int64_t{run.left} - blob.box.left) &&
           fits(int64_t{run.right} - blob.box.left);
  });
}

void KeptLines::Settle() {
  areas_.shrink_to_fit();
  blobs_.shrink_to_fit();
  runs_.shrink_to_fit();
}

std::optional<size_t> KeptLines::Find(std::span<const RECT> area) const {
  const auto kept =
      std::ranges::find_if(areas_, [&](const Area& kept) { return std::ranges::equal(kept.rects, area); });
  if (kept == areas_.end()) return std::nullopt;
  return static_cast<size_t>(kept - areas_.begin());
}

std::vector<TextLine> KeptLines::OutlinesOf(size_t area) const {
  std::vector<TextLine> lines;
  lines.reserve(areas_[area].lines.size());
  for (const KeptLine& line : areas_[area].lines) lines.push_back(line.outline);
  return lines;
}

std::vector<Blob> KeptLines::InkOf(size_t area, size_t line) const {
  const KeptLine& kept = areas_[area].lines[line];
  std::vector<Blob> blobs;
  blobs.reserve(kept.blob_count);
  for (size_t index = kept.first_blob; index < kept.first_blob + kept.blob_count; ++index) {
    const KeptBlob& blob = blobs_[index];
    Blob& ink =
        blobs.emplace_back(Blob{.box = blob.box, .ink = blob.ink, .in_a_column_of_marks = blob.in_a_column_of_marks});
    ink.runs.reserve(blob.run_count);
    for (size_t run = blob.first_run; run < size_t{blob.first_run} + blob.run_count; ++run) {
      const KeptRun& kept = runs_[run];
      ink.runs.push_back(
          {.y = blob.box.top + kept.y, .left = blob.box.left + kept.left, .right = blob.box.left + kept.right});
    }
  }
  return blobs;
}

std::shared_ptr<const KeptLines> KeptLinesOf(const void* page, const CImage& image) {
  std::shared_ptr<const KeptLines> lines = Kept().Find(page);
  return lines && lines->Matches(image) ? lines : nullptr;
}

void KeepLines(const void* page, std::shared_ptr<const KeptLines> lines) { Kept().Keep(page, std::move(lines)); }

void ForgetLines(const void* page) { Kept().Forget(page); }

}  // namespace velmora::reader
