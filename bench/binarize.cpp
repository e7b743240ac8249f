#include <benchmark/benchmark.h>

#include "imaging/binarize/automatic_method.h"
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

void Camera(benchmark::State& state) {
  const ImagePtr page = ShadedPage(8);
  CImage result;
  for (auto _ : state) Camera2BWImg(page.get(), CoarseCellSize(), 20, RE_NO, {}, &result);
}
BENCHMARK(Camera)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::test
