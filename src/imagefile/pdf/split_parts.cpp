#include "imagefile/pdf/split_parts.h"

#include <algorithm>
#include <filesystem>

#include "support/file.h"

namespace velmora {
namespace {

// The end of the longest run of pages from `first`, up to `most`, whose file takes at most `bytes`. The run grows by
// doubling until it no longer fits, and the step between the longest run that fits and the shortest that does not is
// then halved, so that a file of n pages costs about 2 log n measures rather than n.
size_t LongestRunThatFits(size_t first, size_t most, int64_t bytes, FunctionRef<uint64_t(SplitPart)> bytes_of,
                          bool* oversized) {
  const auto fits = [&](size_t end) { return bytes_of({first, end}) <= static_cast<uint64_t>(bytes); };
  if (!fits(first + 1)) {
    *oversized = true;
    return first + 1;
  }
  size_t fitting = first + 1, too_long = most + 1;
  for (size_t step = 1; fitting < most; step *= 2) {
    const size_t longer = std::min(most, fitting + step);
    if (!fits(longer)) {
      too_long = longer;
      break;
    }
    fitting = longer;
  }
  while (too_long - fitting > 1) {
    const size_t middle = fitting + (too_long - fitting) / 2;
    (fits(middle) ? fitting : too_long) = middle;
  }
  return fitting;
}

}  // namespace

std::string SplitPartName(const std::string& path, int number) {
  const std::filesystem::path whole(path);
  return (whole.parent_path() / (whole.stem().string() + "_" + std::to_string(number) + whole.extension().string()))
      .string();
}

int SplitPartsOnDisk(const std::string& path) {
  int count = 0;
  while (FileExists(SplitPartName(path, count + 1))) ++count;
  return count;
}

std::vector<SplitPart> PlanSplit(size_t count, const SplitLimits& limits, FunctionRef<uint64_t(SplitPart)> bytes_of,
                                 bool* oversized) {
  *oversized = false;
  std::vector<SplitPart> parts;
  for (size_t first = 0; first < count;) {
    const size_t most =
        limits.pages > 0
            ? first + static_cast<size_t>(std::min<int64_t>(limits.pages, static_cast<int64_t>(count - first)))
            : count;
    const size_t end = limits.bytes > 0 ? LongestRunThatFits(first, most, limits.bytes, bytes_of, oversized) : most;
    parts.push_back({first, end});
    first = end;
  }
  return parts;
}

}  // namespace velmora
