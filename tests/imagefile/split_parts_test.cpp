// The sharing out of a document's pages among the files of a split, against a naive model that adds one page at a time
// while the file still fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "imagefile/pdf/split_parts.h"

namespace velmora::test {
namespace {

// A file costs a fixed part and the bytes of its pages.
constexpr uint64_t kFileBytes = 500;

std::vector<SplitPart> NaivePlan(const std::vector<uint64_t>& pages, const SplitLimits& limits) {
  std::vector<SplitPart> parts;
  for (size_t first = 0; first < pages.size();) {
    size_t end = first + 1;
    uint64_t bytes = kFileBytes + pages[first];
    while (end < pages.size() && (limits.pages <= 0 || static_cast<int64_t>(end - first) < limits.pages) &&
           (limits.bytes <= 0 || bytes + pages[end] <= static_cast<uint64_t>(limits.bytes))) {
      bytes += pages[end++];
    }
    parts.push_back({first, end});
    first = end;
  }
  return parts;
}

TEST(SplitParts, ShareOutThePagesAsANaiveModelDoes) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint64_t> pages(random() % 40);
    for (uint64_t& page : pages) page = 100 + random() % 5000;
    const SplitLimits limits{static_cast<int64_t>(random() % 6) - 1, static_cast<int64_t>(random() % 20000) - 1000};
    const auto bytes_of = [&](SplitPart part) {
      return std::accumulate(pages.begin() + static_cast<ptrdiff_t>(part.first),
                             pages.begin() + static_cast<ptrdiff_t>(part.end), kFileBytes);
    };
    bool oversized = false;
    const std::vector<SplitPart> planned = PlanSplit(pages.size(), limits, bytes_of, &oversized);
    SCOPED_TRACE(testing::Message() << "round " << round << ", limits " << limits.pages << " " << limits.bytes);
    EXPECT_EQ(planned, NaivePlan(pages, limits));
    const bool any_page_over = limits.bytes > 0 && std::ranges::any_of(pages, [&](uint64_t page) {
                                 return kFileBytes + page > static_cast<uint64_t>(limits.bytes);
                               });
    EXPECT_EQ(oversized, any_page_over);
  }
}

}  // namespace
}  // namespace velmora::test
