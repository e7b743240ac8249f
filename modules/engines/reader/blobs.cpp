#include "engines/reader/blobs.h"

#include <algorithm>
#include <numeric>

#include "image/image.h"
#include "image/kernels/runs.h"

namespace velmora::reader {
namespace {

// Row by row, and from left to right in a row.
std::vector<InkRun> RunsOf(const CImage& image, std::span<const RECT> area) {
  std::vector<InkRun> runs;
  for (const RECT& unclipped : area) {
    const RECT rect = Intersection(unclipped, image.Bounds());
    if (IsEmpty(rect)) continue;
    RunReader reader(rect.left, rect.right);
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (const PixelRun run : reader.Black(image.Row(y))) runs.push_back({y, run.start, run.end});
    }
  }
  if (area.size() > 1) std::ranges::sort(runs, {}, [](const InkRun& run) { return std::pair(run.y, run.left); });
  return runs;
}

// For each run, the first run of its blob.
std::vector<int> FirstRuns(const std::vector<InkRun>& runs) {
  std::vector<int> first(runs.size());
  std::iota(first.begin(), first.end(), 0);
  const auto root = [&](int i) {
    while (first[i] != i) i = first[i] = first[first[i]];
    return i;
  };
  const auto join = [&](int a, int b) {
    a = root(a), b = root(b);
    first[std::max(a, b)] = std::min(a, b);
  };

  for (int i = 0, above = 0; i < std::ssize(runs); ++i) {
    const InkRun& run = runs[i];
    if (i > 0 && runs[i - 1].y == run.y && runs[i - 1].right >= run.left) join(i - 1, i);
    while (runs[above].y < run.y - 1 || (runs[above].y < run.y && runs[above].right < run.left)) ++above;
    for (int k = above; runs[k].y < run.y && runs[k].left <= run.right; ++k) join(k, i);
  }
  for (int i = 0; i < std::ssize(runs); ++i) first[i] = root(i);
  return first;
}

}  // namespace

std::vector<Blob> FindBlobs(const CImage& image, std::span<const RECT> area) {
  const std::vector<InkRun> runs = RunsOf(image, area);
  const std::vector<int> first = FirstRuns(runs);
  std::vector<int> run_counts(runs.size()), blob_of(runs.size());
  for (const int run : first) ++run_counts[run];

  std::vector<Blob> blobs;
  for (int i = 0; i < std::ssize(runs); ++i) {
    if (first[i] == i) {
      blob_of[i] = static_cast<int>(blobs.size());
      blobs.emplace_back().runs.reserve(run_counts[i]);
    }
    blobs[blob_of[first[i]]].Add(runs[i]);
  }
  return blobs;
}

}  // namespace velmora::reader
