// The measurements that a page test reads back by name ("getinfo InitTime") or as exported variables: phase times,
// the memory of the process and the size of a written file. The library's stages fill in the ones they measure.
#pragma once

#include <cstdint>

#include "core/tunables/array_tunable.h"
#include "core/tunables/tunable.h"

namespace velmora {

extern "C" {
extern INT_THRESHOLD Info_InitTime;
extern INT_THRESHOLD Info_ScanningTime;
extern INT_THRESHOLD Info_DecompositionTime;
extern INT_THRESHOLD Info_RecognitionTime;
extern INT_THRESHOLD Info_ExportTime;
extern INT_THRESHOLD Info_RecPreprocTime;
extern INT_THRESHOLD Info_RecBlockingTime;
extern INT_THRESHOLD Info_RecOrletTime;
extern INT_THRESHOLD Info_RecZeltoTime;
extern INT_THRESHOLD Info_RecTindralTime;
extern INT_THRESHOLD Info_RecShapeTime;
extern INT_THRESHOLD Info_RecDotTime;
extern INT_THRESHOLD Info_RecTarnelTime;
extern ARRAY_THRESHOLD Info_RecTimeParts;
extern FLOAT_THRESHOLD Info_pp_time;
extern FLOAT_THRESHOLD Info_bk_time;
extern FLOAT_THRESHOLD Info_co_time;
// Milliseconds rather than tenths of a second in every time above.
extern INT_THRESHOLD times_in_msec;
}

extern INT_THRESHOLD Info_memory_commit_begin;
extern INT_THRESHOLD Info_memory_commit_end;
extern INT_THRESHOLD Info_memory_commit_diff;
extern INT_THRESHOLD Info_file_size;

// A duration as the time values keep it: milliseconds while times_in_msec is set, else tenths of a second, rounded.
int TimeValue(int64_t milliseconds);
// Stores such a value.
void ReportTime(INT_THRESHOLD& report, int64_t milliseconds);

}  // namespace velmora
