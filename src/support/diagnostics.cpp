/*
 * Keeps process-wide diagnostic switches in atomics, so that threads can set and read them without
 * a lock. The time method decides which clock a stamp comes from, and the layout switch whether a
 * memory line is logged. Check points and the layout log share one measure of the heap, so their
 * figures can be compared.
 */
#include "support/diagnostics.h"

#include <malloc.h>

#include <cstdio>
#include <fstream>

#include "support/log.h"
#include "support/system.h"

namespace velmora {

namespace {

std::atomic<TimeMethod> time_method{TimeMethod::kWallClock};
std::atomic<bool> layout_on{false};
std::atomic<InvalidParameterCallback> invalid_parameter{nullptr};

enum LayoutLevel { kLayoutOff = 0, kLayoutLargePages = 1, kLayoutAlways = 2 };

size_t HeapInUse() {
  // Blocks that malloc maps on their own are counted in hblkhd and not in uordblks, so both are
  // needed.
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/statm");
  long pages = 0, resident = 0;
  // The second field counts pages: 2560 resident pages give 10240 kB.
  if (!(status >> pages >> resident)) return 0;
  constexpr long kKilobytesPerPage = 4;
  return resident * kKilobytesPerPage;
}

}  // namespace

std::atomic<int> EmergencyTermination{0};

void RecSetTimeMethod(int method) {
  time_method = method == static_cast<int>(TimeMethod::kProcessor) ? TimeMethod::kProcessor : TimeMethod::kWallClock;
}

// Stamps of different clocks cannot be subtracted, so the method must stay the same between the
// two ends of an interval.
int RecGetTime4Stat() {
  return static_cast<int>(time_method == TimeMethod::kProcessor ? RecGetTimeCPU() : RecGetTime());
}

unsigned RecTime4Stat_split(int statistic, int part) { return part == 0 ? static_cast<unsigned>(statistic) : 0; }

void CRmCheckPoint::SetCheckPointNow() { heap_bytes_ = HeapInUse(); }

void CRmCheckPoint::DumpAfterThis(const Dumper& dumper) const {
  // The result is net growth: 1000 bytes then and 1500 now give 500, while 900 now gives 0 instead
  // of wrapping round.
  const size_t now = HeapInUse();
  char line[128];
  std::snprintf(line, sizeof line, "heap: %zu bytes allocated after the check point are still in use\n",
                now > heap_bytes_ ? now - heap_bytes_ : 0);
  dumper(line);
}

void CRmCheckPoint::DumpBeforeThis(const Dumper& dumper) const {
  char line[128];
  std::snprintf(line, sizeof line, "heap: %zu bytes were in use at the check point\n", heap_bytes_);
  dumper(line);
}

void CRmCheckPoint::DefaultDumper(const char* line) { std::fputs(line, stdout); }

bool RmLogMemoryLayoutEnable(int level, bool large_page) {
  const bool on = level >= kLayoutAlways || (level == kLayoutLargePages && large_page);
  layout_on = on;
  return on;
}

int RmLogMemoryLayout(const char* label, const void* page) {
  if (!layout_on) return 0;
  Log(LogModule::kTools, LogLevel::kError, "memory %-4s heap %zu bytes, resident %ld kB, page %p", label ? label : "",
      HeapInUse(), ResidentKilobytes(), page);
  return 1;
}

int RmLogMemoryLayoutHPAGE(const void* page) { return RmLogMemoryLayout("Page", page); }

void set_invalid_parameter_CB(InvalidParameterCallback callback) { invalid_parameter = callback; }

void ReportInvalidParameter(const char* text) {
  // Loaded once, so that another thread's reset to null cannot fall between the test and the call.
  if (const InvalidParameterCallback callback = invalid_parameter) callback(text);
}

}  // namespace velmora
