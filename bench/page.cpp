#include <benchmark/benchmark.h>
#include <velmora/velmora.h>

#include <chrono>
#include <string>

#include "core/settings/keys/times.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/file.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// The time of one stage, added to a counter that the report shows as milliseconds a page.
class StageClock {
 public:
  explicit StageClock(double& total) : total_(total), start_(std::chrono::steady_clock::now()) {}
  ~StageClock() {
    total_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }
  StageClock(const StageClock&) = delete;
  StageClock& operator=(const StageClock&) = delete;

 private:
  double& total_;
  std::chrono::steady_clock::time_point start_;
};

struct StageTimes {
  double load = 0, preprocess = 0, zoning = 0, recognition = 0, output = 0;
};

// A skewed two-column A4 page of the given depth, read from its file to its text with default settings, stage by
// stage. Recognition includes the vote and the post-processing; output writes the text document.
void ReadWholePage(benchmark::State& state) {
  const StartedLibrary library;
  const TempFolder folder;
  PagePainter painter = PagePainter::A4();
  painter.Columns({200, 200, 2280, 3300}, 2, 80, Prose(900));
  const std::string scan = folder.Path("scan.tif");
  {
    CPage page;
    page.Attach(II_ORIGINAL, ToImage(Skewed(painter.Pixels(), 1), static_cast<int>(state.range(0))));
    kRecSaveImgFU8(0, scan.c_str(), state.range(0) == 1 ? FF_TIFG4 : FF_TIFLZW, &page, II_ORIGINAL, 0);
  }
  const std::string text = folder.Path("page.txt");
  StageTimes times;
  for (auto _ : state) {
    HPAGE page = nullptr;
    {
      const StageClock clock(times.load);
      kRecLoadImgFU8(0, scan.c_str(), &page, 0);
    }
    {
      const StageClock clock(times.preprocess);
      kRecPreprocessImg(0, page);
    }
    {
      const StageClock clock(times.zoning);
      kRecLocateZones(0, page);
    }
    {
      const StageClock clock(times.recognition);
      kRecRecognizeU8(0, page, nullptr);
    }
    {
      const StageClock clock(times.output);
      RemoveFile(text);
      kRecConvert2DTXTU8(0, &page, 1, text.c_str());
    }
    kRecFreeImg(page);
  }
  const auto each_page = [](double total) { return benchmark::Counter(total, benchmark::Counter::kAvgIterations); };
  state.counters["load_ms"] = each_page(times.load);
  state.counters["preprocess_ms"] = each_page(times.preprocess);
  state.counters["zoning_ms"] = each_page(times.zoning);
  state.counters["recognition_ms"] = each_page(times.recognition);
  state.counters["output_ms"] = each_page(times.output);
}
BENCHMARK(ReadWholePage)->Arg(1)->Arg(8)->Arg(24)->UseRealTime()->Unit(benchmark::kMillisecond);

// A bilevel two-column page recognised under each trade-off (TO_ACCURATE 0, TO_BALANCED 1, TO_FAST 2). The time is
// the processor time of the whole process, so that the threads that read lines count too.
void RecognizeByTradeOff(benchmark::State& state) {
  const StartedLibrary library;
  PagePainter painter = PagePainter::A4();
  painter.Columns({200, 200, 2280, 3300}, 2, 80, Prose(900));
  kRecSetRMTradeoff(0, static_cast<RMTRADEOFF>(state.range(0)));
  for (auto _ : state) {
    CPage page;
    page.Attach(II_ORIGINAL, ToImage(painter.Pixels(), 1));
    kRecPreprocessImg(0, &page);
    kRecLocateZones(0, &page);
    kRecRecognizeU8(0, &page, nullptr);
  }
  kRecSetRMTradeoff(0, TO_ACCURATE);
}
BENCHMARK(RecognizeByTradeOff)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A bilevel two-column page scanned at 300 dpi or at 150 (the argument), read on the default road. The engines that
// follow the first read again only the lines in doubt, and the counters give each engine's time a page: the first
// reads every line, so the others' share is what the re-reading costs.
void ReadAgainByResolution(benchmark::State& state) {
  const StartedLibrary library;
  const int dpi = static_cast<int>(state.range(0));
  PagePainter painter = PagePainter::A4();
  painter.Columns({200, 200, 2280, 3300}, 2, 80, Prose(900));
  const Picture scan = dpi < 300 ? Halved(painter.Pixels()) : painter.Pixels();
  CleanTimeSts();
  for (auto _ : state) {
    CPage page;
    page.Attach(II_ORIGINAL, ToImage(scan, 1, dpi));
    kRecPreprocessImg(0, &page);
    kRecLocateZones(0, &page);
    kRecRecognizeU8(0, &page, nullptr);
  }
  const auto each_page = [](const CIntSetting& total) {
    return benchmark::Counter(total.Get(), benchmark::Counter::kAvgIterations);
  };
  state.counters["first_ms"] = each_page(sts_TimesRecTindral);
  state.counters["second_ms"] = each_page(sts_TimesRecZelto);
  state.counters["third_ms"] = each_page(sts_TimesRecCore);
}
BENCHMARK(ReadAgainByResolution)->Arg(300)->Arg(150)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A zone built up one rectangle at a time from rectangles that overlap the rows of those before, as a zone file whose
// rectangles do not stack is read: each addition unites the new rectangle with the whole area so far.
void ZoneOfOverlappingRects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  constexpr int kStagger = 50, kWidth = 400, kHeight = 5;
  for (auto _ : state) {
    CZone zone;
    zone.rect = {0, 0, kWidth, kHeight};
    for (int i = 1; i < count; ++i) {
      const int left = (i % kStagger) * 4;
      zone.AddRect({left, 2 * i, left + kWidth, 2 * i + kHeight}, false);
    }
    benchmark::DoNotOptimize(zone.RectCount());
  }
}
BENCHMARK(ZoneOfOverlappingRects)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::test
