// Two columns of text above a box, a table or a line of text that spans them both, as a sidebar, a pull quote or a
// boxed note beside the prose. The scan joins a column to what lies close under it, and the block, as wide as the box
// below, then stands across the gutter over the column beside it: the overlaps were resolved by joining the two, and
// the lines of both were read across the gutter.
#include <optional>

#include "layout/decomp/passes/steps.h"
#include "layout/decomp/scan/reduced_bitmap.h"

namespace velmora {
namespace {

// The columns above the box have lines of text of their own: two at least.
constexpr int kLeastColumnLines = 2;
// A line of one column stands level with one of the other when its rows lie within that line's, give or take this many
// cells: the cells of a table's row do, the lines of a sidebar beside the prose mostly do not.
constexpr int kLevelCells = 1;

struct Band {              // a run of columns of cells
  int first = 0, end = 0;  // the end excluded
};

bool RowHasInk(PixelRows rows, int y, int left, int right) {
  for (int x = left; x < right; ++x) {
    if (IsBitSet(rows[y], x)) return true;
  }
  return false;
}

// The white runs of the columns at least `least` cells wide, with ink on both sides.
std::vector<Band> WhiteRuns(const std::vector<bool>& ink, int least) {
  std::vector<Band> runs;
  const int width = static_cast<int>(ink.size());
  const auto first_ink = std::ranges::find(ink, true);
  if (first_ink == ink.end()) return runs;
  for (int x = static_cast<int>(first_ink - ink.begin()); x < width;) {
    if (ink[x]) {
      ++x;
      continue;
    }
    int end = x;
    while (end < width && !ink[end]) ++end;
    if (end < width && end - x >= least) runs.push_back({x, end});
    x = end;
  }
  return runs;
}

// The widest of the runs that overlap `gutter`, or, without one, the widest of all.
std::optional<Band> FollowGutter(const std::vector<Band>& runs, const std::optional<Band>& gutter) {
  std::optional<Band> found;
  for (const Band& run : runs) {
    if (gutter && (run.end <= gutter->first || run.first >= gutter->end)) continue;
    if (!found || run.end - run.first > found->end - found->first) found = run;
  }
  return found;
}

// The box of the ink in the area, in cells; empty when it holds none.
RECT InkBox(PixelRows rows, const RECT& cells) {
  RECT box{};
  bool any = false;
  for (int y = cells.top; y < cells.bottom; ++y) {
    for (int x = cells.left; x < cells.right; ++x) {
      if (!IsBitSet(rows[y], x)) continue;
      const RECT cell{x, y, x + 1, y + 1};
      box = any ? Union(box, cell) : cell;
      any = true;
    }
  }
  return box;
}

bool AllLevel(std::span<const CellRowRun> lines, std::span<const CellRowRun> others) {
  return std::ranges::all_of(lines, [&](const CellRowRun& line) {
    return std::ranges::any_of(others, [&](const CellRowRun& other) {
      return other.first - kLevelCells <= line.first && line.end <= other.end + kLevelCells;
    });
  });
}

// Where the block parts: the gutter, and the blank row above the first row that crosses it.
struct Parting {
  Band gutter;
  int blank_row = 0;
};

// Walks down the block, gathering the ink of its columns, as long as a gutter at least `least` cells wide stays white
// between ink on both sides; the first row that leaves it no such run spans the columns.
std::optional<Parting> FindParting(PixelRows rows, const RECT& cells, int least) {
  std::vector<bool> ink(Width(cells), false), with_row;
  std::optional<Band> gutter;
  int blank_row = -1, gutter_top = -1;
  for (int y = cells.top; y < cells.bottom; ++y) {
    if (!RowHasInk(rows, y, cells.left, cells.right)) {
      blank_row = y;
      continue;
    }
    with_row = ink;
    for (int x = cells.left; x < cells.right; ++x) {
      if (IsBitSet(rows[y], x)) with_row[x - cells.left] = true;
    }
    const std::vector<Band> runs = WhiteRuns(with_row, least);
    std::optional<Band> next = FollowGutter(runs, gutter);
    if (gutter && !next) {
      if (blank_row > gutter_top) return Parting{{cells.left + gutter->first, cells.left + gutter->end}, blank_row};
      // The white between the words of a heading closes as its rows come in: the gutter, if any, is another one.
      next = FollowGutter(runs, std::nullopt);
      gutter_top = y;
    }
    if (!gutter && next) gutter_top = y;
    gutter = next;
    ink.swap(with_row);
  }
  return std::nullopt;
}

// Parts the block into the two columns above and what spans them below; false when it is no such block.
bool PartBlock(DECOMPSTATE& state, int index) {
  const PixelRows rows = CellRows(state, state.copyImage);
  const RECT cells = Intersection(ToCells(state, state.blocks[index].rect), CellBounds(state));
  if (IsEmpty(cells) || Width(cells) * state.cellW <= state.unit2x) return false;
  const int least = std::max(1, state.unitDiv10 / state.cellW);
  const std::optional<Parting> parting = FindParting(rows, cells, least);
  if (!parting) return false;
  const RECT left = InkBox(rows, {cells.left, cells.top, parting->gutter.first, parting->blank_row});
  const RECT right = InkBox(rows, {parting->gutter.end, cells.top, cells.right, parting->blank_row});
  const RECT below = InkBox(rows, {cells.left, parting->blank_row, cells.right, cells.bottom});
  if (IsEmpty(left) || IsEmpty(right) || IsEmpty(below)) return false;
  const auto wide = [&](const RECT& box) { return Width(box) * state.cellW > state.unit; };
  if (!wide(left) || !wide(right)) return false;
  const std::vector<CellRowRun> left_lines = DecompInkLines(state, left), right_lines = DecompInkLines(state, right);
  if (std::ssize(left_lines) < kLeastColumnLines || std::ssize(right_lines) < kLeastColumnLines) return false;
  // The rows of a table, each cell on its line across the gap.
  if (AllLevel(right_lines, left_lines) || AllLevel(left_lines, right_lines)) return false;
  if (state.blockCount + 2 > state.blockLimit) return false;

  const RECT whole = state.blocks[index].rect;
  const auto pixels = [&](const RECT& box) {
    return Intersection(
        RECT{box.left * state.cellW, box.top * state.cellH, box.right * state.cellW, box.bottom * state.cellH}, whole);
  };
  DECOMPBLOCK piece = state.blocks[index];
  state.blocks[index].rect = pixels(below);
  piece.rect = pixels(left);
  DecompAppendBlock(state, piece);
  piece.rect = pixels(right);
  DecompAppendBlock(state, piece);
  return true;
}

}  // namespace

void DecompPartColumnsAboveSpans(DECOMPSTATE& state) {
  if (!state.copyImage) return;
  const int count = state.blockCount;
  for (int i = state.fixedCount; i < count; ++i) {
    const DECOMPBLOCK& block = state.blocks[i];
    if (!IsLive(block) || !IsPlain(block) || Height(block) < state.unitDiv2) continue;
    PartBlock(state, i);
  }
}

}  // namespace velmora
