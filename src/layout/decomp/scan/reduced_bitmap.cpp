/*
 * Shrinks a page image to a bitmap of cells, one bit each, then traces, measures and erases
 * objects in it. DecompBuildReducedImage fills the base buffer and DecompAllocWorkImages must
 * follow, as it points redImage, markImage and copyImage into their buffers. Outline tracing reads
 * redImage and puts a mark at each vertical edge of an object; the erasing functions turn the
 * marks of a row into spans, clear redImage there and wipe the marks for the next object. Ink
 * queries read copyImage instead. Bitmap work is in cells, while segments, curRect and block
 * rectangles are in pixels.
 */
#include "layout/decomp/scan/reduced_bitmap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "geometry/connected_piece.h"
#include "geometry/rect.h"
#include "image/contour/kontur.h"
#include "image/image.h"
#include "layout/decomp/scan/scan.h"

namespace velmora {
namespace {

// More than a fifth of the row's bytes must hold a set bit. The first and last byte are not
// examined but do count in the total: of 100 bytes, 21 of the inner 98 must be nonzero.
bool IsMostlyBlack(const uint8_t* line, int bytes) {
  return bytes >= 3 && std::count_if(line + 1, line + bytes - 1, [](uint8_t byte) { return byte != 0; }) > bytes / 5;
}

// A cell is black when any of its four pixels is.
void DecompReduceRow4(uint8_t* cells, const uint8_t* line, int cell_count) {
  // One input byte makes two cells, the high nibble the left one. For cell 10 the byte is line[5]
  // and the pair goes into cells[1], shifted by 4. Bits are only ORed in, so the target row must
  // start at zero.
  for (int cell = 0; cell < cell_count; cell += 2) {
    const uint8_t byte = line[cell / 2];
    // With an odd cell_count the low nibble of the last byte is dropped, so no bit is set beyond
    // the row's last cell.
    const int pair = (byte > 0x0F) << 1 | ((byte & 0x0F) != 0 && cell + 1 < cell_count);
    cells[cell / 8] |= static_cast<uint8_t>(pair << (6 - cell % 8));
  }
}

// Marks may lie in the spare cell after a row.
RECT Clipped(const DECOMPSTATE& state, const RECT& area) {
  // The extra column lets a mark at x == redWidth, the right edge of an object that touches the
  // right border, be cleared and counted too.
  return Intersection(area, {0, 0, state.redWidth + 1, state.redHeight});
}

// `edge` gets the column and row of each vertical step, and returns true to stop.
template <class Edge>
TracedOutline Trace(const DECOMPSTATE& state, decltype(Kontur1x) follow, POINT start, Edge edge) {
  TracedOutline outline = {RectOfSize({}, start)};
  const int stopped =
      follow(CellRows(state, state.redImage), start.x, start.y, CellBounds(state), [&](const OutlineStep& step) {
        // Horizontal steps add nothing to the area, and their ends are reached by vertical steps
        // as well, so the box loses nothing by skipping them.
        if (!IsVertical(step.direction)) return 0;
        const bool down = step.direction == ChainCode::Down;
        outline.box = BoundingBox(outline.box, RectOfSize({}, step.corner));
        // Sums x over the vertical steps, with opposite signs for down and up. An outline two rows
        // high from x = 5 to x = 8 gives 5 + 5 - 8 - 8 = -6, and the absolute value is its area of
        // 6 cells.
        outline.area += down ? step.corner.x : -step.corner.x;
        // The corner is where the step ends, so a downward step has just passed row y - 1 and an
        // upward one row y.
        return edge(step.corner.x, step.corner.y - down) ? 1 : 0;
      });
  // A stopped trace reports area 0, and its box covers only the part walked so far.
  outline.area = stopped ? 0 : std::abs(outline.area);
  return outline;
}

TracedOutline Mark(const DECOMPSTATE& state, decltype(Kontur1x) follow, uint8_t* marks, POINT start,
                   void (*put)(uint8_t*, int)) {
  // An edge is marked at its corner's column, so a span's left mark lies on its first cell and its
  // right mark one past its last.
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
    // A run may drift sideways by one cell for each sixteen forward steps. Until it has sixteen,
    // the quotient is 0 and a single side step ends it.
    constexpr int kBackwards = 2, kWidestWindow = 2, kLengthPerDrift = 16;
    const int direction = static_cast<int>(step.direction);
    // The sum starts from direction 0 and runs on over all runs and both laps, so modulo 4 it
    // equals the current direction.
    turn_sum_ += Turn(std::exchange(last_direction_, direction), direction);
    const int deviation = Turn(run_.direction, direction);
    // The ring holds the last sixteen deviations; swapping out the oldest keeps window equal to
    // their sum without adding them up again.
    run_.slot = (run_.slot + 1) % run_.recent.size();
    run_.window += deviation - std::exchange(run_.recent[run_.slot], deviation);
    if (deviation != kBackwards && std::abs(run_.window) <= kWidestWindow) {
      run_.drift += deviation;
      // Only steps in the run's own direction lengthen it; side steps count as drift.
      run_.length += deviation == 0;
      if (started_ && std::abs(run_.drift) <= run_.length / kLengthPerDrift) return false;
    }
    // Two right turns reverse the direction, so this is the point where the step began. The old
    // run ends there and the new one starts there, with this step as its first, hence the initial
    // length of 1.
    const POINT end = Moved(step.corner, TurnedRight(TurnedRight(step.direction)));
    // The very first step has no run before it, so it only opens one.
    if (std::exchange(started_, true)) Report(end);
    run_ = {.start = end, .direction = direction, .tag = turn_sum_};
    return true;
  }

 private:
  // Gives the quarter turns between two directions as -1, 0, 1 or 2, where 2 is a reversal. From 3
  // to 0 it yields ((0 + 1 - 3) & 3) - 1 = 1.
  static int Turn(int from, int to) { return ((to + 1 - from) & 3) - 1; }

  void Report(POINT end) const {
    constexpr size_t kMostSegments = 64;
    const bool horizontal = run_.direction & 1;
    // Runs shorter than the unit along their axis are dropped, as is every run found once the list
    // holds 64.
    if (run_.length < (horizontal ? state_.CellsX() : state_.CellsY()) || state_.segList.size() == kMostSegments)
      return;
    // The rectangle runs from start to end and is not put in order: a run going left has left
    // greater than right.
    const RECT pixels = {run_.start.x * state_.cellW, run_.start.y * state_.cellH, end.x * state_.cellW,
                         end.y * state_.cellH};
    // A negative turn sum wraps in the byte, but its low two bits still give the run's direction:
    // -1 becomes 255, and 255 & 3 is 3.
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

// Across, the reduction is always four pixels to a cell, while down it is reduceY rows. The image
// must therefore have redHeight * reduceY rows and a byte for every two cells. When the lock
// fails, state is left as it was.
bool DecompBuildReducedImage(DECOMPSTATE& state, const CImage& image) {
  const ImageReadLock lock(image);
  if (!lock) return false;
  state.redImageBase.assign(state.redBytes, 0);
  // Goes through the base buffer because redImage is not set until DecompAllocWorkImages runs.
  const PixelRows cells = CellRows(state, state.redImageBase.data() + state.redGuard);
  const int bytes = static_cast<int>(image.RowBytes());
  std::vector<uint8_t> line;
  for (int row = 0; row < state.redHeight; ++row) {
    line.assign(bytes, 0);
    // The pixel rows of one cell row are ORed together, so a single black pixel in any of them
    // blackens its cell.
    for (int y = row * state.reduceY; y < (row + 1) * state.reduceY; ++y) {
      std::transform(line.begin(), line.end(), image.Row(y), line.begin(), std::bit_or());
    }
    DecompReduceRow4(cells[row], line.data(), state.redWidth);
  }
  state.blackTopEdge = IsMostlyBlack(image.Row(0), bytes);
  state.blackBottomEdge = IsMostlyBlack(image.Row(image.Height() - 1), bytes);
  return true;
}

// Call again whenever a base buffer has been reassigned, because assign may move its storage and
// leave the old pointer dangling. Marks and copy start out blank, while the reduced image keeps
// its content.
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
  // Size and corner are each rounded down, so cells at the far side can be missed. With cells 4
  // pixels wide, a rectangle from 6 to 14 covers cells 1 and 2, pixels 4 to 15, but one from 7 to
  // 13 covers cell 1 only. A rectangle narrower than a cell never has black.
  const SIZE size = {Width(rect) / state.cellW, Height(rect) / state.cellH};
  return state.copyImage &&
         CountCells(state, state.copyImage, RectOfSize(size, {rect.left / state.cellW, rect.top / state.cellH})) > 0;
}

std::vector<CellRowRun> DecompInkLines(const DECOMPSTATE& state, const RECT& cells) {
  std::vector<CellRowRun> lines;
  if (!state.copyImage) return lines;
  const RECT inside = Clipped(state, cells);
  for (int y = inside.top; y < inside.bottom; ++y) {
    if (CountCells(state, state.copyImage, {inside.left, y, inside.right, y + 1}) == 0) continue;
    // A row that touches the last run extends it, so ink in rows 3, 4 and 7 gives {3, 5} and {7,
    // 8}.
    if (!lines.empty() && lines.back().end == y) {
      lines.back().end = y + 1;
    } else {
      lines.push_back({y, y + 1});
    }
  }
  return lines;
}

bool DecompIsFramed(const DECOMPSTATE& state, const RECT& rect) {
  // A side is a line of cells along the edge, two deep, that holds ink all along but for a gap or two where the
  // scan broke it.
  constexpr int kSideDepth = 2, kBrokenPercent = 5;
  const RECT cells = Clipped(state, ToCells(state, rect));
  // Each dimension must exceed four cells, so that the strips of opposite sides cannot overlap.
  if (!state.copyImage || Width(cells) <= 2 * kSideDepth || Height(cells) <= 2 * kSideDepth) return false;
  const auto is_side = [&](bool across, int from) {
    const int length = across ? Width(cells) : Height(cells);
    int inked = 0;
    for (int k = 0; k < length; ++k) {
      const RECT piece = across ? RECT{cells.left + k, from, cells.left + k + 1, from + kSideDepth}
                                : RECT{from, cells.top + k, from + kSideDepth, cells.top + k + 1};
      // Ink at either depth is enough, so a slightly skewed line that shifts by one cell still
      // counts as unbroken.
      inked += CountCells(state, state.copyImage, piece) > 0;
    }
    // A side of 40 cells may miss two, and one shorter than 20 may miss none.
    return 100 * (length - inked) <= kBrokenPercent * length;
  };
  return is_side(false, cells.left) && is_side(false, cells.right - kSideDepth) && is_side(true, cells.top) &&
         is_side(true, cells.bottom - kSideDepth);
}

std::vector<CellRowRun> DecompTextLinesIn(const DECOMPSTATE& state, const RECT& rect) {
  // The negative inflation shrinks the rectangle on all sides, which keeps ink right along its
  // border from being taken for text. The rows returned are in cells, though rect is in pixels.
  return DecompInkLines(state, ToCells(state, Inflate(rect, -state.unitDiv20, -state.unitDiv20)));
}

TracedOutline DecompMarkInnerContour(const DECOMPSTATE& state, uint8_t* marks, POINT start) {
  return Mark(state, Kontur1x, marks, start, SetRowBit);
}

TracedOutline DecompMarkOuterContour(const DECOMPSTATE& state, uint8_t* marks, POINT start) {
  return Mark(state, Kontur0x, marks, start, SetRowBit);
}

// Toggling makes marking reversible: a second call from the same start removes the marks again, as
// long as redImage has not changed in between.
void DecompMarkContourXor(const DECOMPSTATE& state, uint8_t* marks, POINT start) {
  Mark(state, Kontur0x, marks, start, ToggleRowBit);
}

TracedOutline DecompMeasureContour(const DECOMPSTATE& state, POINT start) {
  // Stops when the outline crosses the start row further left. An outline met again from a later
  // column of the same row thus gets area 0 and is measured from its leftmost edge only.
  return Trace(state, Kontur0x, start, [&](int x, int y) { return y == start.y && x < start.x; });
}

void DecompTraceStraightRuns(DECOMPSTATE& state, POINT start) {
  state.segList.clear();
  RunFinder finder(state);
  // The second lap completes the run that the first ended in.
  for (const bool second_lap : {false, true}) {
    // Step must stand before second_lap in the condition, so that it sees every step of the first
    // lap too. The finder keeps its open run between laps, and the second lap stops at the first
    // run that ends.
    Kontur1x(CellRows(state, state.redImage), start.x, start.y, CellBounds(state),
             [&](const OutlineStep& step) { return finder.Step(step) && second_lap; });
  }
}

void DecompEraseMarkedSpans(DECOMPSTATE& state, const RECT& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    const uint8_t* marks = CellRows(state, state.markImage)[y];
    // Starting one column before the box makes the first search begin at box.left; each later one
    // begins just past the previous closing mark.
    for (BlackPair span = {0, box.left - 1}; span.next + 1 < box.right;) {
      span = FindNextBlackPair(marks, box.right, span.next + 1);
      ClearRowBits(CellRows(state, state.redImage)[y], span.first, span.next);
    }
  }
  // One more column is cleared because the closing mark of a span that reaches the box's edge lies
  // at box.right.
  ClearCells(state, state.markImage, {box.left, box.top, box.right + 1, box.bottom});
}

namespace {

// The cells of one object within its box, addressed from the box's corner.
class ObjectCells {
 public:
  explicit ObjectCells(const RECT& box)
      : width_(velmora::Width(box)), cells_(size_t(width_) * velmora::Height(box), 0) {}

  int Width() const { return width_; }
  int Height() const { return static_cast<int>(cells_.size()) / std::max(width_, 1); }
  // Accepts coordinates outside the box and answers false, which lets runs be walked without a
  // border check. Cell and Value do no such check. Any nonzero kind counts, so cells already
  // marked as rule still read as ink.
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < Height() && cells_[Index(x, y)] != 0; }
  uint8_t& Cell(int x, int y) { return cells_[Index(x, y)]; }
  uint8_t Value(int x, int y) const { return cells_[Index(x, y)]; }

 private:
  size_t Index(int x, int y) const { return size_t(y) * width_ + x; }
  int width_;
  std::vector<uint8_t> cells_;
};

enum CellKind : uint8_t { kNoCell = 0, kInk = 1, kRule = 2, kKept = 3 };

// The length of the run of the object's ink through a cell, down its column or along its row.
int RunThrough(const ObjectCells& cells, int x, int y, int dx, int dy) {
  int length = 1;
  for (int step : {-1, 1}) {
    for (int i = 1; cells.At(x + step * i * dx, y + step * i * dy); ++i) ++length;
  }
  return length;
}

// Marks as rule the thin cells of every line of ink along (dx, dy) that is at least `least_length` cells long, over
// gaps of a cell, and mostly no thicker across than a rule: a rule runs on under the letters that touch it, where it
// is thicker, and those cells stay with the letters.
void MarkRules(ObjectCells& cells, int dx, int dy, int least_length, int thickest) {
  constexpr int kWidestGap = 1;
  const int lines = dx != 0 ? cells.Height() : cells.Width(), length = dx != 0 ? cells.Width() : cells.Height();
  const auto at = [&](int line, int along) { return dx != 0 ? POINT{along, line} : POINT{line, along}; };
  const auto ink = [&](int line, int along) {
    const POINT p = at(line, along);
    return cells.At(p.x, p.y);
  };
  const auto thin = [&](int line, int along) {
    const POINT p = at(line, along);
    return cells.At(p.x, p.y) && RunThrough(cells, p.x, p.y, dy, dx) <= thickest;
  };
  for (int line = 0; line < lines; ++line) {
    for (int along = 0; along < length;) {
      if (!ink(line, along)) {
        ++along;
        continue;
      }
      int end = along + 1, thin_cells = 0;
      // Stops after two blank cells in a row; the next loop then trims trailing blanks. With ink
      // at 0 to 3 and 5 to 6, then blanks, end comes back to 7.
      for (int gap = 0; end < length && gap <= kWidestGap; ++end) gap = ink(line, end) ? 0 : gap + 1;
      while (!ink(line, end - 1)) --end;
      for (int i = along; i < end; ++i) thin_cells += thin(line, i);
      // Half of the stretch, gaps included, must be thin. In one of 40 cells with 15 thick ones,
      // 25 become rule and the 15 stay ink.
      if (end - along >= least_length && 2 * thin_cells >= end - along) {
        for (int i = along; i < end; ++i) {
          if (!thin(line, i)) continue;
          const POINT p = at(line, i);
          // Overwriting during the pass does not alter later thickness tests, since a rule cell is
          // still nonzero.
          cells.Cell(p.x, p.y) = kRule;
        }
      }
      along = end;
    }
  }
}

// Marks as kept the pieces of ink left between the rules that are letters: neither as thin as a rule nor taller than
// print.
void KeepLetterPieces(ObjectCells& cells, int thickest, int tallest) {
  std::vector<POINT> piece, pending;
  for (int y0 = 0; y0 < cells.Height(); ++y0) {
    for (int x0 = 0; x0 < cells.Width(); ++x0) {
      if (cells.Value(x0, y0) != kInk) continue;
      cells.Cell(x0, y0) = kNoCell;  // taken
      const auto take = [&](int x, int y) {
        // Each cell is blanked as it is taken, so the search cannot visit it twice; its final kind
        // is written once the whole piece is known.
        if (!cells.At(x, y) || cells.Value(x, y) != kInk) return false;
        cells.Cell(x, y) = kNoCell;
        return true;
      };
      const RECT bounds = GatherConnectedPiece({x0, y0}, take, piece, pending);
      const bool letter =
          velmora::Width(bounds) > thickest && velmora::Height(bounds) > thickest && velmora::Height(bounds) <= tallest;
      // Neither kind is kInk, so the scan does not pick the piece up again. Thin remnants and
      // pieces that are too tall become rule and get erased.
      for (const POINT& p : piece) cells.Cell(p.x, p.y) = letter ? kKept : kRule;
    }
  }
}

}  // namespace

void DecompEraseStrokesKeepingLetters(DECOMPSTATE& state, const RECT& box) {
  // A rule of the reduced page is a cell or two thick; what is thicker, and no taller than large print, is a letter
  // that touched it.
  constexpr int kThickestRule = 2;
  constexpr int kShortestRuleParts = 4;   // a rule is at least a quarter of the unit long
  constexpr int kTallestLetterParts = 3;  // letters are at most a third of the unit high
  ObjectCells cells(box);
  for (int y = box.top; y < box.bottom; ++y) {
    const uint8_t* marks = CellRows(state, state.markImage)[y];
    const uint8_t* ink = CellRows(state, state.redImage)[y];
    for (BlackPair span = {0, box.left - 1}; span.next + 1 < box.right;) {
      span = FindNextBlackPair(marks, box.right, span.next + 1);
      // The clamp keeps the index within the box, because Cell does not check it.
      for (int x = std::max(span.first, box.left); x < std::min(span.next, box.right); ++x) {
        if (IsBitSet(ink, x)) cells.Cell(x - box.left, y - box.top) = kInk;
      }
    }
  }
  // Rules are marked in both directions before pieces are gathered; otherwise a letter and the
  // rule it touches would form one piece and share one fate.
  MarkRules(cells, 1, 0, state.CellsX(kShortestRuleParts), kThickestRule);
  MarkRules(cells, 0, 1, state.CellsY(kShortestRuleParts), kThickestRule);
  KeepLetterPieces(cells, kThickestRule, state.CellsY(kTallestLetterParts));
  for (int y = 0; y < cells.Height(); ++y) {
    uint8_t* ink = CellRows(state, state.redImage)[box.top + y];
    for (int x = 0; x < cells.Width(); ++x) {
      // Only cells collected from the marked spans can be rule, so other ink inside the box stays.
      if (cells.Value(x, y) == kRule) ClearRowBit(ink, box.left + x);
    }
  }
  ClearCells(state, state.markImage, {box.left, box.top, box.right + 1, box.bottom});
}

void DecompEraseObjectRows(DECOMPSTATE& state, const RECT& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    const uint8_t* marks = CellRows(state, state.markImage)[y];
    // Clears from the first mark of a row to the last, gaps between spans included: marks at 5, 8,
    // 12 and 20 clear columns 5 to 19. The last mark is itself outside the ink, hence the - 1.
    const int first = FindNextBlackPixel(marks, box.right, box.left),
              end = FindLastBlackEnd(marks, box.left, box.right + 1) - 1;
    if (first < end) ClearRowBits(CellRows(state, state.redImage)[y], first, end);
  }
  ClearCells(state, state.markImage, {box.left, box.top, box.right + 2, box.bottom});
}

// The box is in cells, but curRect is in pixels. AppendOpenBlock takes its rectangle from curRect,
// so this has to run first.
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
  // The bindings are copies, so they keep the full rectangle while block.rect is narrowed to a
  // strip two pixels thick; rect2 keeps it for later. A horizontal rule in {10, 10, 110, 60}
  // becomes {10, 34, 110, 36}.
  const auto [left, top, right, bottom] = block.rect2 = block.rect;
  const auto [x, y] = POINT{(left + right) / 2, (top + bottom) / 2};
  if (code == kSubHorizontal) block.rect = {left, y - 1, right, y + 1};
  if (code == kSubVertical) block.rect = {x - 1, top, x + 1, bottom};
  // Each frame side gives up one end to its neighbour, so the four strips meet at the corners
  // without overlapping.
  if (code == kSubTop) block.rect = {left, top, right - 2, top + 2};
  if (code == kSubBottom) block.rect = {left + 2, bottom - 2, right, bottom};
  if (code == kSubLeft) block.rect = {left, top + 2, left + 2, bottom};
  if (code == kSubRight) block.rect = {right - 2, top, right, bottom - 2};
}

void AddFixedLine(DECOMPSTATE& state, const RECT& rect, BlockSubKind code) {
  // Relies on the inserted block being the last of the fixed ones.
  if (DecompInsertFixedBlock(state, rect)) DecompMakeLineBlock(state, state.fixedCount - 1, code);
}

void AppendOpenBlock(DECOMPSTATE& state, BlockKind kind) {
  // With no room left nothing is added and nothing is reported; blockCount simply stays the same.
  if (!state.HasRoom()) return;
  DECOMPBLOCK& block = state.blocks[state.blockCount++] = {};
  block.rect = state.curRect;
  block.type = kind;
  block.level = kLevelLive;
}

bool DecompIsLineShape(const DECOMPSTATE& state, int width, int height) {
  // The ratios are taken in pixels because cells need not be square. The thicker a horizontal
  // shape may be, the longer it must be for its height: 60 to 1 up to the first limit, 30 to 1
  // under the smaller one. A vertical one needs 25 to 1 and must also be taller than the unit.
  const int across = state.cellW * width, down = state.cellH * height;
  return width > 0 && height > 0 &&
         ((height <= state.CellsY(12) && across > 60 * down) || (height <= state.CellsY(25) && across > 30 * down) ||
          (width <= state.CellsX(6) && height > state.CellsY() && down > 25 * across));
}

}  // namespace velmora
