// The bitmap operations on one thread over an A4 page at 300 dpi, beside a memcpy of its 8-bit form.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

#include "image/convert/enlarge.h"
#include "image/convert/transform.h"
#include "tests/support/images.h"

namespace velmora {
namespace {

// The picture is painted once, on the first call, and kept for the whole run, so every depth
// starts from the same pixels.
const test::Picture& Drawing() {
  static const test::Picture picture = [] {
    auto painter = test::PagePainter::A4();
    painter.Photo({200, 200, 1400, 1000});
    painter.Columns({200, 1100, 2280, 3300}, 2, 80, test::Prose(1200));
    return painter.Pixels();
  }();
  return picture;
}

// The map gives a depth it has not met a null entry, which is filled here and kept. The map owns
// the page, and callers share it as const.
const CImage* Page(int bits_per_pixel) {
  static std::map<int, ImagePtr> pages;
  ImagePtr& page = pages[bits_per_pixel];
  if (!page) page = test::ToImage(Drawing(), bits_per_pixel);
  return page.get();
}

void Memcpy(benchmark::State& state) {
  std::vector<uint8_t> copy = Drawing().pixels;
  for (auto _ : state) benchmark::DoNotOptimize(std::memcpy(copy.data(), Drawing().pixels.data(), copy.size()));
}
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

// Times `operation(result, page)` at each of the depths.
template <class Operation>
void Register(const char* name, std::initializer_list<int> depths, Operation operation) {
  // The operation is captured by value because the benchmark runs long after this call has
  // returned.
  auto* timed = benchmark::RegisterBenchmark(name, [operation](benchmark::State& state) {
    const CImage* page = Page(static_cast<int>(state.range()));
    // One result serves all iterations of a run. Operations get the pointer itself by reference,
    // so they may also replace the image.
    auto result = std::make_unique<CImage>();
    for (auto _ : state) operation(result, page);
  });
  for (const int depth : depths) timed->Arg(depth);
  timed->Unit(benchmark::kMillisecond);
}

auto Turn(IMG_ROTATE rotation) {
  return [=](ImagePtr& result, const CImage* page) { result->RotateImageArea(page, nullptr, rotation); };
}

// The closure keeps its own copy of the size, and the address passed on is that of this copy, so
// it stays valid after the return.
auto Scale(SIZE size, IMG_STRETCHMODE mode) {
  return [=](ImagePtr& result, const CImage* page) { result->GetImageArea(page, nullptr, &size, mode); };
}

auto Convert(int depth) {
  return [=](ImagePtr& result, const CImage* page) { result->ConvertImageArea(page, depth); };
}

auto Enlarge(Enlargement factor) {
  return [=](ImagePtr& result, const CImage* page) { ImgConvert2GrayResEnh(page, &result, factor, 0); };
}

// The flag exists for its initialiser, which registers the benchmarks before main runs them.
const bool registered = [] {
  constexpr SIZE kAt100Dpi = {827, 1169};
  // The sizes are those of a 2480 by 3508 page, scaled and rounded: 2480 * 4 / 3 = 3306.7 gives
  // 3307, and 3508 * 4 / 3 = 4677.3 gives 4677.
  constexpr SIZE kAt400Dpi = {3307, 4677};
  constexpr SIZE kAt600Dpi = {4960, 7016};  // twice the page's size, as a 150 dpi scan is enlarged for reading
  Register("QuarterTurn", {1, 4, 8, 24}, Turn(ROT_RIGHT));
  Register("HalfTurn", {1, 8, 24}, Turn(ROT_DOWN));
  Register("Sample", {1, 8, 24}, Scale(kAt100Dpi, STRETCH_DELETE));
  // The mode is the same as for Sample; only the target, now larger than the page, makes it repeat
  // pixels instead of dropping them.
  Register("Replicate", {1, 8}, Scale(kAt400Dpi, STRETCH_DELETE));
  Register("ReplicateTwice", {1, 8}, Scale(kAt600Dpi, STRETCH_DELETE));
  Register("Merge", {1}, Scale(kAt100Dpi, STRETCH_OR));
  Register("Average", {1, 8, 24}, Scale(kAt100Dpi, STRETCH_AVG));
  Register("Threshold", {8, 24}, Convert(1));
  Register("ToGray", {1, 24}, Convert(8));
  Register("ToColor", {1, 8}, Convert(24));
  Register("Double", {8}, Enlarge(Enlargement::kDouble));
  Register("Triple", {8}, Enlarge(Enlargement::kTriple));
  Register("Palette", {24}, [](ImagePtr& result, const CImage* page) {
    ImgTransformPalette(page, nullptr, nullptr, &result, {.bits_per_pixel = 4});
  });
  return true;
}();

}  // namespace
}  // namespace velmora
