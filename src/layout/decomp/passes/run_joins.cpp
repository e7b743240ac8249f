// Column runs that stand side by side like the columns of a table are merged row by row.
#include "layout/decomp/passes/steps.h"
#include "layout/decomp/scan/reduced_bitmap.h"

namespace velmora {
namespace {

bool MayJoin(const DECOMPBLOCK& run) { return !IsColumnText(run) && !IsCrossColumn(run) && !run.IsLocked(); }

bool StartsWithText(const DECOMPSTATE& state, const DECOMPBLOCK& run) {
  return run.group >= 0 && !DecompIsCaptionOrK(state.blocks[run.group]);
}

bool HasColumnText(const DECOMPSTATE& state, const DECOMPBLOCK& run) {
  for (const int member : RunMembers(state, run)) {
    if (IsColumnText(state.blocks[member])) return true;
  }
  return false;
}

int NearestRun(const DECOMPSTATE& state, Direction direction, int run) {
  return direction == Direction::kDown ? DecompUpperNearestBelow(state, run) : DecompUpperNearestAbove(state, run);
}

int DecompDistanceToSpan(int from, int to, int x) { return x <= from ? from - x : x < to ? 0 : x - to; }

// How well the end of the shorter of two runs meets an edge of a member of the other.
struct EndMatch {
  int free_edge;   // how far the shorter run could reach
  int inner_edge;  // up to where both have blocks
  int score;
};

EndMatch MatchEnds(const DECOMPSTATE& state, Direction direction, int a, int b) {
  constexpr int kPerfect = 500;
  const bool down = direction == Direction::kDown;
  const auto end_of = [&](int block) { return Looking(direction, state.blocks[block].rect).bottom; };
  const auto [shorter, longer] = end_of(a) < end_of(b) ? std::pair(a, b) : std::pair(b, a);
  const int end = end_of(shorter);
  const int next = NearestRun(state, direction, shorter);
  const int free_edge = next >= 0 ? Looking(direction, state.blocks[next].rect).top : down ? state.pageHeight : 0;

  std::pair least{kFarAway, kFarAway};  // the distances to the free space and to the end
  int member_end = end;
  for (const int member : RunMembers(state, state.blocks[longer])) {
    const int edge = end_of(member);
    const std::pair distances{DecompDistanceToSpan(end, free_edge, edge), DecompAbsDiff(end, edge)};
    if (distances >= least) continue;
    least = distances;
    member_end = edge;
  }
  const int miss = (least.first + least.second) / 2;
  const int sign = down ? 1 : -1;
  return {sign * free_edge, sign * std::min(end, member_end),
          miss > state.unitDiv50 ? 10 * state.unit / miss : kPerfect};
}

// In per cent: low for runs that meet at a gap between the page's columns.
int DecompColumnGapFactor(DECOMPSTATE& state, const RECT& left, const RECT& right) {
  if (state.layoutMode != kLayoutColumns) return 100;
  int distance = kFarAway;
  for (const DECOMPCOLGROUP& group : ColumnGroups(state)) {
    if (!DecompRectsOverlap(group.rect, left)) continue;
    const auto columns = ColumnsOf(state, group);
    for (size_t k = 0; k + 1 < columns.size(); ++k) {
      distance = std::min({distance, DecompAbsDiff(left.right, columns[k].rect.right),
                           DecompAbsDiff(right.left, columns[k + 1].rect.left)});
    }
  }
  return std::clamp(distance, state.unitDiv20, state.unitDiv2) * 100 / state.unitDiv5;
}

// Table columns have matching ends, are slender, and differ in width; 100 is the score at which runs are joined.
// Leaves the free space above and below in the left run's `rect2`.
int DecompColumnJoinScore(DECOMPSTATE& state, int a, int b) {
  constexpr int kMinFit = 20, kHalfWeightFit = 30, kMaxPercent = 300, kMaxScore = 8192;
  DECOMPBLOCK& left = state.blocks[a];
  const DECOMPBLOCK& right = state.blocks[b];
  if (HasColumnText(state, left) || HasColumnText(state, right) || Width(left) <= 0 || Width(right) <= 0) return 0;
  const EndMatch top = MatchEnds(state, Direction::kUp, a, b), bottom = MatchEnds(state, Direction::kDown, a, b);
  const int fit = top.score * bottom.score / 100;
  if (fit < kMinFit) return 0;

  const auto slenderness = [&](const DECOMPBLOCK& run) -> int64_t {
    return std::min((bottom.inner_edge - top.inner_edge) * 33 / Width(run), kMaxPercent) *
           std::min(100 * state.unit / Width(run), kMaxPercent) / 100;
  };
  // The better the ends fit, the more the stouter run decides.
  const auto [stout, slender] = std::minmax({slenderness(left), slenderness(right)});
  const int64_t shape = (stout * fit + kHalfWeightFit * slender) / (fit + kHalfWeightFit);
  const int contrast = DecompAbsDiff(Width(left), Width(right)) * 400 / std::max(Width(left), Width(right));
  const int64_t score = (std::min(contrast, kMaxPercent) * 4 + 100) * shape / 100;

  left.rect2.top = top.free_edge;
  left.rect2.bottom = bottom.free_edge;
  return static_cast<int>(DecompColumnGapFactor(state, left.rect, right.rect) * std::min<int64_t>(score, kMaxScore) /
                          100);
}

// Makes one block of each row of `blocks`, and the rows the members of `run`. True when a row had several blocks.
bool MergeIntoRows(DECOMPSTATE& state, int run, std::vector<int> blocks, BlockKind kind) {
  std::erase_if(blocks, [&](int block) { return state.blocks[block].IsDead(); });
  SortByEdge(state, blocks, &RECT::top);
  std::vector<int> rows;
  for (const int index : blocks) {
    DECOMPBLOCK& block = state.blocks[index];
    if (rows.empty() || block.rect.top >= state.blocks[rows.back()].rect.bottom) {
      rows.push_back(index);
      block.owner = run;
    } else {
      DECOMPBLOCK& row = state.blocks[rows.back()];
      row.type = IsTable(row) || IsTable(block) ? BlockKind::kTable : kind;
      DecompAbsorbBlock(state, rows.back(), index);
    }
  }
  DecompLinkChain(state, rows, &DECOMPBLOCK::group);
  state.blocks[run].group = rows.empty() ? kChainEnd : rows.front();
  state.blocks[run].owner = static_cast<int>(rows.size());
  return rows.size() < blocks.size();
}

}  // namespace

bool DecompJoinColumnRow(DECOMPSTATE& state, int first) {
  const DECOMPBLOCK& run = state.blocks[first];
  RECT area = run.rect;
  // Only the runs that are still there count: one that an earlier row took is gone with its blocks.
  int free_top = INT32_MIN, free_bottom = state.pageHeight;
  for (const int r : BlockChain(state, run.scratch)) {
    const DECOMPBLOCK& other = state.blocks[r];
    if (other.IsDead()) continue;
    DecompGrowRect(area, other.rect);
    free_top = std::max(free_top, other.rect2.top);
    free_bottom = std::min(free_bottom, other.rect2.bottom);
  }
  area.top = std::max(area.top, free_top);
  area.bottom = std::min(area.bottom, free_bottom);
  DecompGrowRect(area, state.blocks[run.group].rect);

  RECT grown = area;
  if (DecompCollectOverlapping(state, run.group, grown, true) == 0) return false;
  if (!Contains(Inflate(area, state.unitDiv2, state.unitDiv2), grown)) return false;
  const std::vector<int> collected = ChainMembers(state, run.group);
  for (const int index : collected) {
    const DECOMPBLOCK* member = OpenBlock(state, index);
    if (member && Between(state.blockLimit, member->owner, kMaxBlocks - 1)) DecompDropBlock(state, member->owner);
  }
  return MergeIntoRows(state, first, collected, BlockKind::kTable);
}

namespace {

// The holes punched down the side of a page. Joined to the text beside them as the labels of its rows, they made it
// a table, whose rows ran across the page's blocks in the wrong order.
bool IsColumnOfPunchHoles(const DECOMPSTATE& state, const DECOMPBLOCK& run) {
  bool any = false;
  for (const int member : RunMembers(state, run)) {
    if (!IsLive(state.blocks[member])) continue;
    if (!DecompIsPunchHole(state, member)) return false;
    any = true;
  }
  return any;
}

// Whether each block of the run is a note in the margin beside a paragraph of the text, or beside the paragraphs whose
// rows it shares: side notes and glosses set off by a gutter that runs down the text, not labels of its rows. A note
// of a few lines set beside the last lines of a paragraph runs on beside the next one. Joined row by row, each note
// was read into the lines beside it.
bool HoldsMarginNotes(const DECOMPSTATE& state, const DECOMPBLOCK& run, const DECOMPBLOCK& text) {
  bool any = false;
  for (const int index : RunMembers(state, run)) {
    if (!IsLive(state.blocks[index])) continue;
    const RECT& note = state.blocks[index].rect;
    bool noted = false;
    RECT beside{};
    for (const int paragraph : RunMembers(state, text)) {
      const DECOMPBLOCK& block = state.blocks[paragraph];
      if (!IsLive(block)) continue;
      noted = noted || DecompIsMarginNote(state, paragraph, index);
      if (ShareRows(block.rect, note)) beside = IsEmpty(beside) ? block.rect : United(beside, block.rect);
    }
    noted = noted || (!IsEmpty(beside) && DecompIsMarginNoteBeside(state, beside, index));
    if (!noted) return false;
    any = true;
  }
  return any;
}

// Links a run to the one on its right, through `scratch`, and that one back through `ruledTable`.
void LinkToRightRun(DECOMPSTATE& state, int a) {
  constexpr int kMinScore = 100;
  const RECT text = Inflate(state.textArea, -state.unitDiv6, 0);
  const auto qualifies = [&](const DECOMPBLOCK& run) {
    return MayJoin(run) && Height(run) >= state.unitDiv4 && run.rect.left <= text.right &&
           !IsColumnOfPunchHoles(state, run);
  };
  DECOMPBLOCK& left = state.blocks[a];
  if (!qualifies(left) || left.rect.right < text.left) return;
  const int b = DecompUpperNearestRight(state, a);
  if (b < 0) return;
  DECOMPBLOCK& right = state.blocks[b];
  if (!qualifies(right) || HoldsMarginNotes(state, right, left) || HoldsMarginNotes(state, left, right)) return;
  if (DecompColumnJoinScore(state, a, b) < kMinScore) return;
  if (!StartsWithText(state, left) || !StartsWithText(state, right) || right.ruledTable != kChainEnd) return;
  left.scratch = b;
  right.ruledTable = a;
}

bool DecompJoinAdjacentTables(DECOMPSTATE& state, int table, int other, bool side_by_side) {
  constexpr int kMinBlocks = 3;
  const RECT a = state.blocks[table].rect, b = state.blocks[other].rect;
  if (side_by_side && Near(Width(a), Width(b), std::max(Width(a), Width(b)) / 15)) return false;
  const RECT both = United(a, b);
  if (SidesNear(a, both, state.unitDiv2) && SidesNear(b, both, state.unitDiv2)) return false;
  RECT grown = both;
  if (DecompCollectOverlapping(state, table, grown, true) < kMinBlocks) return false;
  if (!SidesWithin(grown, both, state.unitDiv2)) return false;
  DecompMergeChain(state, table);
  return true;
}

bool DecompJoinTables(DECOMPSTATE& state) {
  bool joined = false;
  for (auto [t, table] : LiveOpen(state)) {
    if (!IsTable(table)) continue;
    const auto join = [&](const OpenNeighbour& other, bool side_by_side) {
      joined |= other && IsTable(*other) && DecompJoinAdjacentTables(state, t, other.index, side_by_side);
    };
    join(NearestOpen(state, Direction::kDown, t), false);
    join(NearestOpen(state, Direction::kUp, t), false);
    join(NearestOpen(state, Side::kLeft, t), true);
    join(NearestOpen(state, Side::kRight, t), true);
  }
  return joined;
}

bool DecompLinkColumnRuns(DECOMPSTATE& state) {
  for (auto [r, run] : PresentRuns(state)) run.scratch = run.ruledTable = kChainEnd;
  for (auto [r, run] : LiveRuns(state)) LinkToRightRun(state, r);
  bool changed = false;
  for (auto [r, run] : LiveRuns(state)) {
    if (run.scratch != kChainEnd && run.ruledTable == kChainEnd) changed |= DecompJoinColumnRow(state, r);
  }
  changed |= DecompGrowTables(state);
  changed |= DecompJoinTables(state);
  return changed;
}

bool DecompMergeColumnPair(DECOMPSTATE& state, int run, int other, BlockKind kind) {
  if (!DecompMergePairAvoidFixed(state, run, other)) return false;
  std::vector<int> members = ChainMembers(state, state.blocks[run].group, &DECOMPBLOCK::group);
  for (const int member : RunMembers(state, state.blocks[other])) members.push_back(member);
  return MergeIntoRows(state, run, std::move(members), kind);
}

// Labels or side heads leave most of the height of their text empty.
bool IsSparseBeside(const DECOMPSTATE& state, const DECOMPBLOCK& run, const RECT& text) {
  int tall_members = 0, height = 0;
  for (const int index : RunMembers(state, run)) {
    const DECOMPBLOCK& member = state.blocks[index];
    if (!IsLive(member) || Width(member) <= state.unit) continue;
    tall_members += Height(member) > state.unit2x;
    height += Height(member);
  }
  return tall_members <= 1 && height <= Height(text) / 2;
}

// Whether a run stands in the gap between two columns of text: a run of text as wide as the one on its right stands on
// its left too. Labels stand in the margin of their text; what the gap between columns, or the gutter between the
// leaves of a spread, holds beside them is dust and the shade of the fold, whose specks would be read at the start of
// the lines that they joined.
bool StandsBetweenColumns(const DECOMPSTATE& state, int labels) {
  const int before = DecompUpperNearestLeft(state, labels);
  return before >= 0 && Width(state.blocks[before]) >= state.unit;
}

// A run beside the text that holds a paragraph is a column of sidebars or boxed notes, read apart from the text.
bool HoldsParagraphs(const DECOMPSTATE& state, const DECOMPBLOCK& run) {
  for (const int index : RunMembers(state, run)) {
    const DECOMPBLOCK& member = state.blocks[index];
    if (IsLive(member) && DecompIsParagraph(state, member)) return true;
  }
  return false;
}

bool DecompJoinLeftColumnRuns(DECOMPSTATE& state) {
  bool joined = false;
  for (auto [r, run] : LiveRuns(state)) {
    const int l = Width(run) >= state.unit ? DecompUpperNearestLeft(state, r) : -1;
    if (l < 0) continue;
    const DECOMPBLOCK& labels = state.blocks[l];
    const RECT& text = run.rect;
    if (!MayJoin(labels) || labels.rect.left < std::max(state.textArea.left, text.left - Width(text) * 5 / 6)) continue;
    if (StandsBetweenColumns(state, l)) continue;
    if (labels.rect.top < text.top - state.unitDiv5 || labels.rect.bottom > text.bottom + state.unitDiv5) continue;
    if (!IsSparseBeside(state, labels, text) || !StartsWithText(state, run) || !StartsWithText(state, labels)) continue;
    if (IsColumnOfPunchHoles(state, labels) || HoldsParagraphs(state, labels)) continue;
    if (HoldsMarginNotes(state, labels, run)) continue;
    joined |= DecompMergeColumnPair(state, r, l, Height(text) < state.unit ? BlockKind::kPlain : BlockKind::kTable);
  }
  return joined;
}

// The live member at that end of the run, or null.
const DECOMPBLOCK* EndMember(const DECOMPSTATE& state, const DECOMPBLOCK& run, Direction direction) {
  const DECOMPBLOCK* found = nullptr;
  for (const int member : RunMembers(state, run)) {
    if (IsLive(state.blocks[member]) && (!found || direction == Direction::kDown)) found = &state.blocks[member];
  }
  return found;
}

// The more alike in width two runs are, the lower they must be, in themselves or against the text that they follow,
// not to be columns of text.
bool LookLikeRow(const DECOMPSTATE& state, const RECT& left, const RECT& right, int text_height) {
  if (IsEmpty(left) || IsEmpty(right)) return false;
  const int height = std::max(Height(left), Height(right));
  const int contrast = DecompAbsDiff(Width(left), Width(right)) * 20 / std::max(Width(left), Width(right));
  const int flatness = state.unit2x / height, text_ratio = 2 * text_height / height;
  if (contrast < 2) return false;
  if (contrast < 4) return flatness > 9 || text_ratio >= 5;
  if (contrast <= 9) return flatness >= 2 || text_ratio >= 3;
  return flatness >= 1 || text_ratio >= 1;
}

// What of the run stands beside the rows of `band`: the box of its live members there, and their number. Slivers
// lower than any line, such as the edge of a screen that was cut, do not count.
std::pair<RECT, int> MembersBeside(const DECOMPSTATE& state, const DECOMPBLOCK& run, const RECT& band) {
  RECT box{};
  int count = 0;
  for (const int index : RunMembers(state, run)) {
    const DECOMPBLOCK& member = state.blocks[index];
    if (!IsLive(member) || OverlapHeight(member.rect, band) <= 0 || Height(member) < state.unitDiv20) continue;
    box = count++ == 0 ? member.rect : United(box, member.rect);
  }
  return {box, count};
}

// Two runs side by side, each a paragraph where they stand level, one of them a single block, parted by a gutter as
// wide as a gap between columns, are two columns of text: a sidebar, a pull quote or a boxed note beside the prose,
// above or below a box or figure that spans both. Made one row, their lines were read across the gutter. A cell of a
// table that stands beside several rows of the next column reads the same as a column.
bool AreColumnsAcrossGutter(const DECOMPSTATE& state, const DECOMPBLOCK& left, const DECOMPBLOCK& right) {
  constexpr int kLeastParagraphLines = 2;
  const auto [text, text_blocks] = MembersBeside(state, left, right.rect);
  const auto [side, side_blocks] = MembersBeside(state, right, left.rect);
  if (text_blocks == 0 || side_blocks == 0 || std::min(text_blocks, side_blocks) > 1) return false;
  if (Gap(Side::kRight, text, side) < state.unitDiv10) return false;
  const auto is_paragraph = [&](const RECT& rect) {
    return Width(rect) > state.unit && std::ssize(DecompTextLinesIn(state, rect)) >= kLeastParagraphLines;
  };
  return is_paragraph(text) && is_paragraph(side);
}

// Merges the run `next`, which lies in that direction of `run`, with one beside it when both fit the run's free span.
bool DecompJoinStackedColumnRuns(DECOMPSTATE& state, const DECOMPBLOCK& run, int next, Direction direction) {
  const auto in_span = [&](int r) {
    return r >= 0 && state.blocks[r].rect.left > run.rect2.left && state.blocks[r].rect.right < run.rect2.right;
  };
  if (!in_span(next)) return false;
  const int before = DecompUpperNearestLeft(state, next);
  const auto [l, r] = in_span(before) ? std::pair(before, next) : std::pair(next, DecompUpperNearestRight(state, next));
  const DECOMPBLOCK* text = EndMember(state, run, direction);
  if (!in_span(r) || !text) return false;

  const DECOMPBLOCK& left = state.blocks[l];
  const DECOMPBLOCK& right = state.blocks[r];
  const auto refuses = [&](const DECOMPBLOCK& part) {
    return !StartsWithText(state, part) || DecompIsCaptionOrK(part) || part.IsLocked();
  };
  if (!LookLikeRow(state, left.rect, right.rect, Height(*text)) || refuses(left) || refuses(right)) return false;
  // A paragraph and the notes in its margin stand side by side as the cells of a row do.
  if (HoldsMarginNotes(state, right, left) || HoldsMarginNotes(state, left, right)) return false;
  const int gap = Gap(Side::kRight, left.rect, right.rect), height = std::max(Height(left), Height(right));
  if (gap > 3 * height || AreColumnsAcrossGutter(state, left, right)) return false;
  const bool tabular = gap >= state.unitDiv5 && height >= state.unitDiv2;
  return DecompMergeColumnPair(state, l, r, tabular ? BlockKind::kTable : text->type);
}

bool DecompFindStackedColumnRuns(DECOMPSTATE& state) {
  for (auto [r, run] : LiveRuns(state)) {
    for (const Direction direction : {Direction::kDown, Direction::kUp}) {
      const int next = NearestRun(state, direction, r);
      if (next >= 0 && Gap(direction, run.rect, state.blocks[next].rect) < state.unitDiv2 &&
          DecompJoinStackedColumnRuns(state, run, next, direction)) {
        return true;
      }
    }
  }
  return false;
}

// Repeats a step, with fresh runs, as long as it changes something. True when it did.
bool RepeatOnFreshRuns(DECOMPSTATE& state, bool (*step)(DECOMPSTATE&)) {
  bool changed = false;
  while (step(state)) {
    DecompSetNeighbourEdges(state);
    changed = true;
  }
  return changed;
}

}  // namespace

void DecompJoinColumnRuns(DECOMPSTATE& state) {
  if (state.layoutMode == kLayoutSingleColumnRows) {
    DecompGrowTables(state);
    return;
  }
  for (bool changed = true; changed;) {
    changed = RepeatOnFreshRuns(state, DecompLinkColumnRuns);
    changed |= DecompJoinLeftColumnRuns(state);
    changed |= RepeatOnFreshRuns(state, DecompFindStackedColumnRuns);
  }
}

}  // namespace velmora
