#include "imaging/despeckle/despeckle.h"

#include <benchmark/benchmark.h>

#include "tests/support/images.h"
#include "tests/support/specks.h"

namespace velmora::test {
namespace {

// The argument is the pepper, in pixels per thousand. The library is not started, so all runs on one thread.
void DefaultPath(benchmark::State& state) {
  PagePainter page = PagePainter::A4();
  page.Columns({200, 200, 2280, 3300}, 2, 80, Prose(1200));
  const ImagePtr scan = ToImage(WithPepper(page.Pixels(), state.range(0) / 1000.0));
  for (auto _ : state) DespeckleImg(scan->Copy().get());
}
BENCHMARK(DefaultPath)->Arg(0)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::test
