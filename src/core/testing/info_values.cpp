/*
 * Defines the measurements that tests read back by name and converts durations to the unit they
 * are kept in. ReportTime stores what TimeValue returns, and times_in_msec is consulted at each
 * call, so switching it later does not convert values already stored.
 */
#include "core/testing/info_values.h"

namespace velmora {

namespace {

constexpr unsigned kTimePartsBytes = 200;
constexpr int64_t kMillisecondsPerTenth = 100;

}  // namespace

extern "C" {
// C linkage keeps these variable names unmangled, so they can be looked up as exported symbols.
INT_THRESHOLD Info_InitTime("_Info_InitTime", 0);
INT_THRESHOLD Info_ScanningTime("_Info_ScanningTime", 0);
INT_THRESHOLD Info_DecompositionTime("_Info_DecompositionTime", 0);
INT_THRESHOLD Info_RecognitionTime("_Info_RecognitionTime", 0);
INT_THRESHOLD Info_ExportTime("_Info_ExportTime", 0);
INT_THRESHOLD Info_RecPreprocTime("_Info_RecPreprocTime", 0);
INT_THRESHOLD Info_RecBlockingTime("_Info_RecBlockingTime", 0);
INT_THRESHOLD Info_RecOrletTime("_Info_RecOrletTime", 0);
INT_THRESHOLD Info_RecZeltoTime("_Info_RecZeltoTime", 0);
INT_THRESHOLD Info_RecTindralTime("_Info_RecTindralTime", 0);
INT_THRESHOLD Info_RecShapeTime("_Info_RecShapeTime", 0);
INT_THRESHOLD Info_RecDotTime("_Info_RecDotTime", 0);
INT_THRESHOLD Info_RecTarnelTime("_Info_RecTarnelTime", 0);
ARRAY_THRESHOLD Info_RecTimeParts("_Info_RecTimeParts", nullptr, kTimePartsBytes, nullptr, "unsigned int");
FLOAT_THRESHOLD Info_pp_time("_Info_pp_time", 0);
FLOAT_THRESHOLD Info_bk_time("_Info_bk_time", 0);
FLOAT_THRESHOLD Info_co_time("_Info_co_time", 0);
INT_THRESHOLD times_in_msec("_times_in_msec", 0);
}

INT_THRESHOLD Info_memory_commit_begin("_Info_memory_commit_begin", 0);
INT_THRESHOLD Info_memory_commit_end("_Info_memory_commit_end", 0);
INT_THRESHOLD Info_memory_commit_diff("_Info_memory_commit_diff", 0);
INT_THRESHOLD Info_file_size("_Info_file_size", 0);

// Adding half a tenth before the integer division rounds to the nearest: 149 ms gives 1, 150 gives
// 2 and 49 gives 0. With times_in_msec set, 149 stays 149.
int TimeValue(int64_t milliseconds) {
  return static_cast<int>(times_in_msec ? milliseconds
                                        : (milliseconds + kMillisecondsPerTenth / 2) / kMillisecondsPerTenth);
}

void ReportTime(INT_THRESHOLD& report, int64_t milliseconds) { report = TimeValue(milliseconds); }

}  // namespace velmora
