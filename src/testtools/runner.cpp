#include "testtools/runner.h"

#include <velmora/image_files.h>
#include <velmora/library.h>
#include <velmora/page_images.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/log_control.h"
#include "core/testing/info_values.h"
#include "core/tunables/by_name.h"
#include "support/diagnostics.h"
#include "support/system.h"
#include "testtools/export_document.h"
#include "testtools/named_settings.h"
#include "testtools/page_test.h"
#include "testtools/shell.h"
#include "testtools/test_image.h"
#include "testtools/test_setup.h"
#include "testtools/test_tunables.h"

namespace velmora::testtools {

namespace {

constexpr int kLastPage = 9999;
constexpr int kEveryPage = 100;
constexpr int kSummaryPages = 50;
constexpr int kInitFailedEvent = 999;
constexpr int kReadMode = 0;

struct RunnerState {
  bool started = false;
  int processed_pages = 0;
  int summary_base = 0;
  int64_t run_clock = 0;
  int64_t run_time = 0;
};

RunnerState& Runner() {
  static RunnerState state;
  return state;
}

void SetIfGiven(ARRAY_THRESHOLD& tunable, const char* value) {
  if (value && *value) tunable = value;
}

int CountPages(const char* file) {
  HIMGFILE handle = nullptr;
  if (kRecOpenImgFileU8(file, &handle, kReadMode, FF_ASFILE) != REC_OK) return -1;
  int count = 0;
  const RECERR counted = kRecGetImgFilePageCount(handle, &count);
  kRecCloseImgFile(handle);
  return counted == REC_OK ? count : -1;
}

// Clears the dump patterns that would name one file for every page.
void ClearPatternSaveTiff() {
  for (const char* name : {"save_tiff", "save_tiffA"}) {
    if (TunableText(name).find('*') != std::string::npos) SetTunableText(name, "");
  }
}

void PrintMaximum(const char* label, TestStatistics::Maximum& maximum) {
  if (maximum.changed) std::printf("%s%s\n", label, maximum.text.c_str());
  maximum.changed = false;
}

std::string WithoutLeadingBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

void PrintMaxima() {
  RunnerState& runner = Runner();
  TestStatistics& statistics = Statistics();
  if (print_sts_max) {
    PrintMaximum("Max CPU:       ", statistics.processor);
    PrintMaximum("Max time:           ", statistics.total);
    PrintMaximum("Max diff:                ", statistics.difference);
  }
  if (runner.processed_pages >= kSummaryPages) {
    std::printf("%-5d Max time:%s %s %s\n", runner.processed_pages + runner.summary_base,
                statistics.processor.text.c_str(), WithoutLeadingBlanks(statistics.total.text).c_str(),
                WithoutLeadingBlanks(statistics.difference.text).c_str());
    runner.processed_pages -= kSummaryPages;
    runner.summary_base += kSummaryPages;
  }
}

void RunPage(const char* file, int page, std::optional<CRmCheckPoint>& checkpoint) {
  TestSession& session = Session();
  const int repeats = process_repeat > 0 ? process_repeat.Get() : 1;
  const int number = page + 1;
  const int leak_page = std::abs(log_memory_leak.Get()), all_page = std::abs(log_memory_all.Get());
  for (int repeat = 0; repeat < repeats; ++repeat) {
    if (log_memory_leak != 0 && number == leak_page) checkpoint->SetCheckPointNow();
    LoadTestImage(nullptr, file);
    RunPageTest(nullptr, arg_o.c_str());
    FreeCurrentPage();
    if (log_memory_leak != 0 && number >= leak_page) {
      checkpoint->DumpAfterThis();
      // A positive page examines each later page alone; a negative one lets the leaks of all pages add up.
      if (log_memory_leak > 0) checkpoint->SetCheckPointNow();
    }
    if (log_memory_all != 0 && number >= all_page) checkpoint->DumpBeforeThis();
    ++Runner().processed_pages;
    session.first_page_done = true;
    session.appending = true;
  }
}

}  // namespace

PageRange ChoosePages(int requested, int count) {
  if (requested >= 0 && requested != kLastPage) return {requested, requested, true};
  if (count < 0) return {requested, requested, true};
  if (requested == kLastPage) return {count - 1, count - 1, true};
  return {-requested - 1, count - 1, false};
}

void RunnerLogCallback(int code, LOG_ACTION action, const char* message) { ShellLogCallback(code, action, message); }

extern "C" void dtk_init_pages(const char* e, const char* o, const char* l, const char* options) try {
  TestSession& session = Session();
  RunnerState& runner = Runner();
  session.first_page_done = false;
  session.export_pending = true;
  SetIfGiven(arg_e, e);
  SetIfGiven(arg_o, o);
  SetIfGiven(arg_l, l);
  if (!runner.started) {
    runner.started = true;
    global_log().set_callback(RunnerLogCallback);
    if (arg_e.text() == "-w") ShellReport(kReportPauseOnError);
    if (CoreTestInit(InitMode::kStart, nullptr, options) != 0) FatalTestEvent("Init failed!", kInitFailedEvent);
  } else {
    ApplyOptionLine(options);
  }
  session.total_test_time = 0;
  if (print_csv_times) {
    std::fputs("FileName\tFullTime\tLoad\tPreProc\tZoning\tRecognition\tExport\n", stdout);
    std::fflush(stdout);
  }
  runner.run_time = 0;
  runner.run_clock = RecGetTime();
} catch (...) {
  EndOnException("Exception");
}

extern "C" void dtk_run_onepage(const char* file, const char* p, const char* t, const char* z) {
  SetIfGiven(arg_p, p);
  SetIfGiven(arg_t, t);
  SetIfGiven(arg_z, z);
  const int requested = page_number;
  const std::optional<int> document_page = get_int_value("xdc_page_number");
  const bool follow_document_page = document_page == -1;
  const bool single = requested >= 0 && requested != kLastPage;
  const int count = single ? -1 : CountPages(file);
  PageRange range = ChoosePages(requested, count);
  if (print_csv_times) range.quiet = true;
  if (!print_csv_times && count >= 0) {
    if (requested < 0 && process_probability == kEveryPage) {
      std::printf("Processing %d pages in %s\n", count - range.first, file);
    } else if (requested == kLastPage) {
      std::printf("Processing page #%d in %s\n", count, file);
    }
  }
  ClearPatternSaveTiff();
  std::optional<CRmCheckPoint> checkpoint(std::in_place);
  Session().appending = false;
  for (int page = range.first; page <= range.last; ++page) {
    if (rm_rand(0, kEveryPage - 1) >= process_probability) continue;
    page_number = page;
    if (follow_document_page) set_value("xdc_page_number", std::to_string(page).c_str());
    if (!range.quiet) {
      if (process_probability == kEveryPage) {
        std::printf("Page #%d\n", page);
      } else {
        std::printf("Page #%d of %s\n", page, file);
      }
    }
    std::fflush(stdout);
    Session().page_done = true;
    RunPage(file, page, checkpoint);
  }
  page_number = requested;
  if (follow_document_page) set_value("xdc_page_number", std::to_string(requested).c_str());
}

extern "C" void dtk_finish_pages() {
  TestSession& session = Session();
  RunnerState& runner = Runner();
  if (session.first_page_done && session.page_done) {
    session.export_pending = false;
    if (!save_output.empty()) {
      const int64_t start = RecGetTime();
      const RECERR result = ExportViaQuorvantor(nullptr, nullptr, nullptr, output_format.c_str(), save_output.c_str());
      ReportTime(Info_ExportTime, RecGetTime() - start);
      if (result != REC_OK) {
        std::string text;
        FormatLastError(result, text, nullptr);
        ShellReport(kReportTestFailed, text.c_str());
      }
    }
  }
  PrintMaxima();
  if (print_csv_times) {
    const int64_t now = RecGetTime();
    runner.run_time += now - runner.run_clock;
    runner.run_clock = now;
    std::printf("Total time:\t%d\t%d\t\t\t\t\n", static_cast<int>(runner.run_time),
                static_cast<int>(session.total_test_time));
  }
  std::fflush(stdout);
  session.first_page_done = false;
  session.export_pending = true;
}

extern "C" int dtk_quit_pages() {
  QuitTest(nullptr);
  return ShellReport(kReportPausePoint);
}

extern "C" void dtk_quit_and_exit() {
  EmergencyTermination = 1;
  ShellReport(kReportPausePoint);
  std::fflush(stdout);
  std::_Exit(kFatalExitCode);
}

}  // namespace velmora::testtools
