#include <benchmark/benchmark.h>
#include <velmora/velmora.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// A scanned letter page, added to one PDF document by a conversion of its own each time, as a batch exports its pages.
// The counters give the milliseconds that the first and the last pages cost and the bytes of the document: a page
// costs the same however long the document has grown when the two stay close.
void AppendPagesToOnePdf(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  constexpr int kMeasured = 10;
  const StartedLibrary library;
  const TempFolder folder;
  PagePainter painter(2550, 3300);
  painter.Paragraph({200, 200, 2350, 3100}, Prose(400));
  const std::string scan = folder.Path("page.pbm");
  WritePnm(*ToImage(painter.Pixels()), scan);
  HPAGE page = nullptr;
  if (Failed(kRecLoadImgFU8(0, scan.c_str(), &page, 0))) return state.SkipWithError("the page does not load");
  kRecSetDTXTFormat(0, DTXT_PDFIOT);
  const std::string document = folder.Path("document.pdf");
  double first_ms = 0, last_ms = 0;
  for (auto _ : state) {
    std::filesystem::remove(document);
    first_ms = last_ms = 0;
    for (int i = 0; i < pages; ++i) {
      const auto start = std::chrono::steady_clock::now();
      kRecConvert2DTXTU8(0, &page, 1, document.c_str());
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (i < kMeasured) first_ms += ms / kMeasured;
      if (i >= pages - kMeasured) last_ms += ms / kMeasured;
    }
  }
  state.counters["ms_per_page_first_10"] = first_ms;
  state.counters["ms_per_page_last_10"] = last_ms;
  state.counters["document_bytes"] = static_cast<double>(std::filesystem::file_size(document));
  kRecFreeImg(page);
}
BENCHMARK(AppendPagesToOnePdf)->Arg(20)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velmora::test
