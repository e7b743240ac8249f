#include "image/contour/mark_rendering.h"

#include <velmora/errors.h>

#include "geometry/rect.h"
#include "image/kernels/bit_tables.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int64_t kSmallestSharedArea = 4'000'000;

// Calls `store(byte index, filled pixels, pixels of the area)` for the bytes of the columns [from, to).
template <class Store>
void FillByParity(const uint8_t* marks, int from, int to, Store store) {
  const int last = (to - 1) >> 3;
  uint8_t filled = 0;
  uint8_t inside = PixelsFrom(from);
  for (int byte = from >> 3; byte <= last; ++byte, inside = 0xFF) {
    if (byte == last) inside &= PixelsBefore(to);
    filled = ParityFillTable[filled & 1][marks[byte] & inside];
    store(byte, filled, inside);
  }
}

}  // namespace

RECERR render_bits(PixelRows bits, const RECT& area) {
  if (IsEmpty(area)) return REC_OK;
  ParallelBands(Height(area), ThreadsForArea(Width(area), Height(area), kSmallestSharedArea), [&](int begin, int end) {
    for (int y = area.top + begin; y < area.top + end; ++y) {
      uint8_t* row = bits[y];
      FillByParity(row, area.left, area.right, [row](int byte, uint8_t filled, uint8_t) { row[byte] = filled; });
    }
  });
  return REC_OK;
}

void render_bits_into(PixelRows target, ConstPixelRows marks, const RECT& area) {
  if (IsEmpty(area)) return;
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* row = target[y];
    // Only pixels inside the area are erased, even where a row's marks do not pair up: the rest is the caller's.
    FillByParity(marks[y], area.left, area.right,
                 [row](int byte, uint8_t filled, uint8_t inside) { row[byte] &= ~(filled & inside); });
  }
}

void ClearMarkedSpans(PixelRows target, ConstPixelRows marks, const RECT& area) {
  for (int y = area.top; y < area.bottom; ++y) {
    ForEachMarkedSpan(marks[y], area.left, area.right,
                      [&](int start, int end) { ClearRowBits(target[y], start, end); });
  }
}

}  // namespace velmora
