// JBIG2 coding of a 300 dpi page: one generic region, arithmetic (template 2 with typical prediction, as the codec
// writes pages, and without it) and MMR, the symbol coder through the codec, and a halftone page; each decoded beside
// the outside decoder `jbig2dec` on the same stream in the same run. The page is the first of the image file that
// VELMORA_BENCH_PAGE names, or a page of strokes. The outside decoder's time is the processor time of its process,
// less that of decoding a page of one pixel, which is what starting it costs; its output goes to /dev/null.
#include <benchmark/benchmark.h>
#include <velmora/library.h>

#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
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

// A page of the given size: its page information, the segments that `write` adds, and its end.
Bytes PageStream(uint32_t width, uint32_t height, const std::function<void(JB2File&, DataSink&)>& write) {
  DataSink sink;
  JB2File file;
  file.header_sink = file.data_sink = &sink;
  Segment info_segment;
  info_segment.page = 1;
  PageInfo info;
  info.width = width;
  info.height = height;
  if (jb2EncodePageInfo(file, info_segment, info) != kOk) std::abort();
  write(file, sink);
  Segment end;
  end.page = 1;
  if (jb2EncodeEOPage(file, end) != kOk) std::abort();
  return sink.Contents();
}

// Without typical prediction every row is coded, the white ones too, as some encoders write pages.
Bytes Stream(const Bitmap& page, bool mmr, bool typical_prediction = true) {
  return PageStream(page.Width(), page.Height(), [&](JB2File& file, DataSink&) {
    Segment region;
    region.type = kImmediateLosslessGeneric;
    region.page = 1;
    region.region = {page.Width(), page.Height(), 0, 0, CombinationOperator::kOr};
    GenericParams params;
    params.template_id = 2;
    params.at_x = {2};
    params.at_y = {-1};
    params.typical_prediction = typical_prediction;
    if (jb2EncodeGenRegion(file, region, page, mmr, params) != kOk) std::abort();
  });
}

void Encode(benchmark::State& state, bool mmr) {
  const Bitmap page = Page();
  size_t size = 0;
  for (auto _ : state) size = Stream(page, mmr).size();
  state.counters["bytes"] = static_cast<double>(size);
}

void Decode(benchmark::State& state, bool mmr, bool typical_prediction = true) {
  const Bitmap page = Page();
  const Bytes stream = Stream(page, mmr, typical_prediction);
  for (auto _ : state) {
    DataSource source(stream);
    PageDecoder decoder;
    if (decoder.Decode(source, {}) != kOk || !(decoder.Page() == page)) state.SkipWithError("decoding failed");
  }
}

double ChildSeconds() {
  rusage usage = {};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The processor time of one run of the outside decoder on the stream, as a file.
double OutsideSeconds(const test::TempFolder& folder, const Bytes& stream) {
  std::string file = {'\x97', 'J', 'B', '2', '\r', '\n', '\x1A', '\n', '\x01', 0, 0, 0, 1};
  file.append(stream.begin(), stream.end());
  folder.Write("page.jb2", file);
  const double before = ChildSeconds();
  if (!test::RunProgram("jbig2dec -q -t pbm -o /dev/null page.jb2", folder.Path()).Succeeded()) return -1;
  return ChildSeconds() - before;
}

// What starting the outside decoder costs: the least time that it takes for a page of one pixel.
double OutsideStart(const test::TempFolder& folder) {
  Bitmap dot;
  if (Bitmap::Create(1, 1, &dot) != kOk) std::abort();
  const Bytes stream = Stream(dot, false);
  double least = 1;
  constexpr int kRuns = 20;
  for (int i = 0; i < kRuns; ++i) least = std::min(least, OutsideSeconds(folder, stream));
  return least;
}

void TimeOutside(benchmark::State& state, const Bytes& stream) {
  test::TempFolder folder;
  const double start = OutsideStart(folder);
  for (auto _ : state) {
    const double seconds = OutsideSeconds(folder, stream);
    if (seconds < 0) state.SkipWithError("jbig2dec failed");
    state.SetIterationTime(std::max(seconds - start, 0.0));
  }
  state.counters["start_ms"] = start * 1e3;
}

void OutsideDecode(benchmark::State& state, bool mmr, bool typical_prediction = true) {
  TimeOutside(state, Stream(Page(), mmr, typical_prediction));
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

void OutsideDecodeSymbols(benchmark::State& state, bool arithmetic) {
  TimeOutside(state, SymbolStream(Page(), arithmetic));
}

// A page of gray tones as a halftone region over a pattern dictionary of `tones` tones of `side` x `side` pixels,
// from a gradient and the page's own pixels. Cells of one pixel each are the most cells that a region may hold.
Bytes HalftoneStream(const Bitmap& page, uint32_t side, uint32_t tones, Bitmap* truth) {
  const uint32_t kSide = side, kTones = tones;
  Bitmap collective;
  if (Bitmap::Create(kSide * kTones, kSide, &collective) != kOk) std::abort();
  std::vector<Bitmap> patterns(kTones);
  for (uint32_t tone = 0; tone < kTones; ++tone) {
    if (Bitmap::Create(kSide, kSide, &patterns[tone]) != kOk) std::abort();
    for (uint32_t pixel = 0; pixel < tone; ++pixel) {
      const uint32_t x = (pixel * 5) % kSide, y = ((pixel * 5) / kSide) % kSide;
      patterns[tone].SetPixel(x, y);
      collective.SetPixel(kSide * tone + x, y);
    }
  }
  const uint32_t columns = page.Width() / kSide, rows = page.Height() / kSide;
  std::vector<uint32_t> cells(size_t{columns} * rows);
  if (Bitmap::Create(kSide * columns, kSide * rows, truth) != kOk) std::abort();
  for (uint32_t row = 0; row < rows; ++row) {
    for (uint32_t column = 0; column < columns; ++column) {
      const uint32_t gradient = column * kTones / columns;
      uint32_t& cell = cells[size_t{row} * columns + column];
      cell = page.Pixel(kSide * column, kSide * row) ? kTones - 1 : gradient;
      DgpBlat_blitPackedOp(*truth, patterns[cell], kSide * column, kSide * row, RasterOp::kOr);
    }
  }
  const auto put32 = [](Bytes& data, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(value >> shift));
  };
  GenericParams params;
  params.at_x = {3, -3, 2, -2};
  params.at_y = {-1, -1, -2, -2};
  Bytes dictionary = {0, static_cast<uint8_t>(kSide), static_cast<uint8_t>(kSide)};  // arithmetic, template 0
  put32(dictionary, kTones - 1);
  {
    GenericParams pattern_params = params;
    pattern_params.at_x[0] = -static_cast<int32_t>(kSide);
    pattern_params.at_y[0] = 0;
    MqEncoder mq(&dictionary);
    std::vector<uint8_t> contexts(jb2GenRegNumContexts(0));
    jb2ArithEncodeImagePacked(collective, pattern_params, contexts, mq);
    mq.Flush();
  }
  Bytes region;
  for (const uint32_t value : {truth->Width(), truth->Height(), 0u, 0u}) put32(region, value);
  region.push_back(0);  // OR
  region.push_back(0);  // arithmetic, template 0, no skipping, OR, white
  for (const uint32_t value : {columns, rows, 0u, 0u}) put32(region, value);
  for (const uint32_t byte : {kSide, 0u, 0u, 0u}) region.push_back(static_cast<uint8_t>(byte));  // the grid vector
  {
    MqEncoder mq(&region);
    std::vector<uint8_t> contexts(jb2GenRegNumContexts(0));
    Bitmap plane;
    if (Bitmap::Create(columns, rows, &plane) != kOk) std::abort();
    for (auto bit = static_cast<uint32_t>(std::bit_width(kTones - 1)); bit-- > 0;) {
      plane.Clear();
      for (size_t i = 0; i < cells.size(); ++i) {
        const uint32_t gray = cells[i] ^ (cells[i] >> 1);
        if (gray >> bit & 1) plane.SetPixel(static_cast<uint32_t>(i % columns), static_cast<uint32_t>(i / columns));
      }
      jb2ArithEncodeImagePacked(plane, params, contexts, mq);
    }
    mq.Flush();
  }
  return PageStream(truth->Width(), truth->Height(), [&](JB2File& file, DataSink& sink) {
    const auto raw = [&](uint8_t type, const Bytes& data, std::vector<uint32_t> referred) {
      Segment segment;
      segment.number = file.TakeSegmentNumber();
      segment.type = type;
      segment.page = 1;
      segment.referred = std::move(referred);
      segment.data_length = static_cast<uint32_t>(data.size());
      const size_t mark = jb2EncodeSegmentHeader(file, segment);
      sink.Write(data);
      jb2EncodeSegmentHeaderDataLength(file, segment, mark);
      return segment.number;
    };
    const uint32_t number = raw(kPatternDictionary, dictionary, {});
    raw(kImmediateLosslessHalftone, region, {number});
  });
}

void DecodeHalftone(benchmark::State& state, uint32_t side, uint32_t tones) {
  Bitmap truth;
  const Bytes stream = HalftoneStream(Page(), side, tones, &truth);
  for (auto _ : state) {
    DataSource source(stream);
    PageDecoder decoder;
    if (decoder.Decode(source, {}) != kOk || !(decoder.Page() == truth)) state.SkipWithError("decoding failed");
  }
}

void OutsideDecodeHalftone(benchmark::State& state, uint32_t side, uint32_t tones) {
  Bitmap truth;
  TimeOutside(state, HalftoneStream(Page(), side, tones, &truth));
}

BENCHMARK_CAPTURE(EncodeSymbols, Arithmetic, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeSymbols, Huffman, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeSymbols, Arithmetic, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeSymbols, Huffman, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Arithmetic, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Mmr, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Arithmetic, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Mmr, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, ArithmeticEveryRow, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutsideDecode, Arithmetic, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutsideDecode, Mmr, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutsideDecode, ArithmeticEveryRow, false, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutsideDecodeSymbols, Arithmetic, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutsideDecodeSymbols, Huffman, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeHalftone, FourPixelCells, 4, 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeHalftone, OnePixelCells, 1, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutsideDecodeHalftone, FourPixelCells, 4, 16)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OutsideDecodeHalftone, OnePixelCells, 1, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
