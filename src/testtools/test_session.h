// What the test shell, the runner, the image step and the page tests share for the life of the process: the current
// page and what is known of it, the phase times, the runner's position in a file set, and the report channel to the
// host.
#pragma once

#include <velmora/image_file_types.h>
#include <velmora/image_types.h>
#include <velmora/types.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "core/log_control.h"
#include "support/settings/setting.h"

namespace velmora::testtools {

// A phase time that several calls add to: the start of the running call and the milliseconds summed so far.
struct PhaseTime {
  int64_t start = 0;
  int64_t milliseconds = 0;
};

struct TestSession {
  HPAGE page = nullptr;
  std::string file_name;
  IMG_INFO info = {};
  IMF_FORMAT format = FF_TIFNO;

  // The page's own path and page number, given back to it after a manipulation replaced the page.
  std::string kept_path;
  int kept_page = 0;

  // Milliseconds of the current page.
  int64_t load_time = 0;
  int64_t preprocess_time = 0;
  PhaseTime zoning;
  int64_t recognition_time = 0;  // the recognition calls alone, without the text export
  PhaseTime export_time;
  int64_t total_test_time = 0;

  // The runner's file set.
  bool first_page_done = false;
  bool appending = false;
  bool export_pending = false;
  bool page_done = false;

  // Whether tunables or settings changed since the last image step.
  bool settings_changed = false;

  // The time-statistics stamp of the last image step.
  int statistics_clock = 0;
  int times_tree_pages = 0;
};

TestSession& Session();

// Frees the current page, if there is one.
void FreeCurrentPage();

// The watchdog reads these without a lock: seconds of processor time that the page may take (0: no limit), and the
// processor clock at the start of its image step.
extern std::atomic<int> page_time_limit;
extern std::atomic<int64_t> page_clock_start;
// Microseconds of processor time of the process.
int64_t ProcessorClock();

// The records that the times tree and the page tests keep their maxima and texts in.
struct TestStatistics {
  struct Maximum {
    unsigned value = 0;
    std::string text;
    bool changed = false;
  };
  Maximum total;
  Maximum processor;
  Maximum difference;
  std::string languages;
};
TestStatistics& Statistics();

extern "C" {
// The sum of all time statistics that the page tests have measured.
extern CIntSetting sts_TiAll;
}

// ---- Reports to the host ----

using ReportCallback = int (*)(int code, const char* text);

enum ReportCode : int {
  kReportSuccess = 0,
  kReportFatal = 0x8102,
  kReportInitFailed = 0x8103,
  kReportNoValue = 0x8105,
  kReportEndOfList = 0x8106,
  kReportBadArgument = 0x205,
  kReportNoMemory = 0x80,
  kReportMessage = -1,
  kReportPauseOnError = -2,
  kReportPausePoint = -3,
  kReportImageFailed = 0x2F6,
  kReportNoPage = 0x1F9,
  kReportTestFailed = 0xFF,
};

// The code with which the test tools log the failures that the host is to see.
constexpr int kUserVisibleEvent = 12345;
// The exit code of a run that ends on a fatal event, a time-out or a quit request.
constexpr int kFatalExitCode = 2;

int ShellReport(int code, const char* text = nullptr);
void SetReportCallback(ReportCallback callback);
int DefaultShellReporter(int code, const char* text);

// Logs a message with kUserVisibleEvent, which the log callback forwards to the host.
void LogUserVisible(const std::string& message);
// Logs a fatal event: the log callback reports it and ends the process.
[[noreturn]] void FatalTestEvent(const std::string& message, int code = kUserVisibleEvent);
// The logger's event callback of the shell and the runner.
void ShellLogCallback(int code, LOG_ACTION action, const char* message);
// Reports a fatal exception and ends the process.
[[noreturn]] void EndOnException(const char* what);

}  // namespace velmora::testtools
