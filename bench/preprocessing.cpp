/*
 * Times kRecPreprocessImg on a drawn two-column page at 1, 8 and 24 bits per pixel. The scan is
 * drawn once before the loop, and each pass attaches a fresh copy to a new page, so no pass starts
 * from an image already cleaned. The copying falls inside the measured time.
 */
#include <benchmark/benchmark.h>
#include <velmora/preprocessing.h>

#include "core/settings/keys/times.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// An A4 page of the given depth, skewed by two degrees. The counters are the milliseconds of each step.
void PreprocessPage(benchmark::State& state) {
  const StartedLibrary library;
  PagePainter painter = PagePainter::A4();
  painter.Columns({200, 200, 2280, 3300}, 2, 80, Prose(1200));
  const ImagePtr scan = ToImage(Skewed(painter.Pixels(), 2), static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CPage page;
    page.Attach(II_ORIGINAL, scan->Copy());
    kRecPreprocessImg(0, &page);
  }
  // kAvgIterations divides a total by the number of passes: 300 over 10 passes shows as 30.
  const auto each_run = [](int total) { return benchmark::Counter(total, benchmark::Counter::kAvgIterations); };
  state.counters["first_image"] = each_run(sts_TimesPreprocessTmpBWImg);
  state.counters["inversion"] = each_run(sts_TimesPreprocessInversion);
  state.counters["deskew"] = each_run(sts_TimesPreprocessRotDsk);
  state.counters["final_image"] = each_run(sts_TimesPreprocessBinarization);
}
BENCHMARK(PreprocessPage)->Arg(1)->Arg(8)->Arg(24)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::test
