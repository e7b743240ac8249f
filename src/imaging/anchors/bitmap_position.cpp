/*
 * Counts the pixels in which a 1-bit pattern differs from a page at candidate positions and keeps
 * the position with the fewest. RowDiffBits compares one row at any bit offset, and PatternDiff
 * sums it over the rows. Mtestpos tries a single position under its own read locks;
 * SearchAnchorWindowParallel locks both images once, lets its workers draw grid positions from a
 * shared counter, and merges their separate results afterwards.
 */
#include "imaging/anchors/bitmap_position.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "image/image.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

// The least window width, before `narrow` halves it: half an inch at 300 dpi is 150 pixels, raised
// to 200, or to 100 when narrow.
constexpr int kMinWindow = 200;  // pixels
constexpr int kGridStep = 2;     // the window is searched at every second pixel each way

int BitCount(unsigned byte) { return std::popcount(byte & 0xFFu); }

// The differing pixels of the whole pattern at (x, y), which must lie inside the image.
unsigned PatternDiff(const CImage& image, const CImage& pattern, int x, int y) {
  unsigned sum = 0;
  const int height = pattern.Height();
  const unsigned width = static_cast<unsigned>(pattern.Width());
  for (int r = 0; r < height; ++r) {
    // x splits into a byte and a bit: x = 19 starts at bit 3 of byte 2.
    sum += RowDiffBits(pattern.Row(r), image.Row(y + r) + x / 8, width, static_cast<unsigned>(x % 8));
  }
  return sum;
}

bool Fits(const CImage& image, const CImage& pattern, int x, int y) {
  return x >= 0 && y >= 0 && x + pattern.Width() <= image.Width() && y + pattern.Height() <= image.Height();
}

}  // namespace

unsigned RowDiffBits(const uint8_t* pattern_row, const uint8_t* image_row, unsigned n, unsigned offset) {
  const unsigned full = n / 8, rest = n % 8;
  // Keeps the leading `rest` bits of the last byte: for rest = 3, 0xFF00 >> 3 is 0x1FE0, whose low
  // byte is 0xE0.
  const unsigned mask = (0xFF00u >> rest) & 0xFFu;
  unsigned sum = 0;
  if (offset == 0) {
    for (unsigned i = 0; i < full; ++i) sum += BitCount(pattern_row[i] ^ image_row[i]);
    if (rest > 0) sum += BitCount((pattern_row[full] ^ image_row[full]) & mask);
    return sum;
  }
  const unsigned shift = 8 - offset;
  for (unsigned i = 0; i < full; ++i) {
    // Joins two neighbouring image bytes to cut out the eight bits under the pattern byte: offset
    // 3 gives shift 5, so the last 5 bits of the first byte and the first 3 of the next.
    const unsigned byte = ((unsigned{image_row[i]} << 8 | image_row[i + 1]) >> shift) & 0xFFu;
    sum += BitCount(pattern_row[i] ^ byte);
  }
  if (rest > 0) {
    // The byte after the last one is read only when some of its bits are needed.
    unsigned value = unsigned{image_row[full]} << 8;
    if (rest > shift) value |= image_row[full + 1];
    sum += BitCount(((value >> shift) & mask) ^ (pattern_row[full] & mask));
  }
  return sum;
}

void Mtestpos(CImage* image, CImage* pattern, SIZE position, unsigned* best, SIZE* best_position, unsigned* diff) {
  *diff = 0;
  if (!Fits(*image, *pattern, position.cx, position.cy)) return;
  const ImageReadLock image_reading(*image);
  const ImageReadLock pattern_reading(*pattern);
  if (!image_reading || !pattern_reading) return;
  const unsigned sum = PatternDiff(*image, *pattern, position.cx, position.cy);
  *diff = sum;
  if (sum < *best) {
    *best = sum;
    *best_position = position;
  }
}

// Takes no locks itself, so the caller must hold read locks on both images.
RECERR SearchAnchorWindow(AnchorWindowTask& task) {
  const CImage& page = *task.page;
  const CImage& pattern = *task.pattern;
  int window = std::max(kMinWindow, static_cast<int>(task.surroundings * page.GetResolution().cx));
  if (task.narrow) window /= 2;
  const int half = window / 2;
  // Near the top or left edge the window is moved, not shrunk; Fits drops the positions that run
  // past the other edges.
  const int start_x = std::max(0, task.x - half), start_y = std::max(0, task.y - half);
  auto score = [&](int x, int y) {
    if (!Fits(page, pattern, x, y)) return;
    const unsigned diff = PatternDiff(page, pattern, x, y);
    // An earlier position wins a tie, whichever worker scored it.
    const bool earlier = y < task.best_position.y || (y == task.best_position.y && x < task.best_position.x);
    if (diff < task.best || (diff == task.best && earlier)) {
      task.best = diff;
      task.best_position = {x, y};
    }
  };
  score(start_x, start_y);
  const int positions = window * window / 4;
  // Each counter value goes to one worker. A window of 200 has half = 100 and 10000 positions; k =
  // 250 is column 50 of row 2, so offset (100, 4).
  for (int k = ++*task.grid; k < positions; k = ++*task.grid) {
    score(start_x + kGridStep * (k % half), start_y + kGridStep * (k / half));
  }
  return REC_OK;
}

RECERR SearchAnchorWindowParallel(const CImage& page, const CImage& pattern, POINT expected, bool narrow,
                                  double surroundings, unsigned& best, POINT& best_position) {
  const ImageReadLock page_reading(page);
  const ImageReadLock pattern_reading(pattern);
  if (!page_reading || !pattern_reading) return GetImgErrorCode();
  std::atomic<int> grid{-1};
  WorkerTeam team = ImgEnterMultiThread(kUsualThreads);
  std::vector<AnchorWindowTask> tasks(team.Size(),
                                      {&grid, &page, &pattern, expected.x, expected.y, narrow, surroundings});
  RETURN_IF_FAILED(team.Run([&](int member) { return SearchAnchorWindow(tasks[member]); }));
  // A failed run has returned with both outputs untouched. A pattern that fits nowhere leaves
  // UINT32_MAX and (-1, -1), still with REC_OK.
  best = UINT32_MAX;
  best_position = {-1, -1};
  for (const AnchorWindowTask& task : tasks) {
    const POINT& at = task.best_position;
    const bool earlier = at.y < best_position.y || (at.y == best_position.y && at.x < best_position.x);
    if (task.best < best || (task.best == best && task.best != UINT32_MAX && earlier)) {
      best = task.best;
      best_position = at;
    }
  }
  return REC_OK;
}

}  // namespace velmora
