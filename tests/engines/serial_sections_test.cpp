// The parallel sections of the recogniser's network, run on the calling thread.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <vector>

extern "C" {
void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned threads, unsigned count, unsigned flags);
unsigned GOMP_sections_next();
void GOMP_sections_end_nowait();
}

namespace {

struct Log {
  std::vector<unsigned> sections;
  unsigned inner_count = 0;  // sections of a region opened inside the first section; none when 0
};

// What the compiler makes of a region's body: it takes sections until none is left.
void Body(void* data) {
  Log& log = *static_cast<Log*>(data);
  for (unsigned section = GOMP_sections_next(); section != 0; section = GOMP_sections_next()) {
    log.sections.push_back(section);
    if (section == 1 && log.inner_count) {
      Log inner;
      GOMP_parallel_sections(Body, &inner, 0, log.inner_count, 0);
      for (const unsigned taken : inner.sections) log.sections.push_back(100 + taken);
    }
  }
  GOMP_sections_end_nowait();
}

TEST(SerialSections, EachSectionRunsOnceInItsOrderAndAnInnerRegionLeavesTheOuterAsItWas) {
  struct Case {
    unsigned count, inner_count;
    std::vector<unsigned> expected;
  };
  for (const Case& test :
       {Case{4, 0, {1, 2, 3, 4}}, Case{0, 0, {}}, Case{1, 0, {1}}, Case{3, 2, {1, 101, 102, 2, 3}}}) {
    Log log{.inner_count = test.inner_count};
    GOMP_parallel_sections(Body, &log, 4, test.count, 0);
    EXPECT_EQ(log.sections, test.expected) << test.count << " sections, " << test.inner_count << " inside";
  }
}

// Sections that code loaded beside the reader shares out inside a team of the runtime's own are the runtime's to
// hand out, and a region of sections that ends with a barrier ends without one here: each section runs once.
TEST(SerialSections, SectionsSharedOutInATeamOfTheRuntimeRunOnceEach) {
  std::array<std::atomic<int>, 4> runs{};
#pragma omp parallel num_threads(2)
  {
    ++runs[0];
#pragma omp barrier
    --runs[0];
#pragma omp sections
    {
#pragma omp section
      ++runs[0];
#pragma omp section
      ++runs[1];
#pragma omp section
      ++runs[2];
#pragma omp section
      ++runs[3];
    }
  }
  for (const std::atomic<int>& count : runs) EXPECT_EQ(count.load(), 1);
  for (std::atomic<int>& count : runs) count = 0;
#pragma omp parallel sections num_threads(2)
  {
#pragma omp section
    ++runs[0];
#pragma omp section
    ++runs[1];
  }
  EXPECT_EQ(runs[0].load() + runs[1].load(), 2);
}

}  // namespace
