#include <benchmark/benchmark.h>
#include <velmora/velmora.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/book_pages.h"
#include "engines/reader/recognizer.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// A figure of the process's status, in megabytes for memory: "VmRSS:", "VmHWM:", "Threads:".
double StatusFigure(std::string_view key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key)) return std::stod(line.substr(key.size())) / (key.starts_with("Vm") ? 1024 : 1);
  }
  return 0;
}

double ResidentMegabytes() { return StatusFigure("VmRSS:"); }

double ProcessorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What one threaded batch took: its wall and processor seconds, the peak of the process's resident memory while it
// ran, in megabytes, the most threads that it ran at once, and the recognisers that its readers had loaded at its end.
struct BatchFigures {
  double wall = 0, processor = 0, peak = 0, threads = 0, recognizers = 0;
};

BatchFigures MeasureBatch(const std::vector<const char*>& names, const std::string& document) {
  BatchFigures figures;
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak of resident memory starts again from here
  std::atomic<bool> reading = true;
  std::thread census([&] {
    for (; reading; std::this_thread::sleep_for(std::chrono::milliseconds(5)))
      figures.threads = std::max(figures.threads, StatusFigure("Threads:") - 1);
  });
  const double processor_before = ProcessorSeconds(RUSAGE_SELF);
  const auto start = std::chrono::steady_clock::now();
  kRecProcessPagesExU8(0, document.c_str(), names.data(), nullptr, nullptr, nullptr);
  figures.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.processor = ProcessorSeconds(RUSAGE_SELF) - processor_before;
  reading = false;
  census.join();
  figures.peak = StatusFigure("VmHWM:");
  figures.recognizers = reader::LoadedRecognizers();
  std::remove(document.c_str());
  return figures;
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

// Drawn pages of prose, a little over one for each core, read in one batch on all cores beside the `tesseract` command
// run as one process a core on the same pages, in the same run. The counters give the wall and processor times of
// both, their ratios, the batch's peak memory and the most threads that it ran at once. Without the command the
// batch's own figures stand alone.
void ReadBatchBesideTesseract(benchmark::State& state) {
  const StartedLibrary library;
  const TempFolder folder;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const int pages = cores + cores * 3 / 5;  // two rounds, the second short, as a batch of scans tends to be
  std::vector<std::string> files;
  for (int i = 0; i < pages; ++i) files.push_back(DrawBookPage(folder, i, 250 + 25 * (i % 5)));
  std::vector<const char*> names;
  for (const std::string& file : files) names.push_back(file.c_str());
  names.push_back(nullptr);
  const std::string document = folder.Path("document.txt");

  BatchFigures figures;
  for (auto _ : state) figures = MeasureBatch(names, document);
  const auto [wall, processor, peak, threads, recognizers] = figures;
  state.counters["wall_s"] = wall;
  state.counters["cpu_s"] = processor;
  state.counters["peak_MB"] = peak;
  state.counters["threads"] = threads;
  state.counters["recognizers"] = recognizers;

  const std::string list = folder.Path("pages.list");
  {
    std::ofstream out(list);
    for (const std::string& file : files) out << file << '\n';
  }
  const std::string command = "xargs -a " + list + " -P" + std::to_string(cores) +
                              " -I{} env OMP_THREAD_LIMIT=1 tesseract {} - --psm 3 >/dev/null 2>&1";
  const double children_before = ProcessorSeconds(RUSAGE_CHILDREN);
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return;
  const double peer_wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double peer_processor = ProcessorSeconds(RUSAGE_CHILDREN) - children_before;
  state.counters["tesseract_wall_s"] = peer_wall;
  state.counters["tesseract_cpu_s"] = peer_processor;
  state.counters["wall_ratio"] = wall / peer_wall;
  state.counters["cpu_ratio"] = processor / peer_processor;
}
BENCHMARK(ReadBatchBesideTesseract)->Iterations(1)->Unit(benchmark::kSecond);

// Batches of 4 to 384 drawn book pages, the same eight pages over and over, as a batch of scans is. The counters give
// each batch's wall and processor seconds a page, its peak memory, the most threads that it ran at once and the
// recognisers loaded at its end: a batch's memory is flat when a long batch peaks where a short one does, with as many
// recognisers. Each batch begins once the readers of the one before have ended, as in a process of its own.
void ReadBatchesOfGrowingLength(benchmark::State& state) {
  constexpr int kDrawnPages = 8;
  constexpr auto kReadersIdleLife = std::chrono::seconds(11);  // a reader that finds no lines for ten seconds ends
  const StartedLibrary library;
  const TempFolder folder;
  std::vector<std::string> files;
  for (int i = 0; i < kDrawnPages; ++i) files.push_back(DrawBookPage(folder, i, 200 + 40 * i));
  const int pages = static_cast<int>(state.range(0));
  std::vector<const char*> names;
  for (int i = 0; i < pages; ++i) names.push_back(files[i % kDrawnPages].c_str());
  names.push_back(nullptr);
  const std::string document = folder.Path("document.txt");
  BatchFigures figures;
  for (auto _ : state) {
    std::this_thread::sleep_for(kReadersIdleLife);
    figures = MeasureBatch(names, document);
  }
  state.counters["wall_s_a_page"] = figures.wall / pages;
  state.counters["cpu_s_a_page"] = figures.processor / pages;
  state.counters["peak_MB"] = figures.peak;
  state.counters["threads"] = figures.threads;
  state.counters["recognizers"] = figures.recognizers;
}
BENCHMARK(ReadBatchesOfGrowingLength)->Arg(4)->Arg(24)->Arg(96)->Arg(384)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velmora::test
