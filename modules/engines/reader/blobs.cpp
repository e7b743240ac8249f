#include "engines/reader/blobs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <utility>

#include "image/image.h"
#include "image/kernels/runs.h"

namespace velmora::reader {
namespace {

// The runs of an area row by row, and from left to right in a row, read twice: once to join them into blobs and once
// to hand them to their blobs. Only two rows of runs are held at a time, so that a page's runs need not all be kept
// beside the blobs that receive them: in a batch several pages find their blobs at once.
class AreaRows {
 public:
  AreaRows(const CImage& image, std::span<const RECT> area) : image_(image) {
    for (const RECT& unclipped : area) {
      const RECT rect = Intersection(unclipped, image.Bounds());
      if (IsEmpty(rect)) continue;
      rects_.push_back(rect);
      readers_.emplace_back(rect.left, rect.right);
      top_ = std::min(top_, rect.top);
      bottom_ = std::max(bottom_, rect.bottom);
    }
  }

  int Top() const { return top_; }
  int Bottom() const { return bottom_; }

  // Writes the runs of row `y` into `runs`.
  void Row(int y, std::vector<InkRun>& runs) {
    runs.clear();
    const uint8_t* pixels = image_.Row(y);
    for (size_t i = 0; i < rects_.size(); ++i) {
      if (y < rects_[i].top || y >= rects_[i].bottom) continue;
      for (const PixelRun run : readers_[i].Black(pixels)) runs.push_back({y, run.start, run.end});
    }
    if (rects_.size() > 1) std::ranges::sort(runs, {}, &InkRun::left);
  }

 private:
  const CImage& image_;
  std::vector<RECT> rects_;
  std::vector<RunReader> readers_;
  int top_ = INT32_MAX, bottom_ = INT32_MIN;
};

// Whether two runs touch, 8-connected: beside each other in one row, or overlapping or meeting at a corner across
// two rows.
bool Touch(const InkRun& above, const InkRun& run) { return above.right >= run.left && above.left <= run.right; }

// For each run in the order read, the run that its blob begins with, found by joining runs that touch. A run's entry
// leads to an earlier run of its blob, and a blob's first run leads to itself.
std::vector<int> FirstRuns(AreaRows& rows) {
  std::vector<int> first;
  const auto root = [&](int i) {
    while (first[i] != i) i = first[i] = first[first[i]];
    return i;
  };

  // The two rows take turns, so that the row above need not be copied.
  std::vector<InkRun> above, row;
  int above_start = 0;  // the number of the first run of the row above
  for (int y = rows.Top(); y < rows.Bottom(); ++y) {
    rows.Row(y, row);
    const int start = static_cast<int>(first.size());
    int joined = 0;  // the first run of the blob that the run before this one, in its row, belongs to so far
    for (int i = 0, k = 0; i < std::ssize(row); ++i) {
      const int number = start + i;
      // The first run of this run's blob so far, kept at hand as the blobs that it touches join it.
      int own = i > 0 && row[i - 1].right >= row[i].left ? joined : number;
      first.push_back(own);
      while (k < std::ssize(above) && above[k].right < row[i].left) ++k;
      for (int j = k; j < std::ssize(above) && Touch(above[j], row[i]); ++j) {
        const int other = root(above_start + j);
        if (other == own) continue;
        first[std::max(other, own)] = std::min(other, own);
        own = std::min(other, own);
      }
      joined = own;
    }
    std::swap(above, row);
    above_start = start;
  }
  // Each entry leads to an earlier one, whose own now names its first run.
  for (int i = 0; i < std::ssize(first); ++i) first[i] = first[first[i]];
  return first;
}

}  // namespace

HalvesInk InkOfHalves(const RECT& box, std::span<const Blob> blobs) {
  const int half = (box.bottom - box.top) / 2;
  HalvesInk halves;
  for (const Blob& blob : blobs) {
    if (!IsOverlapRects(blob.box, box)) continue;
    for (const InkRun& run : blob.runs) {
      if (run.y < box.top || run.y >= box.bottom) continue;
      const int length = std::min(run.right, box.right) - std::max(run.left, box.left);
      if (length <= 0) continue;
      if (run.y < box.top + half) halves.upper += length;
      if (run.y >= box.bottom - half) halves.lower += length;
    }
  }
  return halves;
}

bool HoldsItsSidesApart(const Blob& blob) {
  constexpr int kLeastSides = 2;
  const int middle = Center(blob.box).y;
  const auto sides_apart = [&](int y) {
    return std::ranges::count_if(blob.runs, [&](const InkRun& run) { return run.y == y; }) >= kLeastSides;
  };
  return sides_apart(middle) || sides_apart(middle - 1) || sides_apart(middle + 1);
}

std::vector<Blob> FindBlobs(const CImage& image, std::span<const RECT> area) {
  AreaRows rows(image, area);
  // Each run's entry becomes the number of its blob, counted in the order of their first runs.
  std::vector<int> blob_of = FirstRuns(rows);
  std::vector<int> run_counts;
  for (int i = 0; i < std::ssize(blob_of); ++i) {
    if (blob_of[i] == i) {
      blob_of[i] = static_cast<int>(run_counts.size());
      run_counts.push_back(0);
    } else {
      blob_of[i] = blob_of[blob_of[i]];
    }
    ++run_counts[blob_of[i]];
  }

  std::vector<Blob> blobs(run_counts.size());
  for (size_t i = 0; i < blobs.size(); ++i) blobs[i].runs.reserve(run_counts[i]);
  run_counts = {};
  // Every run holds ink, so a blob's box is the extent of its runs, taken from the first one on.
  std::vector<InkRun> row;
  for (int y = rows.Top(), number = 0; y < rows.Bottom(); ++y) {
    rows.Row(y, row);
    for (const InkRun& run : row) {
      Blob& blob = blobs[blob_of[number++]];
      if (blob.runs.empty()) {
        blob.box = {run.left, run.y, run.right, run.y + 1};
      } else {
        blob.box.left = std::min(blob.box.left, run.left);
        blob.box.right = std::max(blob.box.right, run.right);
        blob.box.bottom = run.y + 1;
      }
      blob.ink += run.right - run.left;
      blob.runs.push_back(run);
    }
  }
  return blobs;
}

std::vector<Mark> GroupIntoMarks(std::span<const RECT> boxes) {
  constexpr int kWidestJoin = 2;        // pixels, at the least
  constexpr int kJoinPerSide = 4;       // a join is at most this part of the larger side of the mark it would make
  constexpr size_t kMostGrouped = 256;  // boxes
  std::vector<Mark> marks;
  for (size_t at = 0; at < boxes.size(); ++at) marks.push_back({boxes[at], {at}});
  if (boxes.size() > kMostGrouped) return marks;
  const auto close = [&](const RECT& one, const RECT& other) {
    const RECT both = Union(one, other);
    const int reach = std::max(kWidestJoin, std::max(Width(both), Height(both)) / kJoinPerSide);
    return IsOverlapRects({one.left - reach, one.top - reach, one.right + reach, one.bottom + reach}, other);
  };
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t one = 0; one < marks.size(); ++one) {
      for (size_t other = one + 1; other < marks.size();) {
        if (!close(marks[one].box, marks[other].box)) {
          ++other;
          continue;
        }
        marks[one].box = Union(marks[one].box, marks[other].box);
        std::ranges::move(marks[other].blobs, std::back_inserter(marks[one].blobs));
        marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(other));
        joined = true;
      }
    }
  }
  for (Mark& mark : marks) std::ranges::sort(mark.blobs);
  return marks;
}

bool IsStarShaped(std::span<const Blob* const> pieces, const RECT& box) {
  constexpr int kFewestArms = 5, kMostArms = 8;
  constexpr int kRingPoints = 64;
  constexpr double kRingRadius = 0.35;  // of the smaller side
  constexpr int kSmallestSide = 7;      // pixels: a smaller star has no arms to count
  const int width = Width(box), height = Height(box);
  if (std::min(width, height) < kSmallestSide) return false;
  std::vector<uint8_t> ink(static_cast<size_t>(width) * height);
  for (const Blob* piece : pieces) {
    for (const InkRun& run : piece->runs) {
      if (run.y < box.top || run.y >= box.bottom) continue;
      for (int x = std::max(run.left, box.left); x < std::min(run.right, box.right); ++x)
        ink[static_cast<size_t>(run.y - box.top) * width + (x - box.left)] = 1;
    }
  }
  const auto inked = [&](double x, double y) {
    const int column = std::clamp(static_cast<int>(std::lround(x)), 0, width - 1);
    const int row = std::clamp(static_cast<int>(std::lround(y)), 0, height - 1);
    return ink[static_cast<size_t>(row) * width + column] != 0;
  };
  const double centre_x = (width - 1) / 2.0, centre_y = (height - 1) / 2.0;
  bool middle = false;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) middle |= inked(centre_x + dx, centre_y + dy);
  }
  // Binarizing may cut a small star at its thin middle, where its arms cross, into its arms.
  if (!middle && pieces.size() < static_cast<size_t>(kFewestArms)) return false;
  const double radius = kRingRadius * std::min(width, height);
  std::array<bool, kRingPoints> ring{};
  for (int point = 0; point < kRingPoints; ++point) {
    const double angle = 2 * std::numbers::pi * point / kRingPoints;
    ring[point] = inked(centre_x + radius * std::cos(angle), centre_y + radius * std::sin(angle));
  }
  int arms = 0;
  for (int point = 0; point < kRingPoints; ++point)
    arms += ring[point] && !ring[(point + kRingPoints - 1) % kRingPoints];
  return arms >= kFewestArms && arms <= kMostArms;
}

}  // namespace velmora::reader
