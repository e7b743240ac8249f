// What a developer's test run asks of the process: time statistics, memory check points, the memory-layout log, the
// emergency-termination flag and the invalid-parameter hook.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmora {

// Which clock the time statistics read.
enum class TimeMethod { kWallClock = 0, kProcessor = 1 };
void RecSetTimeMethod(int method);

// A stamp of the time statistics in milliseconds, and the two parts of a statistic built from such stamps: part 0 is
// its total time, part 1 the processor time kept beside it (0, since a statistic holds one clock's sum).
int RecGetTime4Stat();
unsigned RecTime4Stat_split(int statistic, int part);

// The heap in use at a moment, and what has been allocated since and is still held.
class CRmCheckPoint {
 public:
  using Dumper = std::function<void(const char* line)>;

  CRmCheckPoint() { SetCheckPointNow(); }

  void SetCheckPointNow();
  // Both describe the heap in one line each: DumpAfterThis what was allocated after the check point and is still in
  // use, DumpBeforeThis what was in use at it.
  void DumpAfterThis(const Dumper& dumper = DefaultDumper) const;
  void DumpBeforeThis(const Dumper& dumper = DefaultDumper) const;

  static void DefaultDumper(const char* line);

 private:
  size_t heap_bytes_ = 0;
};

// The memory-layout log writes one line per call, with the heap in use, the resident size and the page, while its
// level asks for it: 0 never, 1 for large pages only, 2 or more always. It goes to the library's log.
bool RmLogMemoryLayoutEnable(int level, bool large_page);
int RmLogMemoryLayout(const char* label, const void* page);
int RmLogMemoryLayoutHPAGE(const void* page);

// Set before a process ends on purpose, so that exit-time work that could wait for other threads is skipped.
extern std::atomic<int> EmergencyTermination;

// Whoever reports an argument that no call should ever have received.
using InvalidParameterCallback = void (*)(const char* text);
void set_invalid_parameter_CB(InvalidParameterCallback callback);
void ReportInvalidParameter(const char* text);

}  // namespace velmora
