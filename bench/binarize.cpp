#include <benchmark/benchmark.h>

#include "imaging/binarize/automatic_method.h"
#include "imaging/binarize/bradley.h"
#include "imaging/binarize/camera.h"
#include "tests/support/scans.h"

namespace velmora::test {
namespace {

ImagePtr ShadedPage(int depth) {
  PagePainter page = PagePainter::A4();
  page.Columns({200, 200, 2280, 3300}, 2, 80, Prose(1200));
  return ToImage(Scanned(page.Pixels(), 0.5), depth);
}

void Binarize(benchmark::State& state) {
  const ImagePtr page = ShadedPage(state.range(0));
  CImage result;
  for (auto _ : state) BinarizeByMethod(page.get(), state.range(1), 50, 0, RE_NO, {}, &result);
}
BENCHMARK(Binarize)
    ->ArgNames({"depth", "method"})
    ->ArgsProduct({{8, 24}, {kCellHistogramMethod, kSimpleGradientMethod, kFullGradientMethod, kBradleyMethod}})
    ->Unit(benchmark::kMillisecond);

// The local threshold of a gray page's rule image, a small window at the page's own resolution: a 600 dpi A4 page
// in gray, and one at 300 dpi in colour, which is cut a pixel at a time.
void BradleyWindow(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0));
  PagePainter page = PagePainter::A4(dpi);
  page.Columns({dpi * 2 / 3, dpi * 2 / 3, dpi * 23 / 3, dpi * 11}, 2, dpi * 4 / 15, Prose(1200));
  const ImagePtr scan = ToImage(Scanned(page.Pixels(), 0.5), static_cast<int>(state.range(1)));
  CImage result;
  for (auto _ : state) BinBradleyRot(scan.get(), nullptr, static_cast<int>(state.range(2)), 96, &result);
}
BENCHMARK(BradleyWindow)
    ->ArgNames({"dpi", "depth", "window"})
    ->Args({600, 8, 7})
    ->Args({300, 8, 7})
    ->Args({300, 8, 31})
    ->Args({300, 24, 7})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void Camera(benchmark::State& state) {
  const ImagePtr page = ShadedPage(8);
  CImage result;
  for (auto _ : state) Camera2BWImg(page.get(), CoarseCellSize(), 20, RE_NO, {}, &result);
}
BENCHMARK(Camera)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::test
