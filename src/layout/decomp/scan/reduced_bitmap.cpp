#include "layout/decomp/scan/reduced_bitmap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include "geometry/rect.h"
#include "image/contour/kontur.h"
#include "image/image.h"
#include "layout/decomp/scan/scan.h"

namespace velmora {
namespace {

bool IsMostlyBlack(const uint8_t* line, int bytes) {
  return bytes >= 3 && std::count_if(line + 1, line + bytes - 1, [](uint8_t byte) { return byte != 0; }) > bytes / 5;
}

// A cell is black when any of its four pixels is.
void DecompReduceRow4(uint8_t* cells, const uint8_t* line, int cell_count) {
  for (int cell = 0; cell < cell_count; cell += 2) {
    const uint8_t byte = line[cell / 2];
    const int pair = (byte > 0x0F) << 1 | ((byte & 0x0F) != 0 && cell + 1 < cell_count);
    cells[cell / 8] |= static_cast<uint8_t>(pair << (6 - cell % 8));
  }
}

// Marks may lie in the spare cell after a row.
RECT Clipped(const DECOMPSTATE& state, const RECT& area) {
  return Intersection(area, {0, 0, state.redWidth + 1, state.redHeight});
}

// `edge` gets the column and row of each vertical step, and returns true to stop.
template <class Edge>
TracedOutline Trace(const DECOMPSTATE& state, decltype(Kontur1x) follow, POINT start, Edge edge) {
  TracedOutline outline = {RectOfSize({}, start)};
  const int stopped =
      follow(CellRows(state, state.redImage), start.x, start.y, CellBounds(state), [&](const OutlineStep& step) {
        if (!IsVertical(step.direction)) return 0;
        const bool down = step.direction == ChainCode::Down;
        outline.box = BoundingBox(outline.box, RectOfSize({}, step.corner));
        outline.area += down ? step.corner.x : -step.corner.x;
        return edge(step.corner.x, step.corner.y - down) ? 1 : 0;
      });
  outline.area = stopped ? 0 : std::abs(outline.area);
  return outline;
}

TracedOutline Mark(const DECOMPSTATE& state, decltype(Kontur1x) follow, uint8_t* marks, POINT start,
                   void (*put)(uint8_t*, int)) {
  return Trace(state, follow, start, [&](int x, int y) {
    put(CellRows(state, marks)[y], x);
    return false;
  });
}

// Cuts an outline into runs that deviate little from their direction, over any sixteen steps and over their whole
// length.
class RunFinder {
 public:
  explicit RunFinder(DECOMPSTATE& state) : state_(state) {}

  // True when the step has ended a run.
  bool Step(const OutlineStep& step) {
    constexpr int kBackwards = 2, kWidestWindow = 2, kLengthPerDrift = 16;
    const int direction = static_cast<int>(step.direction);
    turn_sum_ += Turn(std::exchange(last_direction_, direction), direction);
    const int deviation = Turn(run_.direction, direction);
    run_.slot = (run_.slot + 1) % run_.recent.size();
    run_.window += deviation - std::exchange(run_.recent[run_.slot], deviation);
    if (deviation != kBackwards && std::abs(run_.window) <= kWidestWindow) {
      run_.drift += deviation;
      run_.length += deviation == 0;
      if (started_ && std::abs(run_.drift) <= run_.length / kLengthPerDrift) return false;
    }
    const POINT end = Moved(step.corner, TurnedRight(TurnedRight(step.direction)));
    if (std::exchange(started_, true)) Report(end);
    run_ = {.start = end, .direction = direction, .tag = turn_sum_};
    return true;
  }

 private:
  static int Turn(int from, int to) { return ((to + 1 - from) & 3) - 1; }

  void Report(POINT end) const {
    constexpr size_t kMostSegments = 64;
    const bool horizontal = run_.direction & 1;
    if (run_.length < (horizontal ? state_.CellsX() : state_.CellsY()) || state_.segList.size() == kMostSegments)
      return;
    const RECT pixels = {run_.start.x * state_.cellW, run_.start.y * state_.cellH, end.x * state_.cellW,
                         end.y * state_.cellH};
    state_.segList.push_back({pixels, static_cast<uint8_t>(run_.tag)});
  }

  struct Run {
    POINT start{};
    int direction = 0, tag = 0;
    int length = 1, drift = 0, window = 0;
    std::array<int, 16> recent{};
    size_t slot = 0;
  };
  DECOMPSTATE& state_;
  Run run_;
  int last_direction_ = 0, turn_sum_ = 0;
  bool started_ = false;
};

}  // namespace

bool DecompBuildReducedImage(DECOMPSTATE& state, const CImage& image) {
  const ImageReadLock lock(image);
  if (!lock) return false;
  state.redImageBase.assign(state.redBytes, 0);
  const PixelRows cells = CellRows(state, state.redImageBase.data() + state.redGuard);
  const int bytes = static_cast<int>(image.RowBytes());
  std::vector<uint8_t> line;
  for (int row = 0; row < state.redHeight; ++row) {
    line.assign(bytes, 0);
    for (int y = row * state.reduceY; y < (row + 1) * state.reduceY; ++y) {
      std::transform(line.begin(), line.end(), image.Row(y), line.begin(), std::bit_or());
    }
    DecompReduceRow4(cells[row], line.data(), state.redWidth);
  }
  state.blackTopEdge = IsMostlyBlack(image.Row(0), bytes);
  state.blackBottomEdge = IsMostlyBlack(image.Row(image.Height() - 1), bytes);
  return true;
}

void DecompAllocWorkImages(DECOMPSTATE& state) {
  state.markImageBase.assign(state.redBytes, 0);
  state.copyImageBase.assign(state.redBytes, 0);
  state.redImage = state.redImageBase.data() + state.redGuard;
  state.markImage = state.markImageBase.data() + state.redGuard;
  state.copyImage = state.copyImageBase.data() + state.redGuard;
}

void ClearCells(const DECOMPSTATE& state, uint8_t* bitmap, const RECT& area) {
  const RECT inside = Clipped(state, area);
  if (!IsEmpty(inside))
    ClearRectBits(bitmap, state.redRowBytes, inside.left, inside.top, Width(inside), Height(inside));
}

void DecompClearArea(const DECOMPSTATE& state, uint8_t* bitmap, int x, int y, int width, int height) {
  ClearCells(state, bitmap, RectOfSize({width, height}, {x, y}));
}

int CountCells(const DECOMPSTATE& state, const uint8_t* bitmap, const RECT& area) {
  const RECT inside = Clipped(state, area);
  if (IsEmpty(inside)) return 0;
  return static_cast<int>(
      CountBitsInRect(bitmap, state.redRowBytes, inside.left, inside.top, Width(inside), Height(inside)));
}

bool DecompScaledRectHasBlack(const DECOMPSTATE& state, const RECT& rect) {
  const SIZE size = {Width(rect) / state.cellW, Height(rect) / state.cellH};
  return state.copyImage &&
         CountCells(state, state.copyImage, RectOfSize(size, {rect.left / state.cellW, rect.top / state.cellH})) > 0;
}

TracedOutline DecompMarkInnerContour(const DECOMPSTATE& state, uint8_t* marks, POINT start) {
  return Mark(state, Kontur1x, marks, start, SetRowBit);
}

TracedOutline DecompMarkOuterContour(const DECOMPSTATE& state, uint8_t* marks, POINT start) {
  return Mark(state, Kontur0x, marks, start, SetRowBit);
}

void DecompMarkContourXor(const DECOMPSTATE& state, uint8_t* marks, POINT start) {
  Mark(state, Kontur0x, marks, start, ToggleRowBit);
}

TracedOutline DecompMeasureContour(const DECOMPSTATE& state, POINT start) {
  return Trace(state, Kontur0x, start, [&](int x, int y) { return y == start.y && x < start.x; });
}

void DecompTraceStraightRuns(DECOMPSTATE& state, POINT start) {
  state.segList.clear();
  RunFinder finder(state);
  // The second lap completes the run that the first ended in.
  for (const bool second_lap : {false, true}) {
    Kontur1x(CellRows(state, state.redImage), start.x, start.y, CellBounds(state),
             [&](const OutlineStep& step) { return finder.Step(step) && second_lap; });
  }
}

void DecompEraseMarkedSpans(DECOMPSTATE& state, const RECT& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    const uint8_t* marks = CellRows(state, state.markImage)[y];
    for (BlackPair span = {0, box.left - 1}; span.next + 1 < box.right;) {
      span = FindNextBlackPair(marks, box.right, span.next + 1);
      ClearRowBits(CellRows(state, state.redImage)[y], span.first, span.next);
    }
  }
  ClearCells(state, state.markImage, {box.left, box.top, box.right + 1, box.bottom});
}

void DecompEraseObjectRows(DECOMPSTATE& state, const RECT& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    const uint8_t* marks = CellRows(state, state.markImage)[y];
    const int first = FindNextBlackPixel(marks, box.right, box.left),
              end = FindLastBlackEnd(marks, box.left, box.right + 1) - 1;
    if (first < end) ClearRowBits(CellRows(state, state.redImage)[y], first, end);
  }
  ClearCells(state, state.markImage, {box.left, box.top, box.right + 2, box.bottom});
}

void SetObjectBox(DECOMPSTATE& state, const RECT& box) {
  state.objBox = box;
  state.objWidth = Width(box);
  state.objHeight = Height(box);
  state.objBoxArea = GetArea(box);
  state.curRect = {box.left * state.cellW, box.top * state.cellH, box.right * state.cellW, box.bottom * state.cellH};
}

void DecompMakeLineBlock(DECOMPSTATE& state, int index, BlockSubKind code) {
  DECOMPBLOCK& block = state.blocks[index];
  block.type = code < kSubTop ? BlockKind::kRule : BlockKind::kFrameSide;
  block.subKind = code;
  const auto [left, top, right, bottom] = block.rect2 = block.rect;
  const auto [x, y] = POINT{(left + right) / 2, (top + bottom) / 2};
  if (code == kSubHorizontal) block.rect = {left, y - 1, right, y + 1};
  if (code == kSubVertical) block.rect = {x - 1, top, x + 1, bottom};
  if (code == kSubTop) block.rect = {left, top, right - 2, top + 2};
  if (code == kSubBottom) block.rect = {left + 2, bottom - 2, right, bottom};
  if (code == kSubLeft) block.rect = {left, top + 2, left + 2, bottom};
  if (code == kSubRight) block.rect = {right - 2, top, right, bottom - 2};
}

void AddFixedLine(DECOMPSTATE& state, const RECT& rect, BlockSubKind code) {
  if (DecompInsertFixedBlock(state, rect)) DecompMakeLineBlock(state, state.fixedCount - 1, code);
}

void AppendOpenBlock(DECOMPSTATE& state, BlockKind kind) {
  if (!state.HasRoom()) return;
  DECOMPBLOCK& block = state.blocks[state.blockCount++] = {};
  block.rect = state.curRect;
  block.type = kind;
  block.level = kLevelLive;
}

bool DecompIsLineShape(const DECOMPSTATE& state, int width, int height) {
  const int across = state.cellW * width, down = state.cellH * height;
  return width > 0 && height > 0 &&
         ((height <= state.CellsY(12) && across > 60 * down) || (height <= state.CellsY(25) && across > 30 * down) ||
          (width <= state.CellsX(6) && height > state.CellsY() && down > 25 * across));
}

}  // namespace velmora
