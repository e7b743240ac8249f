// The decomposition of a three-column A4 page at 300 dpi, on the full and on the fast road, and of an A4 page at
// 600 dpi that is rows of leader dots from edge to edge: tens of thousands of specks that zoning keeps as leaders.
#include <benchmark/benchmark.h>

#include "layout/decomp/decomp.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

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

void RowsOfLeaderDots(benchmark::State& state) {
  constexpr int kDpi = 600, kMargin = 200, kDot = 3, kPitch = 12, kLeading = 40;
  const test::StartedLibrary library;
  test::PagePainter painter = test::PagePainter::A4(kDpi);
  const int width = painter.Pixels().width, height = painter.Pixels().height;
  for (int y = kMargin; y + kDot < height - kMargin; y += kLeading) {
    for (int x = kMargin; x + kDot < width - kMargin; x += kPitch) painter.Fill({x, y, x + kDot, y + kDot});
  }
  const auto page = test::PageOf(painter);
  for (auto _ : state) DecompLocateParams({}, page.get());
  state.counters["zones"] = page->OCRZoneCount();
}
BENCHMARK(RowsOfLeaderDots)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora
