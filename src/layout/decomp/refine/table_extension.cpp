#include "layout/decomp/refine/refine.h"

#include <algorithm>
#include <optional>
#include <utility>
#include "geometry/rect.h"
#include "layout/decomp/grids/table_grids.h"
#include "layout/decomp/grids/text_columns.h"
#include "layout/decomp/refine/text_lines.h"
#include "page/table/table.h"

namespace velmora {
namespace {

// The inside of the outermost frame around the rectangle; everywhere without one.
RECT DecompOuterRegionAround(const DECOMPSTATE& state, const RECT& rect) {
  std::optional<RECT> region;
  for (const DECOMPBLOCK& block : state.UsedBlocks()) {
    if (block.type == BlockKind::kFrameSide && Contains(block.rect2, region.value_or(rect))) region = block.rect2;
  }
  return region.value_or(RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
}

std::optional<RECT> GrownVertically(const DECOMPSTATE& state, int index, bool down) {
  const RECT& table = state.blocks[index].rect;
  const int neighbour = NeighbourInColumn(state, index, down, DecompIsTextBlock);
  if (neighbour < 0) return {};
  const DECOMPBLOCK& next = state.blocks[neighbour];
  const int gap = down ? next.rect.top - table.bottom : table.top - next.rect.bottom;
  if (next.markFlags & kTextRuled || !(next.markFlags & kTextIrregular) || gap > state.inchY / 2) return {};
  if (!Contains(DecompOuterRegionAround(state, table), next.rect)) return {};

  const auto blocks = state.UsedBlocks();
  for (RECT grown = Union(table, next.rect);;) {
    const auto cut = std::ranges::find_if(blocks, [&](const DECOMPBLOCK& block) {
      return DecompIsTextBlock(block) && IsOverlapRects(grown, block.rect) && !Contains(grown, block.rect);
    });
    if (cut == blocks.end()) return grown;
    if (!(cut->markFlags & kTextIrregular)) return {};
    grown = BoundingBox(grown, cut->rect);
  }
}

std::optional<RECT> GrownSideways(const DECOMPSTATE& state, int index, bool rightwards) {
  const DECOMPBLOCK& table = state.blocks[index];
  const RECT region = DecompOuterRegionAround(state, table.rect);
  const auto is_other_text = [&](const DECOMPBLOCK& block) { return &block != &table && DecompIsTextBlock(block); };
  RECT beside{};
  for (const DECOMPBLOCK& block : state.UsedBlocks()) {
    const RECT& rect = block.rect;
    if (is_other_text(block) && rect.bottom >= table.rect.top && rect.top <= table.rect.bottom &&
        Contains(region, rect) && (rightwards ? rect.left >= table.rect.left : rect.right <= table.rect.right)) {
      beside = IsEmpty(beside) ? rect : BoundingBox(beside, rect);
    }
  }
  if (IsEmpty(beside)) return {};
  // The heads of the table's columns, and the rows that a wrapped cell's line parted from the rest, stand over or
  // under the table's rows: the rows of figures under a wrapped cell were found apart from those above, whose cells
  // stood each alone or ran down their columns as blocks of their own, and kept the table from its first column.
  // Within the table and the column beside it, those on the table's side are its own; heads of a line or two, across
  // the two, are its own too, and the table grows over those that reach beyond.
  const auto off_its_rows = [&](const RECT& rect) {
    return rect.bottom <= table.rect.top || rect.top >= table.rect.bottom;
  };
  const auto heads_a_column = [&](const DECOMPBLOCK& block, const RECT& grown) {
    constexpr int kMostHeadLines = 2;
    const int slack = state.inchX / 20;
    return block.lineCount <= kMostHeadLines && block.rect.left >= grown.left - slack &&
           block.rect.right <= grown.right + slack && off_its_rows(block.rect);
  };
  const auto continues_its_columns = [&](const DECOMPBLOCK& block) {
    const bool on_the_tables_side = rightwards ? block.rect.right <= beside.left : block.rect.left >= beside.right;
    return on_the_tables_side && off_its_rows(block.rect);
  };
  RECT grown = BoundingBox(table.rect, beside);
  for (bool grew = true; std::exchange(grew, false);) {
    for (const DECOMPBLOCK& block : state.UsedBlocks()) {
      if (!is_other_text(block) || !IsOverlapRects(grown, block.rect)) continue;
      const bool stands_apart =
          block.type == BlockKind::kTable || (block.markFlags & kTextRight && block.lineCount > 5);
      // A column that the grid pass has just cut from the table's block is a column of text, as one marked so is.
      const bool is_column = block.type == BlockKind::kColumnText || (block.markFlags & kTextColumnPiece);
      if (is_column || (stands_apart && !(block.markFlags & kTextRuled))) return {};
      if (Contains(beside, block.rect) || Contains(grown, block.rect)) {
        if (Contains(beside, block.rect) || heads_a_column(block, grown) || continues_its_columns(block)) continue;
        return {};
      }
      if (!heads_a_column(block, grown)) return {};
      grown = BoundingBox(grown, block.rect);
      grew = true;
    }
  }
  return grown;
}

// A table that grows becomes one plain block at the end, in place of all that it covers. A table ruled on a side
// keeps to its rules, unless `may_cross` lets it reach across them.
bool ExtendEach(DECOMPSTATE& state, decltype(GrownSideways) grow, bool forward,
                bool (*may_cross)(const DECOMPBLOCK&, uint32_t)) {
  bool changed = false;
  for (int i = 0; i < state.blockCount; ++i) {
    const DECOMPBLOCK& table = state.blocks[i];
    const uint32_t rules = table.markFlags & kTextRuled;
    if (table.type != BlockKind::kTable || (rules && !may_cross(table, rules))) continue;
    const std::optional<RECT> grown = grow(state, i, forward);
    if (!grown) continue;
    DECOMPBLOCK joined = state.blocks[i];
    joined.rect = *grown;
    for (int j = state.blockCount - 1; j >= 0; --j) {
      if (!DecompIsTextBlock(state, j) || !IsOverlapRects(*grown, state.blocks[j].rect)) continue;
      DecompDeleteBlock(state, j);
      i -= j <= i;
    }
    DecompAddBlockAndSegment(state, std::move(joined));
    changed = true;
  }
  return changed;
}

// Two lines are the fewest whose alleys can be told from the spaces of a line. Short columns side by side, as at the
// head of a letter or a report, are often joined into one block of rows across them; left whole, each of its lines
// would be read across the gutters.
constexpr int kFewestColumnLines = 2;

// A grid of two wide columns may be two columns of text.
bool MayBeColumns(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  const int width = Width(block.rect);
  if (!DecompIsTextBlock(block) || block.lineCount < kFewestColumnLines || block.markFlags & kTextRuled ||
      width < int64_t{2} * state.inchX || block.done)
    return false;
  if (!block.table) return true;
  int splitter = 0;
  for (const CTableCell& cell : block.table->Cells()) {
    if (cell.rect.left != 0 && splitter != 0 && cell.rect.left != splitter) return false;
    splitter = std::max(splitter, cell.rect.left);
  }
  return splitter >= state.inchX && splitter <= width - state.inchX;
}

// How many of a block's words cover each of its columns.
class Coverage {
 public:
  Coverage(const DECOMPSTATE& state, const DECOMPBLOCK& block)
      : state_(state),
        block_(block),
        inch_(state.inchX),
        lines_(block.lineCount),
        width_(Width(block.rect)),
        counts_(width_) {
    std::vector<RECT> lines;
    for (const DECOMPTEXTLINE& line : LinesOf(state, block)) lines.push_back(line.rect);
    rows_ = DecompRows(std::move(lines));
    for (const DECOMPTEXTLINE& line : LinesOf(state, block)) {
      const auto row = std::ranges::find_if(rows_, [&](const RECT& rect) { return Contains(rect, line.rect); });
      for (const DECOMPWORD& word : WordsOf(state, line)) {
        const RECT box = Offset(word.rect, -block.rect.left, 0);
        if (row != rows_.end()) words_.emplace_back(box, static_cast<int>(row - rows_.begin()));
        const RECT widened = Inflate(box, inch_ / kAlleyWordMarginParts, 0);
        for (int x = std::max(widened.left, 0); x < std::min(widened.right, width_); ++x) ++counts_[x];
        if (Height(box) >= inch_ / kSpeckParts) letters_.push_back(box);
      }
    }
  }

  // The white alleys in its middle half that have text on both sides.
  std::vector<int> Alleys() const {
    const int dense = 7 * lines_ / 10;
    std::vector<int> alleys;
    std::optional<int> opened;
    for (int x = 0, level = 0; x < width_ && alleys.size() < kMaxColumnCuts; ++x) {
      if (At(x) > level) {
        level = At(x);
        if (opened && level > dense) Evaluate(*std::exchange(opened, std::nullopt), alleys);
      } else if (At(x) <= 1 && level > dense && x > width_ / 4 && x < 3 * width_ / 4) {
        opened = x;
        level = At(x);
      }
    }
    // A few lines of code or prose may leave one river of lined-up spaces down them, hardly two that each leave an
    // inch of print on both sides: a block of so few lines is cut only into three columns or more.
    constexpr size_t kFewestAlleysOfFewLines = 2;
    if (lines_ < kSureColumnLines && alleys.size() < kFewestAlleysOfFewLines) alleys.clear();
    return alleys;
  }

 private:
  int At(int x) const { return x >= 0 && x < width_ ? counts_[x] : 0; }

  void Evaluate(int start, std::vector<int>& alleys) const {
    int floor = start, end = start;
    for (; end + 1 < width_ && At(end + 1) <= At(end); ++end) {
      if (At(end + 1) < At(end)) floor = end + 1;
    }
    const int plateau = end - floor + 1;
    if (end - start <= inch_ && plateau >= inch_ / kNarrowestAlleyParts &&
        std::min(At(start - inch_ / 6), At(end + inch_ / 6)) >= lines_ / 2 && WiderThanWordSpaces(floor, plateau) &&
        !CutsLetters(floor) && HasStraightSide(floor + plateau / 2) && LeavesWideColumns(floor, alleys))
      alleys.push_back(floor);
  }

  // A few lines may line up their word spaces by chance, more so when they are justified or monospaced; the columns
  // that a block of so few lines is cut into are an inch wide at least, wider than the pieces of a line such spaces
  // leave.
  bool LeavesWideColumns(int x, const std::vector<int>& alleys) const {
    const int before = alleys.empty() ? 0 : alleys.back();
    if (RowsBetween(before, x) < kFewestColumnRows || RowsBetween(x, width_) < kFewestColumnRows) return false;
    return lines_ >= kSureColumnLines || (x - before >= inch_ && width_ - x >= inch_);
  }

  // How many rows of the block have words whose middle lies in [from, to). A white run beside the end of a short
  // last line, as in the left part of a paragraph's last full line over a short one, crosses a single row: it is that
  // line's word spaces, whichever side of the block the lines start on.
  int RowsBetween(int from, int to) const {
    std::vector<bool> used(rows_.size());
    for (const auto& [box, row] : words_) {
      const int middle = (box.left + box.right) / 2;
      if (middle >= from && middle < to) used[row] = true;
    }
    return static_cast<int>(std::ranges::count(used, true));
  }

  // Monospaced text leaves its word spaces one under another, so that they line up into an alley no wider than a word
  // space: a gutter is wider than the wide word spaces (the upper quartile) of the text beside it, not counting the
  // spaces that the alley itself runs through. The few lines of short columns side by side hold hardly more word
  // spaces than gutters, and the upper quartile of theirs may be another gutter: their middle space is a word space.
  bool WiderThanWordSpaces(int x, int plateau) const {
    const int width = plateau + 2 * (inch_ / kAlleyWordMarginParts), through = x + block_.rect.left;
    return width > (lines_ >= kSureColumnLines ? WideWordSpace(state_, block_, through) : MiddleWordSpace(through));
  }

  int MiddleWordSpace(int through) const {
    std::vector<int> widths;
    for (const DECOMPTEXTLINE& line : LinesOf(state_, block_)) {
      for (const WordSpace& space : WordSpaces(state_, line)) {
        if (through < space.left || through >= space.right) widths.push_back(space.right - space.left);
      }
    }
    if (widths.empty()) return 0;
    const auto middle = widths.begin() + std::ssize(widths) / 2;
    std::ranges::nth_element(widths, middle);
    return *middle;
  }

  // Columns of text start their lines on one edge, or end them on one when they are justified: where the lines of a
  // paragraph leave an alley, that of spaces between words that happen to stand one under another, both its sides are
  // as ragged as the words.
  bool HasStraightSide(int x) const {
    const int middle = x + block_.rect.left, slack = inch_ / kStraightSideParts;
    std::vector<RECT> lines;
    for (const DECOMPTEXTLINE& line : LinesOf(state_, block_)) lines.push_back(line.rect);
    const std::vector<RECT> rows = DecompRows(std::move(lines));
    // Of each row, the left of its first word right of the alley and the right of its last word left of it.
    std::vector<int> starts(rows.size(), INT32_MAX), ends(rows.size(), INT32_MIN);
    for (const DECOMPTEXTLINE& line : LinesOf(state_, block_)) {
      const size_t row =
          std::ranges::find_if(rows, [&](const RECT& rect) { return Contains(rect, line.rect); }) - rows.begin();
      for (const DECOMPWORD& word : WordsOf(state_, line)) {
        if (word.rect.left >= middle) starts[row] = std::min(starts[row], word.rect.left);
        if (word.rect.right <= middle) ends[row] = std::max(ends[row], word.rect.right);
      }
    }
    const auto is_straight = [&](std::vector<int> edges, int none, bool starting) {
      std::erase(edges, none);
      if (edges.empty()) return false;
      const int edge = starting ? std::ranges::min(edges) : std::ranges::max(edges);
      const auto on_edge = std::ranges::count_if(edges, [&](int at) { return std::abs(at - edge) <= slack; });
      return 2 * on_edge > std::ssize(edges);
    };
    return is_straight(std::move(starts), INT32_MAX, true) || is_straight(std::move(ends), INT32_MIN, false);
  }

  // The coverage lets one line cross an alley; a cut there would run through that line's letters.
  bool CutsLetters(int x) const {
    return std::ranges::any_of(letters_, [x](const RECT& box) { return box.left < x && x < box.right; });
  }

  // With this many lines, word spaces seldom stand one under another all the way down by chance.
  static constexpr int kSureColumnLines = 6;
  // Each side of a gutter holds lines of at least this many rows.
  static constexpr int kFewestColumnRows = 2;
  // Marks lower than this part of an inch are specks, not letters.
  static constexpr int kSpeckParts = 20;
  // The lines of a column start or end within this part of an inch of its edge.
  static constexpr int kStraightSideParts = 20;

  const DECOMPSTATE& state_;
  const DECOMPBLOCK& block_;
  const int inch_, lines_, width_;
  std::vector<int> counts_;
  std::vector<RECT> letters_;
  std::vector<RECT> rows_;
  std::vector<std::pair<RECT, int>> words_;  // each word's box and the row of its line
};

}  // namespace

bool DecompExtendTables(DECOMPSTATE& state) {
  const auto never = [](const DECOMPBLOCK&, uint32_t) { return false; };
  // A rule under a ledger's heads, or over its totals, does not part the table from the columns beside it in its
  // rows: only a rule down its left or right side does. The vertical rules of a ruled account page cut its amounts
  // off the particulars, and unless the table takes them in again, they would be read after all the particulars. A
  // block lettered a table that the grid pass has given no grid keeps to its rules all the same.
  const auto over_and_under = [](const DECOMPBLOCK& table, uint32_t rules) {
    return table.table && !(rules & (kTextRuledLeft | kTextRuledRight));
  };
  bool changed = false;
  for (const bool forward : {true, false}) changed |= ExtendEach(state, GrownVertically, forward, never);
  for (const bool forward : {true, false}) changed |= ExtendEach(state, GrownSideways, forward, over_and_under);
  return changed;
}

void DecompFindColumnGaps(DECOMPSTATE& state) {
  for (int i = 0; i < state.blockCount && !state.singleColumn; ++i) {
    if (!MayBeColumns(state, state.blocks[i])) continue;
    const std::vector<int> alleys = Coverage(state, state.blocks[i]).Alleys();
    if (alleys.empty()) continue;
    state.columnCuts.fill(kNoColumnCut);
    state.columnTop = state.columnBottom = kNoColumnCut;
    std::ranges::transform(alleys, state.columnCuts.begin(), [&](int x) { return x + state.blocks[i].rect.left; });
    bool split = false;
    DecompSplitTableBlock(state, i, split);
    i -= split;
  }
}

}  // namespace velmora
