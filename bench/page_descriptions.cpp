// What the image classifier kinds measure on one A4 page at 300 dpi: run histograms, the normalised ink grid, and the
// layout words from the page's lines.
#include <benchmark/benchmark.h>

#include "classifier/methods/image/ink_matrix.h"
#include "classifier/methods/image/layout_words.h"
#include "classifier/methods/image/run_histograms.h"
#include "tests/support/images.h"

namespace velmora::test {
namespace {

ImagePtr ColumnPage() {
  PagePainter page = PagePainter::A4();
  page.Columns({200, 200, 2280, 3300}, 2, 80, Prose(1200));
  return ToImage(page.Pixels());
}

void RunHistograms(benchmark::State& state) {
  const ImagePtr scan = ColumnPage();
  DC::RunFeatureVector feature;
  for (auto _ : state) benchmark::DoNotOptimize(DC::MeasureRunHistograms(*scan, feature));
}
BENCHMARK(RunHistograms)->Unit(benchmark::kMillisecond);

void InkGrid(benchmark::State& state) {
  const ImagePtr scan = ColumnPage();
  for (auto _ : state) {
    const ImagePtr copy = scan->Copy();
    DC::InkFeature feature;
    DC::NormaliseInkImage(*copy, feature.geometry);
    benchmark::DoNotOptimize(DC::ComputeInkGrid(*copy, feature.matrix));
  }
}
BENCHMARK(InkGrid)->Unit(benchmark::kMillisecond);

// The ordering and the words of a page of 400 letter lines in two columns.
void LayoutWords(benchmark::State& state) {
  std::vector<RECT> lines;
  for (int i = 0; i < 200; ++i) {
    lines.push_back({200, 200 + 15 * i, 1200, 210 + 15 * i});
    lines.push_back({1300, 200 + 15 * i, 2280, 210 + 15 * i});
  }
  for (auto _ : state) {
    std::vector<DC::TextLine> records;
    for (size_t i = 0; i < lines.size(); ++i) records.emplace_back(lines[i], std::vector<int>{static_cast<int>(i)});
    DC::OrderedLines ordered;
    DC::OrderTextLines(lines, records, ordered);
    benchmark::DoNotOptimize(DC::EncodeLayoutWords(records, lines, ordered, DC::LineSource::Letters, {300, 3508}));
  }
}
BENCHMARK(LayoutWords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::test
