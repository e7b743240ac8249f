// Chains the blocks of each column, and joins the short pieces in the gaps between them into rows.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

// Lets a block take in the pieces that lie flush against it, if nothing else is in their band. Every other block in
// the band is either taken in too or keeps the band apart: the band never grows over a block that stays, which would
// then be read twice.
void AbsorbStack(DECOMPSTATE& state, int index, Direction direction) {
  DECOMPBLOCK& block = state.blocks[index];
  const RECT rect = Looking(direction, block.rect);
  RECT band{rect.left, rect.bottom, rect.right, rect.bottom};
  std::vector<int> pieces;
  for (auto [j, other] : LiveOpen(state)) {
    const RECT piece = Looking(direction, other.rect);
    if (j == index || piece.top != rect.bottom || piece.left < rect.left || piece.right > rect.right) continue;
    pieces.push_back(j);
    band.bottom = std::max(band.bottom, piece.bottom);
  }
  if (pieces.empty()) return;

  // A table is read whole, its rows too: the band stops short of it.
  const auto table_in_band = [&](const DECOMPBLOCK& table) {
    return !table.IsDead() && table.type == BlockKind::kTable &&
           DecompRectsOverlap(band, Looking(direction, table.rect));
  };
  bool clear = Height(band) <= state.unitDiv2 && std::ranges::none_of(state.UsedBlocks(), table_in_band);
  const std::vector<int> flush = pieces;
  for (auto [j, other] : LiveOpen(state)) {
    const RECT piece = Looking(direction, other.rect);
    if (!clear || j == index || std::ranges::find(flush, j) != flush.end() || !DecompRectsOverlap(band, piece))
      continue;
    clear = Contains(band, piece);
    if (clear) pieces.push_back(j);
  }
  block.ruledTable = 0;
  for (const int piece : pieces) state.blocks[piece].ruledTable = 0;
  if (!clear) return;
  block.rect = Looking(direction, BoundingBox(rect, band));
  DropBlocks(state, pieces);
}

void DecompAbsorbStacks(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.OpenBlocks()) {
    if (Height(block) == 0) block.level = kLevelDead;
  }
  for (const Direction direction : {Direction::kUp, Direction::kDown}) {
    for (auto [i, block] : LiveOpen(state)) AbsorbStack(state, i, direction);
  }
}

// In a column's chain `scratch` is the head and `ruledTable` the next member.
void ChainColumn(DECOMPSTATE& state, int head) {
  const RECT& column = state.blocks[head].rect;
  std::vector<int> members{head};
  int height = Height(column);
  for (auto [k, block] : LiveBlocks(state)) {
    const RECT& rect = block.rect;
    if (k == head || block.scratch != kChainEnd || OverlapWidth(rect, column) < 0) continue;
    if (!SidesNear(rect, column, state.unitDiv8)) continue;
    members.push_back(k);
    height += Height(rect);
  }
  DecompLinkChain(state, members, &DECOMPBLOCK::ruledTable);
  if (height <= state.unit2x) return;
  for (const int member : members) state.blocks[member].scratch = head;
}

enum class GapPattern {
  kTwoParts,  // short left and right parts
  kOther,
  kPartsFarApart,
};

GapPattern DecompGapPattern(const DECOMPSTATE& state, std::span<const int> pieces, const RECT& area) {
  const int middle = Center(area).x;
  int64_t covered = 0;
  int least_gap = kFarAway;
  for (const int piece : pieces) {
    const RECT& rect = state.blocks[piece].rect;
    const bool left_part = rect.left < area.left + state.unitDiv10 && Near(rect.right, middle, state.unitDiv8);
    const bool right_part = rect.right > area.right - state.unitDiv10 && Near(rect.left, middle, state.unitDiv8);
    if ((!left_part && !right_part) || Width(rect) > state.unit) return GapPattern::kOther;
    covered += Area(rect);
    for (const int other : pieces) {
      const int gap = Gap(Side::kRight, rect, state.blocks[other].rect);
      if (gap > 0) least_gap = std::min(least_gap, gap);
    }
  }
  if (covered > Area(area) / 2) return GapPattern::kOther;
  return least_gap > state.unit ? GapPattern::kPartsFarApart : GapPattern::kTwoParts;
}

void DecompJoinGapRows(DECOMPSTATE& state, std::span<const int> pieces) {
  // A piece of a row is no part of a column of its own.
  for (const int piece : pieces) {
    for (const int member : BlockChain(state, state.blocks[piece].scratch, &DECOMPBLOCK::ruledTable)) {
      state.blocks[member].scratch = kChainEnd;
    }
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    const DECOMPBLOCK& piece = state.blocks[pieces[i]];
    for (const int later : pieces.subspan(i + 1)) {
      DECOMPBLOCK& row = state.blocks[later];
      if (!ShareRows(Inflate(piece.rect, 0, state.unitDiv50), row.rect)) continue;
      DecompAbsorbBlock(state, later, pieces[i]);
      if (IsTable(piece) || Height(row) > state.unit) row.type = BlockKind::kTable;
      break;
    }
  }
}

// Where a foreign block divides the gap, `part` tells which side of it is examined. True when the other side is worth
// a look too.
bool DecompExamineColumnGap(DECOMPSTATE& state, const RECT& gap, Direction part) {
  RECT area = Inflate(gap, state.unitDiv20, 0);
  bool divided = false, has_column_text = false;
  int piece_count = 0;
  for (auto [i, block] : LiveBlocks(state)) {
    if (!DecompRectsOverlap(area, block.rect)) continue;
    has_column_text |= IsColumnText(block);
    if (IsPlain(block) && Contains(area, block.rect)) {
      ++piece_count;
      continue;
    }
    divided = true;
    if (part == Direction::kDown) {
      area.top = block.rect.bottom;
    } else {
      area.bottom = block.rect.top;
    }
  }
  if (piece_count < 2 || has_column_text) return divided;

  std::vector<int> pieces;
  for (auto [i, block] : LiveBlocks(state)) {
    if (DecompRectsOverlap(area, block.rect)) pieces.push_back(i);
  }
  if (pieces.empty()) return divided;
  const GapPattern pattern = DecompGapPattern(state, pieces, area);
  const RECT box = BoxOf(state, pieces);
  if (pattern == GapPattern::kPartsFarApart) return false;
  if (pattern == GapPattern::kOther && Height(box) > state.unitDiv2 && Width(box) > state.unit4x) return false;
  DecompJoinGapRows(state, pieces);
  return divided;
}

void ExamineColumn(DECOMPSTATE& state, int head) {
  std::vector<int> members = ChainMembers(state, head, &DECOMPBLOCK::ruledTable);
  SortByEdge(state, members, &RECT::top);
  const RECT first = state.blocks[members.front()].rect;
  DecompExamineColumnGap(state, {first.left, 0, first.right, first.top}, Direction::kDown);
  for (size_t i = 0; i + 1 < members.size(); ++i) {
    const RECT& upper = state.blocks[members[i]].rect;
    const RECT gap{upper.left, upper.bottom, upper.right, state.blocks[members[i + 1]].rect.top};
    if (DecompExamineColumnGap(state, gap, Direction::kDown)) DecompExamineColumnGap(state, gap, Direction::kUp);
  }
  const RECT last = state.blocks[members.back()].rect;
  DecompExamineColumnGap(state, {last.left, last.bottom, last.right, state.pageHeight}, Direction::kUp);
}

}  // namespace

void DecompLinkColumnChains(DECOMPSTATE& state) {
  DecompAbsorbStacks(state);
  for (DECOMPBLOCK& block : state.UsedBlocks()) block.scratch = kChainEnd;
  for (auto [i, block] : LiveBlocks(state)) {
    if (block.scratch == kChainEnd) ChainColumn(state, i);
  }
  for (int i = 0; i < state.blockCount; ++i) {
    if (state.blocks[i].scratch == i) ExamineColumn(state, i);
  }
}

}  // namespace velmora
