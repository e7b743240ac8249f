// The decomposition of a three-column A4 page at 300 dpi, on the full and on the fast road.
#include <benchmark/benchmark.h>

#include "layout/decomp/decomp.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

void ThreeColumns(benchmark::State& state, bool fast) {
  const test::StartedLibrary library;
  const auto page = test::PageOf(test::ColumnPage(3, 300).painter);
  for (auto _ : state) DecompLocateParams({.fast = fast}, page.get());
  state.counters["zones"] = page->OCRZoneCount();
}
BENCHMARK_CAPTURE(ThreeColumns, full, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ThreeColumns, fast, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora
