#include "layout/decomp/grids/ruled_cells.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "layout/decomp/grids/table_grids.h"
#include "layout/decomp/lines/rule_axis.h"
#include "page/table/table_axis.h"

namespace velmora {
namespace {

const TableAxis& TableAxisOf(const RuleAxis& axis) { return axis.vertical ? kVerticalLines : kHorizontalLines; }
BORDERINDEX BorderOf(CellSide side) { return static_cast<BORDERINDEX>(side + 1); }
bool IsMarked(const DECOMPRULE& rule) { return (rule.flags & kRuleInBlock) != 0; }
uint8_t BorderWidth(const DECOMPRULE& rule) { return static_cast<uint8_t>(std::clamp<int>(rule.width, 1, UINT8_MAX)); }

// Where a row line at `y` can run from `left` to `right` without cutting words; nowhere when they cross it squarely.
std::optional<int> DecompColumnLineOffset(const DECOMPSTATE& state, const DECOMPBLOCK& block, int y, int left,
                                          int right) {
  const int band = state.inchY / 30;
  int below = y + band, above = y - band;
  for (const DECOMPTEXTLINE& line : LinesOf(state, block)) {
    for (const DECOMPWORD& word : WordsOf(state, line)) {
      const RECT& box = word.rect;
      if (box.top > y || box.bottom <= y || box.right < left || box.left > right) continue;
      if (box.bottom <= y + band) {
        above = std::max(above, box.bottom);
      } else if (box.top < y - band) {
        return std::nullopt;
      } else {
        below = std::min(below, box.top);
      }
    }
  }
  if (above < below) return std::clamp(y, above, below) - y;
  if (below + state.inchY / 50 <= above) return std::nullopt;
  return (above + below) / 2 - y;
}

// Walks along each marked rule and splits the cells that it crosses. Cells are taken in page coordinates here.
class CellSplitter {
 public:
  CellSplitter(const DECOMPSTATE& state, CTable& table, const DECOMPBLOCK& block)
      : state_(state), table_(table), block_(block), inch_(InchOf(state)), tolerance_{inch_.cx / 10, inch_.cy / 10} {}

  // A rule may end on a line that a later rule draws, so the sweep is repeated until nothing changes. Short lines
  // along cell edges, counted over all sweeps, give up a grid that is still changing, unless it is a known table.
  int Run() {
    constexpr int kTooManyShortLines = 4;
    for (;;) {
      changed_ = false;
      for (const RuleAxis& axis : kRuleAxes) {
        for (const DECOMPRULE& rule : axis.Rules(state_)) {
          if (IsMarked(rule)) Walk(axis, rule);
        }
      }
      if (!changed_) break;
      if (short_lines_ >= kTooManyShortLines && !block_.IsLocked()) {
        table_.EndSelection();
        return 0;
      }
    }
    SplitCellsAtBrokenRowRules();
    table_.EndSelection();
    return table_.GetCellNumber();
  }

 private:
  // The cell that a walk has reached.
  struct Step {
    int index = 0;
    RECT cell{};
    int along = 0;
    bool from_border = false;
  };

  std::optional<Step> CellAt(const RuleAxis& axis, int along, int position) {
    const POINT corner{block_.rect.left, block_.rect.top};
    Step step{.along = along};
    BORDERINDEX border = BORDER_NONE;
    const auto look = [&] {
      return table_.GetPointInfo(axis.Point(step.along, position) - corner, tolerance_.cx, tolerance_.cy, &step.index,
                                 &border) == REC_OK;
    };
    if (!look()) return std::nullopt;
    if (border == BorderOf(TableAxisOf(axis).end_side)) {
      step.along += axis.Along(tolerance_);
      if (!look()) return std::nullopt;
    }
    step.cell = Offset(*table_.GetCellRect(step.index), corner.x, corner.y);
    step.from_border = border == BorderOf(TableAxisOf(axis).begin_side);
    return step;
  }

  // The cell that holds the point itself, however near a border it lies.
  std::optional<Step> CellHolding(POINT point) const {
    const POINT corner{block_.rect.left, block_.rect.top};
    Step step;
    if (table_.GetPointInfo(point - corner, &step.index) != REC_OK) return std::nullopt;
    step.cell = Offset(*table_.GetCellRect(step.index), corner.x, corner.y);
    return step;
  }

  void Walk(const RuleAxis& axis, const DECOMPRULE& rule) {
    const int end = std::min(axis.To(rule), block_.rect.*axis.end);
    for (int along = std::max(rule.*axis.from, block_.rect.*axis.start); along < end;) {
      const std::optional<Step> step = CellAt(axis, along, rule.*axis.position);
      if (!step || !CrossCell(axis, rule, *step)) break;
      along = std::max(along, step->cell.*axis.end) + 1;
    }
    if (!axis.vertical) SplitRowsOfSpanningCells(rule);
  }

  // The heights of the row rules found only in pieces here and there along their rows, as a light rule that a print
  // in one bit dithered into dots: the dots give out for a stretch after each column rule that it crosses, where the
  // dot of the crossing carries the dither's error on along the row, so that the pieces stand more than half an inch
  // apart, begin well inside their cells and leave whole cells without any. The pieces at one height that reach a
  // column rule make such a row when they make an inch together and fall short of the table's width.
  std::vector<int> BrokenRowRules() const {
    std::vector<std::pair<int, int>> pieces;  // height, length
    for (const DECOMPRULE& rule : state_.hLines) {
      const bool meets_a_column = MeetsColumnRule(rule.x, rule.y) || MeetsColumnRule(kHorizontalRules.To(rule), rule.y);
      if (IsMarked(rule) && meets_a_column) pieces.emplace_back(rule.y, rule.length);
    }
    std::ranges::sort(pieces);
    std::vector<int> rows;
    for (size_t first = 0, last = 0; first < pieces.size(); first = last) {
      int length = 0;
      for (last = first; last < pieces.size() && pieces[last].first - pieces[first].first < tolerance_.cy; ++last) {
        length += pieces[last].second;
      }
      if (length >= inch_.cx && length < Width(block_.rect) - inch_.cx / 2) rows.push_back(pieces[first].first);
    }
    return rows;
  }

  // A cell that spans a row whose rule was found only in pieces elsewhere along it is split there, without a rule,
  // where its text holds a line on each side of the row's height, as the cells beside a row rule's end are.
  void SplitCellsAtBrokenRowRules() {
    const int on_edge = kHorizontalLines.Tolerance(inch_);
    const POINT corner{block_.rect.left, block_.rect.top};
    for (const int y : BrokenRowRules()) {
      for (int i = 0; i < table_.GetCellNumber(); ++i) {
        const RECT cell = Offset(*table_.GetCellRect(i), corner.x, corner.y);
        if (y - cell.top < on_edge || cell.bottom - y < on_edge) continue;
        const std::optional<int> offset = TextRowGap(cell, y);
        if (!offset || table_.SelectCell(i) != REC_OK) continue;
        table_.SplitCells(false, y + *offset - corner.y, {});
        table_.EndSelection();
      }
    }
  }

  // The cell that ends where a row rule begins, or begins where it ends, spans the rows that the rule divides. Where
  // its text holds a line on each side of the rule, it is split between them without a rule, so that each line is
  // read with its row.
  void SplitRowsOfSpanningCells(const DECOMPRULE& rule) {
    if (rule.length < inch_.cx) return;
    const int tolerance = tolerance_.cx, end = kHorizontalRules.To(rule);
    for (const int x : {rule.x - tolerance, end + tolerance}) {
      if (x <= block_.rect.left || x >= block_.rect.right) continue;
      const std::optional<Step> beside = CellHolding({x, rule.y});
      if (!beside) continue;
      const int border = x < rule.x ? beside->cell.right : beside->cell.left;
      if (std::abs(border - (x < rule.x ? rule.x : end)) > tolerance) continue;
      const int on_edge = kHorizontalLines.Tolerance(inch_);
      if (rule.y - beside->cell.top < on_edge || beside->cell.bottom - rule.y < on_edge) continue;
      const std::optional<int> offset = TextRowGap(beside->cell, rule.y);
      if (!offset || table_.SelectCell(beside->index) != REC_OK) continue;
      table_.SplitCells(false, rule.y + *offset - block_.rect.top, {});
      table_.EndSelection();
    }
  }

  // False ends the walk.
  bool CrossCell(const RuleAxis& axis, const DECOMPRULE& rule, const Step& step) {
    constexpr int kThinRuleWidth = 3;
    const RECT& cell = step.cell;
    const int from_low = rule.*axis.position - cell.*axis.low, from_high = cell.*axis.high - rule.*axis.position;
    if (axis.vertical) {
      if (from_low == 0 || from_high == 0) return true;
    } else if (const int on_edge = kHorizontalLines.Tolerance(inch_); std::min(from_low, from_high) < on_edge) {
      return DrawBorder(rule, step, from_low < on_edge ? kTopSide : kBottomSide);
    }
    if (std::min(from_low, from_high) < axis.Across(tolerance_) && rule.length < axis.Along(inch_)) {
      ++short_lines_;
      return false;
    }

    const int margin = std::max(axis.Length(cell) / (rule.width > kThinRuleWidth ? 10 : 5), axis.Along(tolerance_));
    if (!step.from_border && step.along > cell.*axis.start + margin) {
      return !StartsSpanningCell(axis, rule, step, margin) || SplitAtRowStart(axis, rule, step);
    }
    if (axis.To(rule) < cell.*axis.end - margin && !IsContinued(axis, rule, cell.*axis.end - margin)) {
      if (EndsInSpanningCell(axis, rule, step, margin)) SplitAtRowEnd(axis, rule, step);
      return false;
    }
    const std::optional<int> offset = RowLineOffset(axis, rule, cell);
    if (!offset || table_.SelectCell(step.index) != REC_OK) return false;
    const int position = rule.*axis.position + *offset - block_.rect.*axis.low;
    changed_ |= table_.SplitCells(axis.vertical, position, {BorderWidth(rule), LS_SOLID}) == REC_OK;
    return true;
  }

  // A row rule that begins inside a cell and runs on through its far side, with no column rule found where it
  // begins: the cells before it span the rows it divides, and the column border stands at its start, which a broken
  // or dusty scan may have lost. A table set from right to left has the same rules ending inside a cell.
  bool StartsSpanningCell(const RuleAxis& axis, const DECOMPRULE& rule, const Step& step, int margin) const {
    const RECT& cell = step.cell;
    if (axis.vertical || !IsLostColumnBorder(rule, rule.x, cell, margin)) return false;
    return axis.To(rule) >= cell.right - margin || IsContinued(axis, rule, cell.right - margin);
  }

  bool EndsInSpanningCell(const RuleAxis& axis, const DECOMPRULE& rule, const Step& step, int margin) const {
    return !axis.vertical && rule.x <= step.cell.left + margin &&
           IsLostColumnBorder(rule, axis.To(rule), step.cell, margin);
  }

  // Whether a column border may have stood at `x`, where the long row rule begins or ends inside the cell. Not where
  // a column rule meets it, as the side of a box drawn inside the cell, such as a label on a map; not where another
  // piece of the rule goes on within half an inch, as along a broken rule; not across a word.
  bool IsLostColumnBorder(const DECOMPRULE& rule, int x, const RECT& cell, int margin) const {
    if (rule.length < inch_.cx || x <= cell.left + margin || x >= cell.right - margin) return false;
    if (MeetsColumnRule(x, rule.y)) return false;
    const bool at_start = x == rule.x;
    const bool broken = std::ranges::any_of(state_.hLines, [&](const DECOMPRULE& piece) {
      if (!IsMarked(piece) || &piece == &rule || std::abs(piece.y - rule.y) >= tolerance_.cy) return false;
      const int end = kHorizontalRules.To(piece);
      return at_start ? piece.x < x && end <= x + tolerance_.cx && end >= x - inch_.cx / 2
                      : end > x && piece.x >= x - tolerance_.cx && piece.x <= x + inch_.cx / 2;
    });
    if (broken) return false;
    for (const DECOMPTEXTLINE& line : LinesOf(state_, block_)) {
      for (const DECOMPWORD& word : WordsOf(state_, line)) {
        const RECT& box = word.rect;
        if (box.left < x && box.right > x && box.bottom > cell.top && box.top < cell.bottom) return false;
      }
    }
    return true;
  }

  // Whether a marked column rule passes or ends at the point.
  bool MeetsColumnRule(int x, int y) const {
    return std::ranges::any_of(state_.vLines, [&](const DECOMPRULE& rule) {
      return IsMarked(rule) && std::abs(rule.x - x) <= tolerance_.cx && rule.y <= y + tolerance_.cy &&
             kVerticalRules.To(rule) >= y - tolerance_.cy;
    });
  }

  // Splits the cell down the row rule's start, then lets the rule cross the part that it spans.
  bool SplitAtRowStart(const RuleAxis& axis, const DECOMPRULE& rule, const Step& step) {
    if (table_.SelectCell(step.index) != REC_OK) return false;
    const bool split = table_.SplitCells(true, rule.x - block_.rect.left, {BorderWidth(rule), LS_SOLID}) == REC_OK;
    table_.EndSelection();
    if (!split) return true;
    changed_ = true;
    const std::optional<Step> right = CellAt(axis, rule.x + 1, rule.*axis.position);
    return !right || right->cell.left != rule.x || CrossCell(axis, rule, *right);
  }

  // Splits the cell down the row rule's end, then lets the rule cross the part that it spans.
  void SplitAtRowEnd(const RuleAxis& axis, const DECOMPRULE& rule, const Step& step) {
    const int end = axis.To(rule);
    if (table_.SelectCell(step.index) != REC_OK) return;
    const bool split = table_.SplitCells(true, end - block_.rect.left, {BorderWidth(rule), LS_SOLID}) == REC_OK;
    table_.EndSelection();
    if (!split) return;
    changed_ = true;
    const std::optional<Step> spanned = CellAt(axis, step.along, rule.*axis.position);
    if (spanned && spanned->cell.right == end) CrossCell(axis, rule, *spanned);
  }

  // Where a line at `y` would run between two lines of the area's text, one on each side; nowhere otherwise.
  std::optional<int> TextRowGap(const RECT& area, int y) const {
    bool above = false, below = false;
    for (const DECOMPTEXTLINE& line : LinesOf(state_, block_)) {
      for (const DECOMPWORD& word : WordsOf(state_, line)) {
        const RECT& box = word.rect;
        if (box.right <= area.left || box.left >= area.right || box.bottom <= area.top || box.top >= area.bottom) {
          continue;
        }
        above |= box.bottom <= y;
        below |= box.top >= y;
      }
    }
    if (!above || !below) return std::nullopt;
    return DecompColumnLineOffset(state_, block_, y, area.left, area.right);
  }

  // Where a rule that crosses the whole cell splits it. In a table found from its rules, a rule drawn from edge to
  // edge is the row's border even where word boxes reach across it: the boxes of a text layer span their font's
  // whole height, so the lines of tight rows run into each other and are taken for one.
  std::optional<int> RowLineOffset(const RuleAxis& axis, const DECOMPRULE& rule, const RECT& cell) const {
    if (axis.vertical) return 0;
    const std::optional<int> offset = DecompColumnLineOffset(state_, block_, rule.y, cell.left, cell.right);
    return offset || !block_.IsLocked() ? offset : 0;
  }

  bool DrawBorder(const DECOMPRULE& rule, const Step& step, CellSide side) {
    const int covered = std::min(rule.x + rule.length, step.cell.right) - std::max(rule.x, step.cell.left);
    if (table_.Cells()[step.index].borderWidth[side] != 0 || covered <= 2 * Width(step.cell) / 3) return false;
    return table_.SetBorderWidth(step.index, BorderOf(side), BorderWidth(rule), LS_SOLID) == REC_OK;
  }

  // Whether the rule is only broken: other pieces take it on to `target`, each starting within half an inch of where
  // the one before ends, and no crossing rule stands in a gap. A gray rule printed or rendered in one bit may break
  // into several pieces along a row.
  bool IsContinued(const RuleAxis& axis, const DECOMPRULE& rule, int target) const {
    const int position = rule.*axis.position, gap = axis.Along(inch_) / 2;
    const auto bridges = [&](const DECOMPRULE& piece, int end) {
      if (!IsMarked(piece) || std::abs(piece.*axis.position - position) >= axis.Across(tolerance_)) return false;
      if (axis.To(piece) <= end || piece.*axis.from > end + gap) return false;
      return std::ranges::none_of(axis.Crossing().Rules(state_), [&](const DECOMPRULE& other) {
        return IsMarked(other) && other.*axis.from >= end && other.*axis.from <= piece.*axis.from &&
               other.*axis.low <= position && other.*axis.high >= position;
      });
    };
    for (int end = axis.To(rule); end < target;) {
      int reach = end;
      for (const DECOMPRULE& piece : axis.Rules(state_)) {
        if (bridges(piece, end)) reach = std::max(reach, axis.To(piece));
      }
      if (reach == end) return false;
      end = reach;
    }
    return true;
  }

  const DECOMPSTATE& state_;
  CTable& table_;
  const DECOMPBLOCK& block_;
  const SIZE inch_, tolerance_;
  bool changed_ = false;
  int short_lines_ = 0;
};

// Pieces of one slanted or broken rule leave borders that nearly agree; these move to a common line.
void DecompAlignBorders(CTable& table, const TableAxis& axis, int tolerance) {
  std::vector<int> lines;
  for (const CTableCell& cell : table.Cells()) {
    if (cell.rect.*axis.low > 0 && cell.borderWidth[axis.low_side] != 0) lines.push_back(cell.rect.*axis.low);
  }
  std::ranges::sort(lines);
  for (size_t first = 0, last = 0; first < lines.size(); first = ++last) {
    while (last + 1 < lines.size() && lines[last + 1] - lines[last] < tolerance) ++last;
    const int mean = (lines[first] + lines[last]) / 2;
    for (int i = 0; lines[first] != lines[last] && i < table.GetCellNumber(); ++i) {
      const int line = table.Cells()[i].rect.*axis.low;
      if (line >= lines[first] && line <= lines[last] && line != mean) {
        table.MoveBorder(i, BorderOf(axis.low_side), mean);
      }
    }
  }
}

int CountLongRules(const DECOMPSTATE& state, const RuleAxis& axis, const RECT& rect) {
  return static_cast<int>(std::ranges::count_if(axis.Rules(state), [&](const DECOMPRULE& rule) {
    return IsMarked(rule) && rule.length >= axis.Length(rect) / 2;
  }));
}

void SetSideBorders(const DECOMPSTATE& state, DECOMPBLOCK& block, const RuleAxis& axis, bool low_side) {
  const auto edge = low_side ? axis.low : axis.high;
  const CellSide side = low_side ? TableAxisOf(axis).low_side : TableAxisOf(axis).high_side;
  const int along_tolerance = axis.Along(InchOf(state)) / 10, across_tolerance = axis.Across(InchOf(state)) / 10;
  const std::vector<DECOMPRULE>& rules = axis.Rules(state);
  int outer_cells = 0, ruled_cells = 0;
  for (int i = 0; i < block.table->GetCellNumber(); ++i) {
    const RECT cell = Offset(*block.table->GetCellRect(i), block.rect.left, block.rect.top);
    if (cell.*edge != block.rect.*edge) continue;
    ++outer_cells;
    const auto rule = std::ranges::find_if(rules, [&](const DECOMPRULE& tried) {
      return std::abs(tried.*axis.position - cell.*edge) < across_tolerance &&
             tried.*axis.from <= cell.*axis.start + along_tolerance &&
             axis.To(tried) >= cell.*axis.end - along_tolerance;
    });
    if (rule == rules.end()) continue;
    block.table->SetBorderWidth(i, BorderOf(side), BorderWidth(*rule), LS_SOLID);
    ++ruled_cells;
  }
  if (2 * ruled_cells > outer_cells) block.markFlags |= kRuledSideFlags[side];
}

}  // namespace

std::shared_ptr<CTable> DecompNewGrid(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  constexpr int kExpectedCells = 32;
  return ImgNewTable(SizeOf(block.rect), {state.dpiX, state.dpiY}, kExpectedCells);
}

int DecompMarkBlockLines(DECOMPSTATE& state, RECT rect) {
  constexpr uint32_t kFormerMarks = 0x3;
  ClearRuleFlags(state, kFormerMarks);
  int count = 0;
  for (const RuleAxis& axis : kRuleAxes) {
    const POINT margin = axis.Point(axis.Along(InchOf(state)) / 10, axis.Across(InchOf(state)) / 20);
    const RECT inside = Inflate(rect, -margin.x, -margin.y);
    for (DECOMPRULE& rule : axis.Rules(state)) {
      if (!axis.Meets(rule, inside)) continue;
      rule.flags |= kRuleInBlock;
      ++count;
    }
  }
  return count;
}

int DecompSplitCellsByLines(const DECOMPSTATE& state, CTable& table, const DECOMPBLOCK& block) {
  const int cells = CellSplitter(state, table, block).Run();
  for (const TableAxis& axis : {kVerticalLines, kHorizontalLines}) {
    DecompAlignBorders(table, axis, axis.Tolerance(InchOf(state)));
  }
  return cells;
}

bool DecompMakeTableFromLines(DECOMPSTATE& state, DECOMPBLOCK& block) {
  constexpr int kMinCells = 3;
  DecompMarkBlockLines(state, block.rect);
  std::shared_ptr<CTable> grid = DecompNewGrid(state, block);
  if (DecompSplitCellsByLines(state, *grid, block) < kMinCells) return false;
  block.type = BlockKind::kTable;
  block.table = std::move(grid);
  return true;
}

bool DecompMakeRuledTable(DECOMPSTATE& state, DECOMPBLOCK& block) {
  constexpr int kFewRules = 3;
  const RECT& rect = block.rect;
  if (block.type == BlockKind::kPhoto || block.IsRuleOrFrame()) return false;
  if (Height(rect) < state.inchY || Width(rect) < state.inchX || Width(rect) < Height(rect) / 5) return false;
  if (DecompMarkBlockLines(state, rect) <= kFewRules) return false;
  const int rows = CountLongRules(state, kHorizontalRules, rect);
  const int columns = CountLongRules(state, kVerticalRules, rect);
  return (rows > 5 || columns > 1) && (rows > 2 || columns > 2) && DecompMakeTableFromLines(state, block);
}

void DecompSetTableBorders(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    if (!block.table) continue;
    for (const RuleAxis& axis : kRuleAxes) {
      SetSideBorders(state, block, axis, true);
      SetSideBorders(state, block, axis, false);
    }
  }
}

const DECOMPRULE* DecompFindMarkedLine(const DECOMPSTATE& state, const RECT& rect, bool vertical) {
  const RuleAxis& axis = kRuleAxes[vertical];
  for (const DECOMPRULE& rule : axis.Rules(state)) {
    const bool spans = rule.*axis.start <= rect.*axis.start && rule.*axis.end >= rect.*axis.end;
    if (IsMarked(rule) && spans && axis.Meets(rule, rect)) return &rule;
  }
  return nullptr;
}

RuleChain DecompChainHLine(const DECOMPSTATE& state, const DECOMPRULE& first) {
  RuleChain chain{.left = first.left};
  for (const DECOMPRULE* piece = &first; piece;) {
    chain.right = piece->right;
    chain.y = (first.top + piece->bottom) / 2;
    chain.length += piece->length;
    ++chain.pieces;
    const int level = std::exchange(piece, nullptr)->bottom;
    for (const DECOMPRULE& rule : state.hLines) {
      const bool follows = rule.left >= chain.right && rule.right > chain.right;
      if (!IsMarked(rule) || !follows || std::abs(rule.top - level) >= state.inchY / 30) continue;
      if (!piece || rule.left < piece->left) piece = &rule;
    }
  }
  return chain;
}

}  // namespace velmora
