#include "engines/reader/line_image.h"

#include <benchmark/benchmark.h>

#include <random>

namespace velmora::reader {
namespace {

// A line of a 150 dpi bilevel scan, enlarged twice for reading: upright strokes of about the width of letters.
LineImage EnlargedLine() {
  constexpr int kWidth = 1060, kHeight = 62, kStroke = 6;
  std::mt19937 random(1);
  LineImage image(kWidth, kHeight);
  for (int x = 8; x + kStroke < kWidth - 8; x += kStroke + static_cast<int>(random() % 12)) {
    const int top = 12 + static_cast<int>(random() % 10), bottom = 44 + static_cast<int>(random() % 8);
    for (int y = top; y < bottom; ++y) std::fill_n(image.Row(y) + x, kStroke, 0);
  }
  return image;
}

// The blur that softens an enlarged bilevel line, and the shrinking to the recogniser's height after it.
void SmoothEnlargedLine(benchmark::State& state) {
  const LineImage line = EnlargedLine();
  for (auto _ : state) benchmark::DoNotOptimize(Smoothed(line, 1.2));
}
BENCHMARK(SmoothEnlargedLine)->Unit(benchmark::kMicrosecond);

void ShrinkLineToNetworkHeight(benchmark::State& state) {
  const LineImage line = EnlargedLine();
  for (auto _ : state) benchmark::DoNotOptimize(AtMostHigh(line, 36));
}
BENCHMARK(ShrinkLineToNetworkHeight)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora::reader
