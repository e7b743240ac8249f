// Connected components of set pixels in packed 1-bit rows, found in one pass over the rows as runs, and bit counts.
#pragma once

#include <cstdint>

#include "raster/wrap/ipw_state.h"

namespace velmora {

// A run of set pixels, columns start to end included. Inside a component's run list the rows go from the bottom
// up and the runs of a row from right to left. The labeller leaves each run's buffer row in `rowTag`; token
// compression replaces it with its row parity mark.
struct TcRun {
  TcRun* next = nullptr;
  int16_t start = 0;
  int16_t end = 0;
  uint64_t rowTag = 0;
};

enum Connectivity : int32_t { kFourConnected = 0, kEightConnected = 1 };

// Called for every finished component: its box in buffer coordinates, pixel and run counts and its runs, which
// belong to the labeller. A non-zero result stops the labelling with 13 and lands in callbackResultOut.
using ComponentFn = int32_t (*)(IPWState* state, void* context, int32_t left, int32_t top, int32_t width,
                                int32_t height, int32_t pixelCount, int32_t runCount, TcRun* runs);

// Rows may hold at most this many columns: the next value marks a row's end.
inline constexpr int32_t kMaxComponentColumns = 32751;

int32_t IPWrap_ExtractComponents(IPWState* state, const uint8_t* buffer, int32_t bytesPerLine, int32_t x0, int32_t y0,
                                 int32_t width, int32_t height, int32_t minWidth, int32_t minHeight,
                                 int32_t connectivity, void* context, ComponentFn callback, int32_t* callbackResultOut);
// Replaces the runs of `runList` (a head record, the runs, then a sentinel record at kRunListEnd) by the runs of
// set pixels of one row between two columns, both included, reusing the list's records and taking new ones from
// `pool`.
struct IPWrap_BlockPool;
inline constexpr int16_t kRunListEnd = 32752;
int32_t IPWrap_ExtractRowRuns(IPWState* state, const uint8_t* row, int32_t lastColumn, int32_t firstColumn,
                              TcRun* runList, IPWrap_BlockPool* pool);
// The set bits of a rectangle of pixels of `depth` bits.
int32_t IPWrap_CountBits(IPWState* state, const uint8_t* buffer, int32_t x0, int32_t y0, int32_t width, int32_t height,
                         int32_t depth, int32_t bytesPerLine, int64_t* countOut);

}  // namespace velmora
