// The packed-raster layer on a drawn 300 dpi A4 page of text: the component labeller, the raster operation (an
// aligned copy, a shifted OR and a fill) and token compression in both modes.
#include <benchmark/benchmark.h>

#include "raster/wrap/components.h"
#include "raster/wrap/raster_op.h"
#include "raster/wrap/token_compression.h"
#include "tests/support/page_painter.h"

namespace velmora {
namespace {

// The drawn page as a raster of one bit per pixel, with a frame of 32 pixels on each side. The
// width and height of the raster leave the frame out, so the Framed methods add 64 to cover both
// sides.
struct Page {
  Page() {
    IPWrap_CreateState(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, 0, nullptr, nullptr, &state);
    test::PagePainter painter = test::PagePainter::A4(300);
    painter.Paragraph({150, 150, 2330, 3350}, test::Prose(4000));
    const test::Picture& pixels = painter.Pixels();
    IPWrap_PixrCreate(state, pixels.width, pixels.height, 1, 300, 300, 32, &raster);
    for (int y = 0; y < pixels.height; ++y) {
      // Skips the 32 rows of the upper frame and, by adding one 32-bit word, the 32 columns of the
      // left frame. Pixel (0, 0) of the picture thus lands in the second word of row 32.
      auto* row = reinterpret_cast<uint32_t*>(raster->origin + (32 + y) * raster->bytesPerLine) + 1;
      for (int x = 0; x < pixels.width; ++x) {
        // The leftmost pixel of a word is its highest bit: x = 35 sets 0x80000000 >> 3 =
        // 0x10000000 in row[1]. Pixels of 128 and lighter leave their bit as it was.
        if (pixels.At(x, y) < 128) row[x / 32] |= 0x80000000u >> (x % 32);
      }
    }
  }
  // The raster goes first, because destroying it still needs the state.
  ~Page() {
    IPWrap_PixrDestroy(state, &raster);
    IPWrap_DestroyState(&state);
  }
  int32_t FramedWidth() const { return static_cast<int32_t>(raster->width + 64); }
  int32_t FramedHeight() const { return static_cast<int32_t>(raster->height + 64); }
  int32_t BytesPerLine() const { return static_cast<int32_t>(raster->bytesPerLine); }

  IPWState* state = nullptr;
  PIXR* raster = nullptr;
};

// Built at the first call and then shared by the benchmarks, which call it before their loops so
// that the drawing stays out of the measured time.
const Page& ThePage() {
  static const Page page;
  return page;
}

// Called back with the `user` pointer given to IPWrap_ExtractComponents, which must point to an
// int64_t.
int32_t Count(IPWState*, void* user, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, TcRun*) {
  ++*static_cast<int64_t*>(user);
  return 0;
}

void LabelComponents(benchmark::State& state) {
  const Page& page = ThePage();
  int64_t components = 0;
  for (auto _ : state) {
    // Starts again from zero in each pass, so the counter shows the components of one page and not
    // a sum over the passes.
    components = 0;
    int32_t answer = 0;
    IPWrap_ExtractComponents(page.state, page.raster->origin, page.BytesPerLine(), 32, 32,
                             static_cast<int32_t>(page.raster->width), static_cast<int32_t>(page.raster->height), 1, 1,
                             static_cast<int32_t>(state.range(0)), &components, Count, &answer);
  }
  state.counters["components"] = static_cast<double>(components);
}
BENCHMARK(LabelComponents)->Arg(kFourConnected)->Arg(kEightConnected)->Unit(benchmark::kMillisecond);

// The page into a second buffer of its size, at the same bit offset or 5 columns off, or a fill of the whole page.
void RasterOperation(benchmark::State& state) {
  const Page& page = ThePage();
  // Has the size of the framed page, so one line length serves both buffers. It is not cleared
  // between passes: later ones draw over the result of the first.
  std::vector<uint8_t> target(static_cast<size_t>(page.BytesPerLine()) * page.FramedHeight());
  const int32_t shift = static_cast<int32_t>(state.range(0));
  const bool fill = state.range(1) != 0;
  for (auto _ : state) {
    // The width loses the shift, so that a copy moved by 5 columns still ends at the page's right
    // edge and stays out of the frame. The fill takes no source and passes null.
    IPWrap_RasterOp(page.state, target.data(), page.FramedWidth(), page.FramedHeight(), 32, 32, shift, 0,
                    static_cast<int32_t>(page.raster->width) - shift, static_cast<int32_t>(page.raster->height), 1,
                    page.BytesPerLine(), fill ? kRopCodeSet : RopCode(kRopOr), fill ? nullptr : page.raster->origin,
                    page.FramedWidth(), page.FramedHeight(), 0, 0, 32, 32, 1, page.BytesPerLine());
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(RasterOperation)->Args({0, 0})->Args({5, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

void Compress(benchmark::State& state) {
  const Page& page = ThePage();
  int32_t written = 0;
  int32_t classes = 0;
  for (auto _ : state) {
    // A new context for each pass keeps the classes of one pass from reaching the next. Its
    // creation and destruction are part of the measured time.
    TcContext* context = nullptr;
    IPWrap_tcCreate(page.state, &context);
    uint8_t* blob = nullptr;
    int32_t size = 0;
    IPWrap_tcCompress(page.state, page.raster, context, &size, static_cast<int32_t>(state.range(0)), 0, 0, &blob,
                      &written);
    IPWrap_tcGetClassCount(page.state, context, kTcAllClasses, 0, &classes);
    page.state->Free(kIPWObjects, blob);
    IPWrap_tcDestroy(page.state, &context);
  }
  state.counters["blob bytes"] = written;
  state.counters["classes"] = classes;
}
BENCHMARK(Compress)->Arg(kTcExactClasses)->Arg(kTcFeatureClasses)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
