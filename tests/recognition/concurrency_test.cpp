// Host threads that share pages, or that work beside one another: the results are those of one call after the other.
// The thread-sanitizer build runs these tests too.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include <array>
#include <barrier>
#include <chrono>
#include <memory>
#include <thread>

#include "core/settings/keys/layout.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

constexpr int kDpi = 300;

using Box = std::array<int64_t, 4>;

struct Outcome {
  RECERR result = REC_OK;
  std::vector<Box> zones;
  std::string text;

  bool operator==(const Outcome&) const = default;
};

std::vector<Box> ZoneRects(CPage& page) {
  std::vector<Box> boxes;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const RECT& rect = page.OCRZone(i)->rect;
    boxes.push_back({rect.left, rect.top, rect.right, rect.bottom});
  }
  return boxes;
}

std::string LetterText(HPAGE page) {
  LETTER* letters = nullptr;
  int count = 0;
  if (Failed(kRecGetLetters(page, II_CURRENT, &letters, &count))) return {};
  std::string text;
  for (int i = 0; i < count; ++i) text += letters[i].code < 128 ? static_cast<char>(letters[i].code) : '?';
  kRecFree(letters);
  return text;
}

Outcome Located(CPage& page) { return {kRecLocateZones(0, &page), ZoneRects(page), {}}; }

Outcome Recognised(CPage& page) {
  const RECERR result = kRecRecognizeU8(0, &page, nullptr);
  return {result, ZoneRects(page), LetterText(&page)};
}

RECERR Locate(CPage& page) { return kRecLocateZones(0, &page); }
RECERR Recognise(CPage& page) { return kRecRecognizeU8(0, &page, nullptr); }

// Makes the call on the page from `threads` threads that start together, and returns what each of them saw, with the
// page as all of them left it: reading it while another thread still calls would race.
std::vector<Outcome> Together(CPage& page, int threads, RECERR (*call)(CPage&)) {
  std::vector<Outcome> outcomes(threads);
  std::barrier start(threads);
  {
    std::vector<std::jthread> running;
    for (int t = 0; t < threads; ++t) {
      running.emplace_back([&, t] {
        start.arrive_and_wait();
        outcomes[t].result = call(page);
      });
    }
  }
  for (Outcome& outcome : outcomes) {
    outcome.zones = ZoneRects(page);
    outcome.text = LetterText(&page);
  }
  return outcomes;
}

class Concurrency : public ::testing::Test {
 protected:
  Concurrency() { sts_DecompMethod = DCM_LEGACY; }

  StartedLibrary library;
  const ColumnPage drawn{2, kDpi};
};

// A host that reads a page again while a worker still reads it: the page's lock makes the calls wait for each other.
TEST_F(Concurrency, TwoThreadsOnOnePageGiveTheResultOfOneAfterTheOther) {
  const auto one_after_the_other = PageOf(drawn.painter);
  const Outcome zoned_once = Located(*one_after_the_other);
  ASSERT_FALSE(zoned_once.zones.empty()) << std::hex << zoned_once.result;
  const Outcome read_once = Recognised(*one_after_the_other);
  ASSERT_FALSE(read_once.text.empty());

  const auto shared = PageOf(drawn.painter);
  for (const Outcome& outcome : Together(*shared, 2, Locate)) {
    EXPECT_EQ(outcome.result, zoned_once.result);
    EXPECT_EQ(outcome.zones, zoned_once.zones);
  }
  for (const Outcome& outcome : Together(*shared, 2, Recognise)) {
    EXPECT_EQ(outcome.result, read_once.result);
    EXPECT_EQ(outcome.text, read_once.text);
  }
}

// The threaded batch runs its own threads, beside a host thread that reads pages of its own meanwhile.
TEST_F(Concurrency, ABatchRunsBesideSinglePageCalls) {
  const TempFolder folder;
  const std::string image = folder.Path("page.pbm");
  WritePnm(*ToImage(drawn.painter.Pixels(), 1, kDpi), image);
  const Outcome alone = Recognised(*PageOf(drawn.painter));

  kRecSetDTXTFormat(0, DTXT_TXTS);
  const char* files[] = {image.c_str(), image.c_str(), image.c_str(), nullptr};
  RECERR batch = REC_OK;
  std::vector<Outcome> beside;
  {
    const std::jthread batching(
        [&] { batch = kRecProcessPagesExU8(0, folder.Path("out.txt").c_str(), files, nullptr, nullptr, nullptr); });
    for (int i = 0; i < 3; ++i) beside.push_back(Recognised(*PageOf(drawn.painter)));
  }
  EXPECT_EQ(batch, REC_OK);
  for (const Outcome& outcome : beside) EXPECT_EQ(outcome, alone);
}

// One part of a host stops the library that another part still reads with: the other's pages are read to the end.
TEST_F(Concurrency, AQuitWhilePagesAreReadLeavesThemAlone) {
  const Outcome alone = Recognised(*PageOf(drawn.painter));
  auto second_start = std::make_unique<StartedLibrary>();
  std::barrier reading(2);
  std::vector<Outcome> outcomes;
  {
    const std::jthread reader([&] {
      reading.arrive_and_wait();
      for (int i = 0; i < 3; ++i) outcomes.push_back(Recognised(*PageOf(drawn.painter)));
    });
    reading.arrive_and_wait();
    second_start.reset();
  }
  for (const Outcome& outcome : outcomes) EXPECT_EQ(outcome, alone);
}

// The host's last stop comes while another of its threads still reads pages: the reading ends, with its result or an
// error, and the dictionaries that the reading used are freed with everything they lent it.
TEST(ConcurrencyAtTheLastStop, AQuitDuringRecognitionLeavesNothingBehind) {
  sts_DecompMethod = DCM_LEGACY;
  const ColumnPage drawn{2, kDpi};
  for (const int delay_ms : {0, 100, 300, 600, 1000}) {
    auto only_start = std::make_unique<StartedLibrary>();
    const auto page = PageOf(drawn.painter);
    std::barrier reading(2);
    RECERR result = REC_OK;
    {
      const std::jthread reader([&] {
        reading.arrive_and_wait();
        result = Recognise(*page);
      });
      reading.arrive_and_wait();
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      only_start.reset();
    }
    // A reading that began before the stop ends normally; one that begins after it is refused.
    EXPECT_THAT(result, ::testing::AnyOf(REC_OK, API_NOTINIT_ERR)) << std::hex << result << " after " << delay_ms;
  }
}

// The host's last stop ends and joins every thread that the library started for it: the image workers, the jobs'
// workers, the readers of lines and those that free idle recognisers. A host may exit at once, and a thread of ours
// that woke up in its destructors, or in the leak checker's, would meet what they free.
TEST(ConcurrencyAtTheLastStop, LeavesNoThreadOfTheLibraryRunning) {
  const ColumnPage drawn{2, kDpi};
  // The thread sanitizer starts a thread of its own with the process's second thread.
  std::thread([] {}).join();
  const int threads = ThreadsOfThisProcess();
  for (int round = 0; round < 3; ++round) {
    {
      const StartedLibrary library;
      const auto page = PageOf(drawn.painter);
      ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
      ASSERT_EQ(Recognise(*page), REC_OK);
      EXPECT_FALSE(LetterText(page.get()).empty());
      EXPECT_GT(ThreadsOfThisProcess(), threads);
    }
    EXPECT_EQ(ThreadsOfThisProcess(), threads) << "after round " << round;
  }
}

}  // namespace
}  // namespace velmora::test
