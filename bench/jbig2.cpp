// JBIG2 coding of a 300 dpi page: one generic region, arithmetic (template 2 with typical prediction, as the codec
// writes pages) and MMR, and the symbol coder through the codec; beside the outside decoder `jbig2dec` on the same
// files in the same run. The page is the first of
// the image file that VELMORA_BENCH_PAGE names, or a page of strokes. The outside decoder's time includes starting
// its process and writing its output file.
#include <benchmark/benchmark.h>
#include <velmora/library.h>

#include <cstdlib>
#include <random>

#include "codec/codec.h"
#include "codec/jbig2/page_decoder.h"
#include "image/image.h"
#include "imagefile/loading.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using namespace jbig2;

Bitmap Page() {
  kRecInitPart(INIT_ALL);
  auto image = std::make_unique<CImage>();
  if (const char* path = std::getenv("VELMORA_BENCH_PAGE")) {
    if (LoadImageFile(path, 0, &image) != REC_OK) std::abort();
  } else {
    image->CreateCleared({2480, 3508}, kDefaultResolution, 1);
    std::mt19937 random(1);
    for (int y = 200; y < 3300; y += 50) {
      for (int x = 200; x < 2280; x += 6 + random() % 12) {
        const RECT stroke = {x, y + static_cast<int>(random() % 20), x + 4, y + 30};
        image->nsW32_SetRect(&stroke);
      }
    }
  }
  const ImageReadLock reading(*image);
  Bitmap page;
  if (Bitmap::Create(image->Width(), image->Height(), &page) != kOk) std::abort();
  for (int y = 0; y < image->Height(); ++y) {
    const uint8_t* row = image->Row(y);
    uint32_t* words = page.Row(y);
    for (int i = 0; i < (image->Width() + 7) / 8; ++i) words[i / 4] |= uint32_t{row[i]} << (24 - 8 * (i % 4));
    if (page.Width() % 32) words[page.WordsPerRow() - 1] &= ~(~0u >> (page.Width() % 32));
  }
  return page;
}

Bytes Stream(const Bitmap& page, bool mmr) {
  DataSink sink;
  JB2File file;
  file.header_sink = file.data_sink = &sink;
  Segment info_segment;
  info_segment.page = 1;
  PageInfo info;
  info.width = page.Width();
  info.height = page.Height();
  if (jb2EncodePageInfo(file, info_segment, info) != kOk) std::abort();
  Segment region;
  region.type = kImmediateLosslessGeneric;
  region.page = 1;
  region.region = {page.Width(), page.Height(), 0, 0, CombinationOperator::kOr};
  GenericParams params;
  params.template_id = 2;
  params.at_x = {2};
  params.at_y = {-1};
  params.typical_prediction = true;
  if (jb2EncodeGenRegion(file, region, page, mmr, params) != kOk) std::abort();
  Segment end;
  end.page = 1;
  if (jb2EncodeEOPage(file, end) != kOk) std::abort();
  return sink.Contents();
}

void Encode(benchmark::State& state, bool mmr) {
  const Bitmap page = Page();
  size_t size = 0;
  for (auto _ : state) size = Stream(page, mmr).size();
  state.counters["bytes"] = static_cast<double>(size);
}

void Decode(benchmark::State& state, bool mmr) {
  const Bitmap page = Page();
  const Bytes stream = Stream(page, mmr);
  for (auto _ : state) {
    DataSource source(stream);
    PageDecoder decoder;
    if (decoder.Decode(source, {}) != kOk || !(decoder.Page() == page)) state.SkipWithError("decoding failed");
  }
}

void OutsideDecode(benchmark::State& state, bool mmr) {
  const Bytes stream = Stream(Page(), mmr);
  test::TempFolder folder;
  std::string file = {'\x97', 'J', 'B', '2', '\r', '\n', '\x1A', '\n', '\x01', 0, 0, 0, 1};
  file.append(stream.begin(), stream.end());
  folder.Write("page.jb2", file);
  for (auto _ : state) {
    if (!test::RunProgram("jbig2dec -q -t pbm -o page.pbm page.jb2", folder.Path()).Succeeded()) {
      state.SkipWithError("jbig2dec failed");
    }
  }
}

// The page through the codec, as symbols and a text region.
Bytes SymbolStream(const Bitmap& page, bool arithmetic) {
  Bytes rows;
  const uint32_t row_bytes = (page.Width() + 7) / 8;
  for (uint32_t y = 0; y < page.Height(); ++y) {
    for (uint32_t i = 0; i < row_bytes; ++i)
      rows.push_back(static_cast<uint8_t>(page.Row(y)[i / 4] >> (24 - 8 * (i % 4))));
  }
  const COMP_IMAGEINFO image = {rows.data(), page.Width(), static_cast<int32_t>(page.Height()), row_bytes, 1};
  CODEC_INFO info = CodecOfType(CODEC_JBIG2);
  info.params.jbig2 = {page.Width(), page.Height(), 300, 300, 1, 0, 0, {}, arithmetic, 1, 1, 0};
  Bytes coded;
  if (CompressImage(image, info, &coded) != REC_OK) std::abort();
  return coded;
}

void EncodeSymbols(benchmark::State& state, bool arithmetic) {
  const Bitmap page = Page();
  size_t size = 0;
  for (auto _ : state) size = SymbolStream(page, arithmetic).size();
  state.counters["bytes"] = static_cast<double>(size);
}

void DecodeSymbols(benchmark::State& state, bool arithmetic) {
  const Bitmap page = Page();
  const Bytes stream = SymbolStream(page, arithmetic);
  for (auto _ : state) {
    DataSource source(stream);
    PageDecoder decoder;
    if (decoder.Decode(source, {}) != kOk || !(decoder.Page() == page)) state.SkipWithError("decoding failed");
  }
}

BENCHMARK_CAPTURE(EncodeSymbols, Arithmetic, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeSymbols, Huffman, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeSymbols, Arithmetic, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeSymbols, Huffman, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Arithmetic, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Mmr, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Arithmetic, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Mmr, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutsideDecode, Arithmetic, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutsideDecode, Mmr, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
