#include "layout/decomp/grids/table_grids.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "imaging/lines/rule_erasure.h"
#include "layout/decomp/grids/ruled_cells.h"
#include "layout/decomp/grids/text_cells.h"
#include "layout/decomp/passes/passes.h"
#include "layout/decomp/refine/refine.h"
#include "layout/decomp/refine/text_lines.h"
#include "page/table/table.h"
#include "support/error.h"

namespace velmora {
namespace {

// While the grids are built, `scratch` keeps the kind that each block had before.
BlockKind SavedKind(const DECOMPBLOCK& block) { return static_cast<BlockKind>(block.scratch); }

void DecompSaveBlockTypes(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.UsedBlocks()) block.scratch = static_cast<int>(block.type);
}

void DecompRestoreBlockTypes(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    if (block.type != BlockKind::kTable || block.table) continue;
    block.type = SavedKind(block) == BlockKind::kTable ? BlockKind::kPlain : SavedKind(block);
  }
}

// Whether the commonest dots of `area` stand close enough to cover it as a screen does: a screen repeats its dot at a
// pitch of a few dot sizes all over its light part, while the specks that a grainy scan leaves between a table's
// letters, as alike as the screen's dots, lie scattered tens of their sizes apart.
bool DotsCoverArea(const CImage& image, const RECT& area) {
  constexpr int kSizeTolerance = 8, kMostPitchInDots = 8;
  std::map<int, int64_t> by_size;
  std::vector<SIZE> sizes;
  ImageSegmentation(&image, &area, [&](const ImageObject& object) {
    sizes.push_back({Width(object.box), Height(object.box)});
    ++by_size[std::max(Width(object.box), Height(object.box))];
    return true;
  });
  if (by_size.empty()) return false;
  const int common = std::ranges::max_element(by_size, {}, [](const auto& entry) { return entry.second; })->first;
  const int tolerance = common / kSizeTolerance + 1;
  const int64_t dots = std::ranges::count_if(sizes, [&](const SIZE& size) {
    return std::abs(size.cx - common) <= tolerance && std::abs(size.cy - common) <= tolerance;
  });
  const int64_t pitch = int64_t{kMostPitchInDots} * common;
  return dots * pitch * pitch >= int64_t{Width(area)} * Height(area);
}

// A found rule stands this many of its widths at least from the next rule along it, as a table's rules stand a row of
// text apart; the rows of a dark screen, whose dots run into each other, are found as rules one by its pitch.
constexpr int kLeastRuleSpacingInWidths = 3;

int Across(const DECOMPRULE& rule, bool horizontal) {
  return horizontal ? (rule.top + rule.bottom) / 2 : (rule.left + rule.right) / 2;
}

std::pair<int, int> Along(const DECOMPRULE& rule, bool horizontal) {
  return horizontal ? std::minmax(rule.left, rule.right) : std::minmax(rule.top, rule.bottom);
}

// Whether another of `found` runs beside the rule closer than a table's rules stand: the rule is a row of a screen.
bool IsStacked(const DECOMPRULE& rule, const std::vector<DECOMPRULE>& found, bool horizontal) {
  const auto [first, last] = Along(rule, horizontal);
  const int spacing = kLeastRuleSpacingInWidths * std::max<int>(rule.width, 1);
  return std::ranges::any_of(found, [&](const DECOMPRULE& other) {
    if (&other == &rule) return false;
    const auto [other_first, other_last] = Along(other, horizontal);
    return other_first <= last && first <= other_last &&
           std::abs(Across(other, horizontal) - Across(rule, horizontal)) < spacing;
  });
}

// A copy of the work image without the rules found in `area`, or none when none crosses it. A light gray rule that a
// print dithered into one bit is a row of dots as alike as a screen's, and they are the rule's own ink. Rules stacked
// as closely as a screen's rows are the screen's own and stay.
ImagePtr WithoutRulesIn(const DECOMPSTATE& state, const RECT& area) {
  std::vector<RLINE> rules;
  for (const auto& [found, direction] :
       {std::pair(&state.hLines, RL_HORIZONTAL), std::pair(&state.vLines, RL_VERTICAL)}) {
    for (const DECOMPRULE& rule : *found) {
      const RECT ends = {std::min(rule.left, rule.right), std::min(rule.top, rule.bottom),
                         std::max(rule.left, rule.right) + 1, std::max(rule.top, rule.bottom) + 1};
      if (IsEmpty(Intersection(Inflate(ends, rule.width, rule.width), area))) continue;
      if (IsStacked(rule, *found, direction == RL_HORIZONTAL)) continue;
      rules.push_back({.x1 = rule.left,
                       .y1 = rule.top,
                       .x2 = rule.right,
                       .y2 = rule.bottom,
                       .width = rule.width,
                       .flags = static_cast<uint16_t>(direction)});
    }
  }
  if (rules.empty()) return nullptr;
  ImagePtr copy = state.workImage->Copy();
  if (!copy) return nullptr;
  const ImageWriteLock writing(*copy);
  if (!writing) return nullptr;
  EraseRules(*copy, rules, area);
  return copy;
}

// A graphic or a framed table whose ink is a screen of alike dots is a screened plate, not a table of text: its dots
// stand on an even grid of rows and columns, as the words of a table would, and the dark ground round them frames them
// as a table's rules would. Figures and letters are higher than wide, or differ in size, and are no screen. The
// block's rules are no part of its screen: those of a table ruled in light gray are dots too.
bool IsScreenedPlate(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  if (!(block.IsGraphic() || block.IsLocked()) || !state.workImage) return false;
  const ImagePtr without_rules = WithoutRulesIn(state, block.rect);
  const CImage& ink = without_rules ? *without_rules : *state.workImage;
  return IsScreen(ink, block.rect) && DotsCoverArea(ink, block.rect);
}

bool IsCandidate(const DECOMPSTATE& state, const DECOMPBLOCK& block, bool force) {
  const RECT& rect = block.rect;
  const bool large_enough =
      Width(rect) >= state.inchX && Width(rect) >= Height(rect) / 6 && (force || Height(rect) >= state.inchY / 2);
  if (block.done == 1 || !(large_enough || block.IsLocked())) return false;
  const auto is_in_the_way = [&](const DECOMPBLOCK& other) {
    return other.done == 1 && IsOverlapRects(other.rect, rect);
  };
  if (std::ranges::any_of(state.UsedBlocks(), is_in_the_way)) return false;
  const auto is_headline = [&](const DECOMPTEXTLINE& line) { return Height(line.rect) > state.inchY / 2; };
  return force || block.IsLocked() || std::ranges::none_of(LinesOf(state, block), is_headline);
}

void SplitByRules(DECOMPSTATE& state, DECOMPBLOCK& block) {
  if (DecompMarkBlockLines(state, block.rect) > 0) DecompSplitCellsByLines(state, *block.table, block);
}

bool HasInnerEdge(const CTable& table, int32_t RECT::*edge) {
  return std::ranges::any_of(table.Cells(), [&](const CTableCell& cell) { return cell.rect.*edge > 0; });
}

RECERR BuildGrid(DECOMPSTATE& state, DECOMPBLOCK& block, GridScope scope, bool force) {
  const BlockKind former_kind = block.type;
  const bool has_rows = block.lineCount >= 2;
  if (former_kind == BlockKind::kTable && (has_rows || scope == GridScope::kOneZone)) {
    block.table = DecompNewGrid(state, block);
    SplitByRules(state, block);
  } else if (has_rows || block.IsGraphic()) {
    DecompMakeRuledTable(state, block);
  } else {
    if (former_kind == BlockKind::kTable) DecompDemoteTable(block);
    return REC_OK;
  }

  const bool is_known_table = force || block.IsLocked();
  const bool had_grid = block.table != nullptr;
  RETURN_IF_FAILED(DecompTextTableGrid(state, block, is_known_table));
  if (!block.table) return REC_OK;
  if (!had_grid) SplitByRules(state, block);
  const bool is_grid =
      HasInnerEdge(*block.table, &RECT::left) && (is_known_table || HasInnerEdge(*block.table, &RECT::top));
  if (!force && !is_grid) DecompDemoteTable(block, former_kind);
  return REC_OK;
}

// A graphic that has turned out to be a table takes in the blocks that lie in it; one that sticks out undoes the table.
bool AbsorbOverlapping(DECOMPSTATE& state, int& index) {
  const RECT reach = Inflate(state.blocks[index].rect, state.inchX / 5, state.inchY / 5);
  bool absorbed = false;
  for (int i = 0; i < state.blockCount; ++i) {
    DECOMPBLOCK &table = state.blocks[index], &other = state.blocks[i];
    const BlockKind kind = other.type;
    const bool takes_part =
        kind != BlockKind::kNone && kind != BlockKind::kPhoto && kind != BlockKind::kSide && kind != BlockKind::kRule;
    if (i == index || !takes_part || !IsOverlapRects(other.rect, table.rect)) continue;
    if (!Inside(reach, other.rect) && kind != BlockKind::kTable) {
      DecompDemoteTable(table, SavedKind(table));
      continue;
    }
    table.rect = BoundingBox(table.rect, other.rect);
    DecompDeleteBlock(state, i);
    index -= i < index;
    --i;
    absorbed = true;
  }
  return absorbed;
}

// Whether a block's lines are the cells of one column on the table's rows: few words each, and each on a line of the
// table. Lines of running text hold more words, however well a column beside the table keeps to its baselines.
bool HoldsCellsOnRowsOf(const DECOMPSTATE& state, const DECOMPBLOCK& table, const DECOMPBLOCK& block) {
  constexpr int kMostWordsInCell = 4, kMostWordsPerLine = 3;
  const std::span<const DECOMPTEXTLINE> lines = LinesOf(state, block), rows = LinesOf(state, table);
  if (lines.empty()) return false;
  int words = 0;
  for (const DECOMPTEXTLINE& line : lines) {
    const auto on_row = [&](const DECOMPTEXTLINE& row) {
      return 2 * OverlapHeight(row.rect, line.rect) >= Height(line.rect);
    };
    if (line.wordCount > kMostWordsInCell || std::ranges::none_of(rows, on_row)) return false;
    words += line.wordCount;
  }
  return words <= kMostWordsPerLine * std::ssize(lines);
}

// The rectangle of a table with the column beside it that the block engine left apart, as a column of amounts set
// flush right: a block of at least three cells on the table's rows, within an inch and a half of its side and no
// higher than its rows reach. Blocks the joined rectangle cuts into join too when they hold cells on the rows, as a
// title over the column does; any other block refuses the join. A column that the grid pass has just cut from a
// block of columns is a column of text, as lists side by side are, whose short items stand level with the rows of
// the list beside them: joined, the lists would be read row by row across.
std::optional<RECT> TableWithColumnBeside(const DECOMPSTATE& state, const DECOMPBLOCK& table,
                                          const DECOMPBLOCK& column) {
  constexpr int kLeastCells = 3;
  const int gap = std::max(column.rect.left - table.rect.right, table.rect.left - column.rect.right);
  const int reach = state.inchY / 4;
  if (&column == &table || !DecompIsTextBlock(column) || column.markFlags & kTextColumnPiece ||
      column.lineCount < kLeastCells || gap <= 0 || 2 * gap > 3 * state.inchX ||
      column.rect.top < table.rect.top - reach || column.rect.bottom > table.rect.bottom + reach ||
      !HoldsCellsOnRowsOf(state, table, column)) {
    return std::nullopt;
  }
  const auto blocks = state.UsedBlocks();
  for (RECT joined = BoundingBox(table.rect, column.rect);;) {
    const auto cut = std::ranges::find_if(blocks, [&](const DECOMPBLOCK& block) {
      return DecompIsTextBlock(block) && IsOverlapRects(joined, block.rect) && !Contains(joined, block.rect);
    });
    if (cut == blocks.end()) return joined;
    if (cut->markFlags & kTextColumnPiece || !HoldsCellsOnRowsOf(state, table, *cut)) return std::nullopt;
    joined = BoundingBox(joined, cut->rect);
  }
}

// A table and a column of its cells beside it become one table block, held as a table in the passes that follow so
// that its text does not part the column from it again.
bool JoinColumnsBesideTables(DECOMPSTATE& state) {
  bool changed = false;
  for (int i = 0; i < state.blockCount; ++i) {
    const DECOMPBLOCK& table = state.blocks[i];
    if (table.type != BlockKind::kTable || !table.table || table.lineCount < 2) continue;
    std::optional<RECT> joined;
    for (int j = 0; j < state.blockCount && !joined; ++j) joined = TableWithColumnBeside(state, table, state.blocks[j]);
    // Without room for the joined block, the blocks it would replace stay as they are.
    if (!joined || !state.HasRoom()) continue;
    DECOMPBLOCK grown = state.blocks[i];
    grown.rect = *joined;
    for (int j = state.blockCount - 1; j >= 0; --j) {
      if (!DecompIsTextBlock(state, j) || !IsOverlapRects(*joined, state.blocks[j].rect)) continue;
      DecompDeleteBlock(state, j);
      i -= j <= i;
    }
    if (Failed(DecompAddBlockAndSegment(state, std::move(grown)))) return changed;
    DECOMPBLOCK& added = state.blocks[state.blockCount - 1];
    added.type = BlockKind::kTable;
    added.level = kLevelLocked;
    changed = true;
  }
  return changed;
}

bool DecompCheckTableBlocks(DECOMPSTATE& state) {
  bool changed = false;
  for (int i = 0; i < state.blockCount; ++i) {
    const BlockKind former_kind = SavedKind(state.blocks[i]);
    const bool was_graphic = former_kind == BlockKind::kGraphic || former_kind == BlockKind::kPhoto;
    if (state.blocks[i].type != BlockKind::kTable || !was_graphic || !AbsorbOverlapping(state, i)) continue;
    const DECOMPBLOCK enlarged = state.blocks[i];
    DecompDeleteBlock(state, i--);
    DecompAddBlockAndSegment(state, enlarged);
    changed = true;
  }
  changed |= JoinColumnsBesideTables(state);
  return DecompExtendTables(state) || changed;
}

// The columns come last in the table, after the lines cut off above and below them.
void MarkColumnPieces(DECOMPSTATE& state, int pieces) {
  for (int k = std::max(state.blockCount - pieces, 0); k < state.blockCount; ++k) {
    state.blocks[k].markFlags |= kTextColumnPiece;
  }
}

// Where a line of heads, one over each of the columns under it, stands apart from the heads by the columns' gutter: the
// white between the words on either side of it, if it is wider than a word space, which is no wider than twice the
// line's height. -1 when a word crosses the gutter, or the heads stand no further apart than the words of a line
// across the columns.
int HeadsGapAt(const DECOMPSTATE& state, const DECOMPTEXTLINE& line, int from, int to) {
  constexpr int kWidestWordSpaceInHeights = 2;
  int left = line.rect.left, right = line.rect.right;
  for (const DECOMPWORD& word : WordsOf(state, line)) {
    if (word.rect.right > from && word.rect.left < to) return -1;
    if (word.rect.right <= from) left = std::max(left, word.rect.right);
    if (word.rect.left >= to) right = std::min(right, word.rect.left);
  }
  const bool both_sides = left > line.rect.left && right < line.rect.right;
  return both_sides && right - left > kWidestWordSpaceInHeights * Height(line.rect) ? left : -1;
}

// The line of heads set over text columns, one over each, was cut off above them whole, read as one line across the
// gutter, its heads side by side before both columns. It is cut at the columns' gutters, so that each head is read
// over its own column. Where the heads stood apart from the columns, under a title at the left, the joins of runs
// side by side took the run of the title and the left head, and the right head beside it, for the columns of a
// table, and made the heads one of its rows, a row without a grid of its own: it is cut all the same, and its pieces
// are text.
RECERR SplitHeadsOverColumns(DECOMPSTATE& state, const RECT& columns, std::span<const int> cuts) {
  constexpr int kCutWidth = 4, kNearLines = 2;
  for (int i = 0; i < state.blockCount; ++i) {
    const DECOMPBLOCK& block = state.blocks[i];
    const bool is_table = block.type == BlockKind::kTable && block.table;
    if (is_table || !DecompIsTextBlock(block) || block.IsLocked() || block.lineCount != 1) {
      continue;
    }
    const RECT& rect = block.rect;
    const int gap = columns.top - rect.bottom;
    if (gap < 0 || gap >= kNearLines * Height(rect) || rect.left < columns.left || rect.right > columns.right) continue;
    const DECOMPTEXTLINE& line = LinesOf(state, block).front();
    std::vector<int> right_edges;
    for (const int cut : cuts) {
      if (cut > rect.left && cut + kCutWidth < rect.right && HeadsGapAt(state, line, cut, cut + kCutWidth) >= 0) {
        right_edges.push_back(cut);
      }
    }
    if (right_edges.empty() || state.blockCount + std::ssize(right_edges) >= kMaxBlocks) continue;
    DECOMPBLOCK piece = block;
    right_edges.push_back(rect.right);
    DecompDeleteBlock(state, i--);
    for (const int right : right_edges) {
      piece.rect.right = right;
      RETURN_IF_FAILED(DecompAddBlockAndSegment(state, piece));
      DecompBlockLeftFromLines(state, state.blockCount - 1);
      DecompBlockRightFromLines(state, state.blockCount - 1);
      piece.rect.left = right + kCutWidth;
    }
  }
  return REC_OK;
}

RECERR DecompBuildTableGridsPass(DECOMPSTATE& state, GridScope scope, bool force, bool& again) {
  // The columns that text blocks were split into, with the cuts between them.
  std::vector<std::pair<RECT, std::vector<int>>> split_columns;
  for (int i = 0; i < state.blockCount; ++i) {
    DECOMPBLOCK& block = state.blocks[i];
    if (!IsCandidate(state, block, force)) continue;
    if (!force && IsScreenedPlate(state, block)) {
      if (!block.IsGraphic()) block.type = BlockKind::kGraphic;
      continue;
    }
    state.columnCuts.fill(kNoColumnCut);
    state.columnTop = state.columnBottom = kNoColumnCut;
    state.columnsAreLists = false;
    RETURN_IF_FAILED(BuildGrid(state, block, scope, force));
    // The comments beside a listing stand in a column of their own, but each goes with the line it stands on. A table
    // held whole after it took in a column beside it is cut all the same where it turns out to be lists side by
    // side: the column it took in was the items of a list whose marks the table's last column held.
    const bool is_listing = (block.markFlags & kTextListingNotes) != 0;
    const bool is_text_columns = state.columnCuts[0] != kNoColumnCut && !block.IsGraphic() &&
                                 (!block.IsLocked() || state.columnsAreLists) && !is_listing;
    if (!is_text_columns || scope != GridScope::kPage) continue;
    // Its pieces are then lists, text for the passes that follow: held as a table still, each would be read across,
    // its marks a column of their own.
    if (block.IsLocked()) {
      DecompDemoteTable(block);
      block.level = kLevelLive;
    }
    const int pieces = static_cast<int>(std::ranges::count_if(state.columnCuts, [](int cut) { return cut >= 0; })) + 1;
    bool split = false;
    std::vector<int> cuts(state.columnCuts.begin(),
                          std::ranges::find_if(state.columnCuts, [](int cut) { return cut < 0; }));
    RETURN_IF_FAILED(DecompSplitTableBlock(state, i, split));
    if (split) {
      MarkColumnPieces(state, pieces);
      RECT columns = state.blocks[state.blockCount - 1].rect;
      for (int k = std::max(state.blockCount - pieces, 0); k < state.blockCount; ++k) {
        columns = BoundingBox(columns, state.blocks[k].rect);
      }
      split_columns.emplace_back(columns, std::move(cuts));
    }
    i -= split;
  }
  for (const auto& [columns, cuts] : split_columns) RETURN_IF_FAILED(SplitHeadsOverColumns(state, columns, cuts));
  again = scope == GridScope::kPage && DecompCheckTableBlocks(state);
  if (again) {
    for (DECOMPBLOCK& block : state.UsedBlocks()) block.table.reset();
  }
  return REC_OK;
}

}  // namespace

RECERR DecompBuildTableGrids(DECOMPSTATE& state, GridScope scope, bool force) {
  constexpr int kMaxPasses = 8;
  RECERR result = REC_OK;
  bool again = true;
  for (int pass = 0; pass < kMaxPasses && again && result == REC_OK; ++pass) {
    DecompSaveBlockTypes(state);
    result = DecompBuildTableGridsPass(state, scope, force, again);
    DecompReportProgress(state);
  }
  DecompRestoreBlockTypes(state);
  DecompSetTableBorders(state);
  return result;
}

RECERR DecompSplitTableBlock(DECOMPSTATE& state, int block, bool& split) {
  constexpr int kCutWidth = 4, kRightMargin = 2;
  split = false;
  if (state.singleColumn) {
    if (state.blocks[block].table) DecompDemoteTable(state.blocks[block], BlockKind::kJoined);
    return REC_OK;
  }
  std::vector<int> right_edges(state.columnCuts.begin(),
                               std::ranges::find_if(state.columnCuts, [](int cut) { return cut < 0; }));
  if (right_edges.empty()) return REC_OK;
  DECOMPBLOCK piece = state.blocks[block];
  right_edges.push_back(piece.rect.right - kRightMargin);
  DecompDeleteBlock(state, block);
  // The lines above and below the columns that run across their gaps are cut off whole, those on each side in one
  // piece.
  const int top = std::exchange(state.columnTop, kNoColumnCut);
  const int bottom = std::exchange(state.columnBottom, kNoColumnCut);
  if (top != kNoColumnCut) {
    for (const auto& [from, to] : {std::pair{piece.rect.top, top - 1}, std::pair{bottom + 1, piece.rect.bottom}}) {
      if (from >= to) continue;
      DECOMPBLOCK across = piece;
      across.rect.top = from;
      across.rect.bottom = to;
      RETURN_IF_FAILED(DecompAddBlockAndSegment(state, across));
      split = true;
    }
    piece.rect.top = top;
    piece.rect.bottom = bottom;
  }
  for (const int right : right_edges) {
    piece.rect.right = right;
    RETURN_IF_FAILED(DecompAddBlockAndSegment(state, piece));
    DecompBlockLeftFromLines(state, state.blockCount - 1);
    DecompBlockRightFromLines(state, state.blockCount - 1);
    piece.rect.left = right + kCutWidth;
    split = true;
  }
  return REC_OK;
}

}  // namespace velmora
