#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/book_pages.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace velmora::test {
namespace {

// Each page is read this many times by each program, the two taking turns, so that what else the machine does falls
// on both alike.
constexpr int kPairs = 7;

// What one process took: its processor seconds (user and system, all threads), of which those in the system, its wall
// seconds, the pages of memory that it faulted in and the times that its threads gave up or lost a processor.
struct ProcessCost {
  double processor = 0, system = 0, wall = 0;
  double faults = 0, switches = 0;
};

// Runs a program to its end, its output thrown away. Nothing when it could not be started or did not succeed.
std::optional<ProcessCost> RunProcess(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
  return ProcessCost{seconds(usage.ru_utime) + seconds(usage.ru_stime), seconds(usage.ru_stime),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                     static_cast<double>(usage.ru_minflt + usage.ru_majflt),
                     static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw)};
}

double Median(std::vector<double> values) {
  std::ranges::sort(values);
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The processor seconds of each reading that the host wrote to `file`, one a line.
std::vector<double> ReadingTimes(const std::string& file) {
  std::ifstream lines(file);
  std::vector<double> times;
  for (double seconds = 0; lines >> seconds;) times.push_back(seconds);
  return times;
}

// Reads `image` in a new process of the library's host and with the `tesseract` command (one thread, `--psm 3`), in
// turns. The counters give the medians of each one's processor, system and wall seconds, page faults and context
// switches, and the median, lowest and highest ratio of the two processor times within a pair. Beside each pair the
// host reads the page twice in one process: `first_reading_cpu_s` is its first reading, from loading the page to
// writing its text, and `later_reading_cpu_s` its second, as a host that reads page after page spends on each;
// `later_ratio` is the median ratio of the second to the command within a pair. What a lone page costs beyond the
// later reading is the process's start, its first reading's loads and its stop. Without the command the host's own
// figures stand alone.
void ReadLonePage(benchmark::State& state, const std::string& image) {
  const TempFolder folder;
  const std::vector<std::string> library = {LONE_PAGE_HOST, image, folder.Path("page.txt")};
  const std::string times = folder.Path("times.txt");
  const std::vector<std::string> twice = {LONE_PAGE_HOST, image, folder.Path("pages.txt"), "2", times};
  const std::vector<std::string> peer = {"env", "OMP_THREAD_LIMIT=1", "tesseract", image, "-", "--psm", "3"};
  std::vector<ProcessCost> ours_all, theirs_all;
  std::vector<double> ratios, first_readings, later_readings, later_ratios;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; ++pair) {
      std::optional<ProcessCost> ours, theirs;
      // Which goes first changes from pair to pair, so that neither always finds the caches the other left.
      if (pair % 2) theirs = RunProcess(peer);
      ours = RunProcess(library);
      const bool read_twice = RunProcess(twice).has_value();
      if (pair % 2 == 0) theirs = RunProcess(peer);
      const std::vector<double> readings = read_twice ? ReadingTimes(times) : std::vector<double>{};
      if (!ours || readings.size() != 2) {
        state.SkipWithError("the host could not read the page");
        return;
      }
      ours_all.push_back(*ours);
      first_readings.push_back(readings[0]);
      later_readings.push_back(readings[1]);
      if (!theirs) continue;
      theirs_all.push_back(*theirs);
      ratios.push_back(ours->processor / theirs->processor);
      later_ratios.push_back(readings[1] / theirs->processor);
    }
  }
  const auto report = [&](const std::string& prefix, const std::vector<ProcessCost>& costs) {
    const auto median = [&](double ProcessCost::*figure) {
      std::vector<double> values;
      for (const ProcessCost& cost : costs) values.push_back(cost.*figure);
      return Median(values);
    };
    state.counters[prefix + "cpu_s"] = median(&ProcessCost::processor);
    state.counters[prefix + "sys_s"] = median(&ProcessCost::system);
    state.counters[prefix + "wall_s"] = median(&ProcessCost::wall);
    state.counters[prefix + "faults"] = median(&ProcessCost::faults);
    state.counters[prefix + "switches"] = median(&ProcessCost::switches);
  };
  report("", ours_all);
  state.counters["first_reading_cpu_s"] = Median(first_readings);
  state.counters["later_reading_cpu_s"] = Median(later_readings);
  if (ratios.empty()) return;
  state.counters["later_ratio"] = Median(later_ratios);
  report("tesseract_", theirs_all);
  state.counters["cpu_ratio"] = Median(ratios);
  state.counters["cpu_ratio_low"] = std::ranges::min(ratios);
  state.counters["cpu_ratio_high"] = std::ranges::max(ratios);
}

// The pages that the benchmark draws, from the fixed cost alone to a full page. They are drawn once, in a folder that
// lasts as long as the program.
const TempFolder& DrawnPages() {
  static const TempFolder* folder = new TempFolder;
  return *folder;
}

std::string DrawOnA4(const std::string& name, const std::function<void(PagePainter&)>& draw) {
  const StartedLibrary library;
  PagePainter painter = PagePainter::A4();
  draw(painter);
  const std::string file = DrawnPages().Path(name + ".tif");
  CPage page;
  page.Attach(II_ORIGINAL, ToImage(painter.Pixels(), 1));
  kRecSaveImgFU8(0, file.c_str(), FF_TIFG4, &page, II_ORIGINAL, 0);
  return file;
}

// A blank page: starting, loading, finding nothing and stopping.
void ReadBlankPage(benchmark::State& state) {
  static const std::string file = DrawOnA4("blank", [](PagePainter&) {});
  ReadLonePage(state, file);
}
BENCHMARK(ReadBlankPage)->Iterations(1)->Unit(benchmark::kSecond);

// Three lines of prose: what a page costs beyond its lines, with one recogniser loaded.
void ReadThreeLines(benchmark::State& state) {
  static const std::string file = DrawOnA4("lines", [](PagePainter& painter) {
    painter.Paragraph({200, 200, 2280, 420}, Prose(36, 7));
  });
  ReadLonePage(state, file);
}
BENCHMARK(ReadThreeLines)->Iterations(1)->Unit(benchmark::kSecond);

// A full page of prose in one column, as a book's page is.
void ReadBookPage(benchmark::State& state) {
  static const std::string file = [] {
    const StartedLibrary library;
    return DrawBookPage(DrawnPages(), 0, 300);
  }();
  ReadLonePage(state, file);
}
BENCHMARK(ReadBookPage)->Iterations(1)->Unit(benchmark::kSecond);

// Pages of the host's own, named by LONE_PAGES (separated by colons): real scans, each read as a lone page.
const bool kHostPagesRegistered = [] {
  const char* pages = std::getenv("LONE_PAGES");
  std::istringstream list(pages ? pages : "");
  for (std::string image; std::getline(list, image, ':');) {
    if (image.empty()) continue;
    benchmark::RegisterBenchmark(("ReadHostPage/" + image).c_str(),
                                 [image](benchmark::State& state) { ReadLonePage(state, image); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  return true;
}();

}  // namespace
}  // namespace velmora::test
