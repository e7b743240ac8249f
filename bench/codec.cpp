// Group 4 and LZW coding of a page: the first page of the image file that VELMORA_BENCH_PAGE names, or a page of
// strokes. Compare with `tiffcp -c g4`, `-c lzw` and `-c none` on the same file.
#include "codec/codec.h"

#include <benchmark/benchmark.h>
#include <velmora/library.h>

#include <cstdlib>
#include <random>

#include "image/image.h"
#include "imagefile/loading.h"

namespace velmora {
namespace {

ImagePtr Page() {
  kRecInitPart(INIT_ALL);
  auto page = std::make_unique<CImage>();
  if (const char* path = std::getenv("VELMORA_BENCH_PAGE")) {
    if (LoadImageFile(path, 0, &page) != REC_OK) std::abort();
    return page;
  }
  page->CreateCleared({2480, 3508}, kDefaultResolution, 1);
  std::mt19937 random(1);
  for (int y = 200; y < 3300; y += 50) {
    for (int x = 200; x < 2280; x += 6 + random() % 12) {
      const RECT stroke = {x, y + static_cast<int>(random() % 20), x + 4, y + 30};
      page->nsW32_SetRect(&stroke);
    }
  }
  return page;
}

void Code(benchmark::State& state, CODEC_TYPE type, bool decode) {
  const ImagePtr page = Page();
  const ImageWriteLock writing(*page);
  const COMP_IMAGEINFO image = {page->Row(0), static_cast<uint32_t>(page->Width()), page->Height(),
                                static_cast<uint32_t>(page->GetBytesPerLine()),
                                static_cast<uint16_t>(page->GetBitsPerPixel())};
  const CODEC_INFO info = type == CODEC_LZW ? LzwCodec() : Group4Codec(image.width);
  Bytes coded;
  RECERR result = CompressImage(image, info, &coded);
  for (auto _ : state) {
    if (!decode) coded.clear();
    result |= decode ? DecompressImage(coded, image, info) : CompressImage(image, info, &coded);
  }
  if (result != REC_OK) state.SkipWithError("the codec failed");
}

BENCHMARK_CAPTURE(Code, Group4Encode, CODEC_CCITT, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Code, Group4Decode, CODEC_CCITT, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Code, LzwEncode, CODEC_LZW, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Code, LzwDecode, CODEC_LZW, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
