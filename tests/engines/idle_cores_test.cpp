// How many threads the reader lets read at once.
#include "engines/reader/idle_cores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/settings/keys/process.h"
#include "support/system.h"
#include "tests/support/library.h"

namespace velmora::reader {
namespace {

struct Census {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> running = 0;
  std::atomic<int> most_at_once = 0;
  std::atomic<int> done = 0;
  int count_from = 0;  // how many tasks end before those that start are counted in `most_at_once`
};

// Runs short tasks, and counts the threads that ran them and how many ran at the same time.
void RunTasks(int count, Census& census) {
  const auto task = [&](int) {
    const int running = ++census.running;
    const int now = census.done < census.count_from ? 0 : running;
    for (int most = census.most_at_once; now > most && !census.most_at_once.compare_exchange_weak(most, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    {
      const std::lock_guard lock(census.mutex);
      census.threads.insert(std::this_thread::get_id());
    }
    --census.running;
    ++census.done;
  };
  ASSERT_EQ(RunOnIdleCores(nullptr, count, task, [](int) { return REC_OK; }), REC_OK);
}

TEST(IdleCores, TheHostsThreadCountAndThrottleBoundTheReaders) {
  const test::StartedLibrary library;
  const int cores = RmGetnCores();
  const struct {
    int threads;
    int throttle;
    int readers;
  } cases[] = {
      {1, 100, 1},                             // one recognition thread is one core
      {-1, 0, 1},                              // no share of the processors still leaves one
      {2, 100, std::min(2, cores)},            //
      {-1, 100, cores},                        // all of them
      {-2, 50, std::max((cores + 1) / 2, 1)},  // half, rounded
      {1000, 100, cores},                      // no more than there are
  };
  for (const auto& [threads, throttle, readers] : cases) {
    SCOPED_TRACE(std::to_string(threads) + " threads at " + std::to_string(throttle) + " %");
    const ScopedSetting thread_count(sts_RPPEx_RecThreadCount, threads);
    const ScopedSetting share(sts_CPUThrottle, throttle);
    EXPECT_EQ(ReadingCores(), readers);
    Census census;
    RunTasks(200, census);
    EXPECT_EQ(census.done, 200);
    EXPECT_LE(census.most_at_once, readers);
    // The caller waits, so that the threads that read stay few however many pages are read.
    EXPECT_FALSE(census.threads.contains(std::this_thread::get_id()));
  }
}

TEST(IdleCores, AFewTasksAreReadOneAtATime) {
  const test::StartedLibrary library;
  Census census;
  RunTasks(3, census);
  EXPECT_EQ(census.done, 3);
  EXPECT_EQ(census.most_at_once, 1);
}

// Pages read at once share the readers: together they read on no more threads at a time than one page may.
TEST(IdleCores, CallersAtOnceShareTheReaders) {
  const test::StartedLibrary library;
  const ScopedSetting thread_count(sts_RPPEx_RecThreadCount, 3);
  Census census;
  std::vector<std::thread> callers;
  for (int i = 0; i < 6; ++i) callers.emplace_back([&] { RunTasks(100, census); });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(census.done, 600);
  EXPECT_LE(census.most_at_once, 3);
}

// Dismissed readers end with their threads, as the last stop of the engines has them do, and later work finds readers
// again.
TEST(IdleCores, DismissedReadersEndAndLaterWorkStartsOthers) {
  const test::StartedLibrary library;
  const ScopedSetting thread_count(sts_RPPEx_RecThreadCount, -1);
  ASSERT_TRUE(DismissReaders());
  const int threads = test::ThreadsOfThisProcess();
  for (int round = 0; round < 3; ++round) {
    Census census;
    RunTasks(200, census);
    EXPECT_EQ(census.done, 200);
    EXPECT_FALSE(census.threads.contains(std::this_thread::get_id()));
    EXPECT_GT(test::ThreadsOfThisProcess(), threads);
    EXPECT_TRUE(DismissReaders());
    EXPECT_EQ(test::ThreadsOfThisProcess(), threads) << "after round " << round;
  }
}

// Each reader loads a recogniser, which costs as much as reading a few lines and holds memory for as long as it lives:
// a few pages read at once share a few readers, and only many waiting lines start many.
TEST(IdleCores, ReadersAreStartedForTheLinesThatWait) {
  const test::StartedLibrary library;
  const ScopedSetting thread_count(sts_RPPEx_RecThreadCount, -1);
  constexpr int kPages = 4, kFewReaders = 3;
  Census few_lines, many_lines;
  const auto read_pages = [](int tasks, Census& census) {
    std::vector<std::thread> pages;
    for (int i = 0; i < kPages; ++i) pages.emplace_back([&] { RunTasks(tasks, census); });
    for (std::thread& page : pages) page.join();
  };
  read_pages(20, few_lines);
  EXPECT_EQ(few_lines.done, kPages * 20);
  EXPECT_LE(few_lines.most_at_once, kFewReaders);
  // Pages read at once leave half the cores to their own threads, however many of their lines wait: the readers of a
  // long batch are no more than those of a short one.
  const int readers_beside_pages = (RmGetnCores() + 1) / 2;
  if (readers_beside_pages <= kFewReaders) return;
  // The pages' threads come one after another, and the first may read on every core until the next comes: the count
  // starts once a quarter of the lines are read, when all four are being read.
  constexpr int kManyLines = 1000;
  many_lines.count_from = kPages * kManyLines / 4;
  read_pages(kManyLines, many_lines);
  EXPECT_GT(many_lines.most_at_once, kFewReaders);
  EXPECT_LE(many_lines.most_at_once, readers_beside_pages);
}

// A page's later engines go before the pages that began after it, so that the pages of a batch finish in turn.
TEST(IdleCores, ThePageThatBeganFirstIsReadFirst) {
  const test::StartedLibrary library;
  const ScopedSetting thread_count(sts_RPPEx_RecThreadCount, 1);
  const int first_page = 0, second_page = 0;
  std::mutex mutex;
  std::vector<const int*> order;
  std::atomic<bool> second_began = false;
  const auto reading = [&](const int* page) {
    return [&, page](int) {
      second_began = second_began || page == &second_page;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const std::lock_guard lock(mutex);
      order.push_back(page);
    };
  };
  const auto go_on = [](int) { return REC_OK; };
  EXPECT_EQ(RunOnIdleCores(&first_page, 1, reading(&first_page), go_on), REC_OK);
  std::thread second([&] { EXPECT_EQ(RunOnIdleCores(&second_page, 20, reading(&second_page), go_on), REC_OK); });
  while (!second_began) std::this_thread::yield();
  EXPECT_EQ(RunOnIdleCores(&first_page, 5, reading(&first_page), go_on), REC_OK);
  second.join();
  ASSERT_EQ(order.size(), 26u);
  // The first page's later work ends before the second page's.
  EXPECT_EQ(std::ranges::count(order.begin(), order.end() - 1, &first_page), 6);
  EXPECT_EQ(order.back(), &second_page);
}

// A page finds its lines, and holds their ink until they are read, only once the lines of fewer than two pages that
// began before it wait: the third page waits until the lines of the first are handed out.
TEST(IdleCores, APageFindsItsLinesWhenFewLinesWaitBeforeIt) {
  const test::StartedLibrary library;
  const ScopedSetting thread_count(sts_RPPEx_RecThreadCount, 1);
  constexpr int kLines = 20;
  const int first_page = 0, second_page = 0, third_page = 0;
  std::atomic<int> first_read = 0;
  std::atomic<bool> first_began = false, second_has_turn = false;
  const auto go_on = [](int) { return REC_OK; };
  const auto read_first = [&](int) {
    first_began = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ++first_read;
  };
  const auto read_second = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  std::thread first([&] {
    const TurnToFindLines turn(&first_page);
    EXPECT_EQ(RunOnIdleCores(&first_page, kLines, read_first, go_on), REC_OK);
  });
  while (!first_began) std::this_thread::yield();
  std::thread second([&] {
    const TurnToFindLines turn(&second_page);
    second_has_turn = true;
    EXPECT_EQ(RunOnIdleCores(&second_page, kLines, read_second, go_on), REC_OK);
  });
  while (!second_has_turn) std::this_thread::yield();
  int first_read_before_turn = 0;
  {
    const TurnToFindLines turn(&third_page);
    first_read_before_turn = first_read;
  }
  first.join();
  second.join();
  // The last line or two of the first page may still be read when the second page's lines alone wait.
  EXPECT_GE(first_read_before_turn, kLines - 2);
}

TEST(IdleCores, ATaskThatThrowsOrTheCallersAnswerEndsTheWork) {
  const test::StartedLibrary library;
  std::atomic<int> done = 0;
  const auto task = [&](int index) {
    if (index == 5) ThrowError(IMG_NOIMAGE_ERR);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ++done;
  };
  EXPECT_EQ(RunOnIdleCores(nullptr, 100, task, [](int) { return REC_OK; }), IMG_NOIMAGE_ERR);
  EXPECT_LT(done, 100);
  done = 0;
  const auto slow = [&](int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ++done;
  };
  EXPECT_EQ(RunOnIdleCores(nullptr, 100, slow, [](int started) { return started > 0 ? API_USERABORT_ERR : REC_OK; }),
            API_USERABORT_ERR);
  EXPECT_LT(done, 100);
}

}  // namespace
}  // namespace velmora::reader
