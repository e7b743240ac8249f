#include <benchmark/benchmark.h>
#include <velmora/velmora.h>

#include <fstream>
#include <string>
#include <vector>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// The resident memory of the process, in megabytes.
double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// A small drawn page read 500 times in one threaded batch. The counters show the resident memory after each hundred
// pages, and the pages still alive at the end: memory is flat when the figures stay close and no page is left.
void ReadFiveHundredPages(benchmark::State& state) {
  constexpr int kPages = 500, kEvery = 100;
  const StartedLibrary library;
  const TempFolder folder;
  PagePainter painter(1200, 400);
  painter.Paragraph({60, 60, 1140, 340}, Prose(20));
  const std::string page = folder.Path("page.pbm");
  WritePnm(*ToImage(painter.Pixels()), page);
  std::vector<const char*> names(kPages, page.c_str());
  names.push_back(nullptr);
  const std::string document = folder.Path("document.txt");
  struct Progress {
    int pages = 0;
    std::vector<double> memory;
  } progress;
  const auto page_done = [](INTBOOL, void* context, const char**) -> INTBOOL {
    Progress& progress = *static_cast<Progress*>(context);
    if (++progress.pages % kEvery == 0) progress.memory.push_back(ResidentMegabytes());
    return true;
  };
  for (auto _ : state) {
    progress = {};
    kRecProcessPagesExU8(0, document.c_str(), names.data(), page_done, &progress, nullptr);
    std::remove(document.c_str());
  }
  for (size_t i = 0; i < progress.memory.size(); ++i)
    state.counters["rss_MB_after_" + std::to_string((i + 1) * kEvery)] = progress.memory[i];
  state.counters["pages_alive"] = LivePageCount();
}
BENCHMARK(ReadFiveHundredPages)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velmora::test
