/*
 * Times the search for ruled lines and the segmentation of a page, each on a drawn page of text
 * and table and on one of noise alone.
 */
#include "imaging/lines/line_search.h"

#include <benchmark/benchmark.h>

#include "layout/segment/segmentation.h"
#include "tests/support/images.h"

namespace velmora::test {
namespace {

// Passed as the benchmark's argument and read back through `state.range(0)`.
enum Content { kTextAndTable, kNoise };

ImagePtr Page(int64_t content) {
  // The same pixels as an A4 page at 300 dpi, but with nothing drawn on them.
  if (content == kNoise) return ToImage(WithNoise(Picture(2480, 3508, 155), 60));
  PagePainter page = PagePainter::A4();
  page.Columns({200, 200, 2280, 2400}, 2, 80, Prose(900));
  // Starts 100 rows below the text's frame, which ends at 2400, so the two stay apart.
  page.Grid({200, 2500, 2280, 3300}, 10, 6);
  return ToImage(page.Pixels());
}

void RuleLines(benchmark::State& state) {
  // Made before the loop, so that drawing is not timed.
  const ImagePtr image = Page(state.range(0));
  std::vector<RECLINE> horizontal, vertical;
  for (auto _ : state) DecompSearchLinesHV(*image, false, nullptr, horizontal, vertical);
}
BENCHMARK(RuleLines)->Arg(kTextAndTable)->Arg(kNoise)->Unit(benchmark::kMillisecond);

void TextLines(benchmark::State& state) {
  const ImagePtr image = Page(state.range(0));
  Segmentation result;
  for (auto _ : state) DecompSegment(*image, nullptr, {}, result);
}
BENCHMARK(TextLines)->Arg(kTextAndTable)->Arg(kNoise)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::test
