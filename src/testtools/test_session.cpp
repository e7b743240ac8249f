/*
 * Keeps the one session, the one set of statistics and the report channel for as long as the
 * process runs. ShellReport passes each report to the installed callback, by default one that
 * prints to stdout and can wait for Enter. Log events reach the host the same way:
 * ShellLogCallback forwards those logged with kUserVisibleEvent and ends the process on fatal
 * ones.
 */
#include "testtools/test_session.h"

#include <velmora/image_files.h>
#include <velmora/page_images.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "core/log_control.h"
#include "support/diagnostics.h"

namespace velmora::testtools {

namespace {

constexpr unsigned kStatisticFlags = STS_HIDDEN | STS_TRANSIENT | STS_RESOURCE;
constexpr int kEnterLineLength = 9;

std::atomic<ReportCallback> report_callback{DefaultShellReporter};

struct ReporterState {
  std::mutex mutex;
  bool pause_on_error = false;
  bool error_printed = false;
};

ReporterState& Reporter() {
  static ReporterState state;
  return state;
}

// Runs with the reporter's mutex held, so reports from other threads wait until Enter comes. The
// line read is dropped, and end of input counts as Enter. Clearing error_printed keeps the next
// pause point from stopping again for the same error.
void PauseForEnter(ReporterState& state) {
  std::fputs("Press Enter!\n", stdout);
  std::fflush(stdout);
  char line[kEnterLineLength + 1];
  if (!std::fgets(line, sizeof line, stdin)) line[0] = 0;
  state.error_printed = false;
}

}  // namespace

extern "C" {
CIntSetting sts_TiAll("Kernel.Statistics.Times.All", kStatisticFlags, 0);
}

std::atomic<int> page_time_limit{0};
std::atomic<int64_t> page_clock_start{0};

// Multiplies before dividing to keep fractions of a second: 1500 ticks at 1000 per second give
// 1,500,000, where dividing first would give 1,000,000.
int64_t ProcessorClock() { return static_cast<int64_t>(std::clock()) * 1'000'000 / CLOCKS_PER_SEC; }

TestSession& Session() {
  static TestSession session = [] {
    TestSession fresh;
    fresh.statistics_clock = RecGetTime4Stat();
    return fresh;
  }();
  return session;
}

TestStatistics& Statistics() {
  static TestStatistics statistics;
  return statistics;
}

void FreeCurrentPage() {
  TestSession& session = Session();
  if (session.page) kRecFreeImg(session.page);
  // With the handle cleared, a second call does nothing.
  session.page = nullptr;
}

int ShellReport(int code, const char* text) { return report_callback.load()(code, text); }

void SetReportCallback(ReportCallback callback) { report_callback = callback ? callback : DefaultShellReporter; }

int DefaultShellReporter(int code, const char* text) {
  ReporterState& state = Reporter();
  const std::lock_guard lock(state.mutex);
  // The two pause codes act as commands only without a text; with one they are printed like any
  // other report.
  if (code == kReportPauseOnError && !text) {
    state.pause_on_error = true;
    return 0;
  }
  if (code == kReportPausePoint && !text) {
    if (state.error_printed && state.pause_on_error) PauseForEnter(state);
    return 0;
  }
  if (code == kReportSuccess) return 0;
  std::printf("Error: %x [%s]\n", code, text ? text : "");
  std::fflush(stdout);
  state.error_printed = true;
  if (code == kReportFatal && state.pause_on_error) {
    PauseForEnter(state);
    return kReportFatal;
  }
  return code;
}

void LogUserVisible(const std::string& message) {
  global_log().logger("%s", message);
  global_log().log_action(kUserVisibleEvent, LOG_RECORD, nullptr);
}

void FatalTestEvent(const std::string& message, int code) {
  global_log().logger("%s", message);
  global_log().log_action(code, LOG_FATAL, nullptr);
  // The log callback ends the process; without one the run cannot go on either.
  ShellReport(kReportFatal, message.c_str());
  std::_Exit(kFatalExitCode);
}

void ShellLogCallback(int code, LOG_ACTION action, const char* message) {
  // Compares by order, so actions valued below LOG_FATAL end the process too.
  if (action <= LOG_FATAL) {
    ShellReport(kReportFatal, message);
    std::fflush(stdout);
    std::_Exit(kFatalExitCode);
  }
  if (code == kUserVisibleEvent) ShellReport(kReportMessage, message);
}

void EndOnException(const char* what) {
  ShellReport(kReportFatal, what);
  std::fflush(stdout);
  std::_Exit(kFatalExitCode);
}

}  // namespace velmora::testtools
