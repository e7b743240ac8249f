// Makes the open blocks disjoint, with the analysis of the columns in between. While this pass runs, a block's `mark`
// is non-zero as long as it overlaps another.
#include "layout/decomp/passes/steps.h"
#include "layout/decomp/scan/reduced_bitmap.h"

namespace velmora {
namespace {

bool Overlaps(const DECOMPBLOCK& block) { return block.mark != 0; }

bool OverlapSubstantially(const DECOMPSTATE& state, const RECT& a, const RECT& b) {
  constexpr int kMaxArea = 4;  // square units
  const int64_t common = Area(Intersection(a, b));
  const auto [smaller, larger] = std::minmax({Area(a), Area(b)});
  return common > 0 && common <= kMaxArea * state.unitSq && common > smaller / 2 && common > larger / 8;
}

// `ruledTable` is the head of the chain that a block is in.
void DecompGroupOverlaps(DECOMPSTATE& state) {
  for (int i = 0; i < state.blockCount; ++i) {
    state.blocks[i].scratch = kChainEnd;
    state.blocks[i].ruledTable = i;
  }
  for (auto [i, block] : LiveOpen(state)) {
    for (auto [j, other] : LiveOpen(state)) {
      if (j <= i || other.ruledTable == block.ruledTable) continue;
      if (!OverlapSubstantially(state, block.rect, other.rect)) continue;
      const int other_head = other.ruledTable;
      state.blocks[ChainMembers(state, i).back()].scratch = other_head;
      for (const int member : BlockChain(state, other_head)) state.blocks[member].ruledTable = block.ruledTable;
    }
  }
  for (auto [i, block] : LiveOpen(state)) {
    if (block.ruledTable == i) DecompMergeChain(state, i);
  }
}

bool DecompSpansOther(const RECT& a, const RECT& b) {
  return OverlapWidth(a, b) == std::min(Width(a), Width(b)) || OverlapHeight(a, b) == std::min(Height(a), Height(b));
}

// Corners that overlap on blank paper do not count. `ruledTable` becomes a block's last partner.
void DecompCountOverlaps(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.UsedBlocks()) block.mark = 0;
  for (auto [i, block] : LiveBlocks(state)) {
    for (auto [j, other] : LiveBlocks(state)) {
      RECT common;
      if (j <= i || !DecompIntersectRect(common, block.rect, other.rect)) continue;
      const bool thin = std::min(Width(common), Height(common)) <= state.unitDiv10;
      if (thin && !DecompSpansOther(block.rect, other.rect) && !DecompScaledRectHasBlack(state, common)) continue;
      ++block.mark;
      ++other.mark;
      block.ruledTable = j;
      other.ruledTable = i;
    }
  }
}

void DecompMergeSingleOverlaps(DECOMPSTATE& state) {
  for (auto [i, block] : PresentOpen(state)) {
    DECOMPBLOCK* partner = block.mark == 1 ? OpenBlock(state, block.ruledTable) : nullptr;
    if (partner && !partner->IsDead() && DecompMergePair(state, i, block.ruledTable)) block.mark = partner->mark = 0;
  }
}

// Written for blocks that overlap in a vertical strip; a horizontal strip is the same transposed.
bool TrimOverlap(DECOMPSTATE& state, const CImage& image, int first, int second) {
  RECT common;
  if (!DecompIntersectRect(common, state.blocks[first].rect, state.blocks[second].rect)) return false;
  const bool transposed = Width(common) >= Height(common);
  const RECT strip = TransposedIf(transposed, common);
  const bool slight =
      Width(strip) < state.unitDiv30 || (Width(strip) < state.unitDiv15 && Height(strip) < state.unitDiv10);
  if (!slight) return false;

  RECT left = TransposedIf(transposed, state.blocks[first].rect);
  RECT right = TransposedIf(transposed, state.blocks[second].rect);
  if (left.left > right.left) {
    std::swap(left, right);
    std::swap(first, second);
  }
  if (left.right < right.right) {
    left.right = right.left;
  } else if (right.top < left.top) {
    right.bottom = left.top;
  } else if (right.bottom > left.bottom) {
    right.top = left.bottom;
  } else {
    DecompVerifyByComponents(state, image, second);
  }
  state.blocks[first].rect = TransposedIf(transposed, left);
  state.blocks[second].rect = TransposedIf(transposed, right);
  return true;
}

void DecompTrimOverlaps(DECOMPSTATE& state, const CImage& image) {
  bool trimmed = false;
  for (auto [i, block] : PresentOpen(state)) {
    if (!Overlaps(block)) continue;
    for (auto [j, other] : PresentOpen(state)) {
      if (j > i && Overlaps(other)) trimmed |= TrimOverlap(state, image, i, j);
    }
  }
  if (trimmed) DecompCountOverlaps(state);
}

// The boxes of skewed columns overlap a little; the shorter one gives way.
void DecompTrimTallOverlaps(DECOMPSTATE& state) {
  constexpr int kMaxSlope = 50;  // rows for one column
  const auto takes_part = [&](const DECOMPBLOCK& block) { return Overlaps(block) && Height(block) > state.unit2x; };
  for (auto [i, block] : PresentOpen(state)) {
    if (!takes_part(block)) continue;
    for (auto [j, other] : PresentOpen(state)) {
      if (j == i || !takes_part(other) || !DecompRectsOverlap(block.rect, other.rect)) continue;
      const bool is_left = block.rect.left < other.rect.left;
      RECT& left = is_left ? block.rect : other.rect;
      RECT& right = is_left ? other.rect : block.rect;
      if (left.right - right.left > std::max(state.unitDiv30, Height(BoundingBox(left, right)) / kMaxSlope)) continue;
      if (Height(left) > Height(right)) {
        right.left = left.right;
      } else {
        left.right = right.left;
      }
    }
  }
}

// Whether a flat block reaches from a column over the whole of the next one.
bool Crosses(const DECOMPSTATE& state, const RECT& flat, const RECT& column) {
  if (!DecompRectsOverlap(flat, column) || Width(column) > Width(flat) || Height(column) < 4 * Height(flat)) {
    return false;
  }
  const int reach = Width(column) - state.unitDiv6;
  return flat.left < column.left ? flat.left <= column.left - reach : flat.right >= column.right + reach;
}

void DecompMarkCrossingBlocks(DECOMPSTATE& state) {
  if (state.layoutMode != kLayoutColumns) return;
  for (auto [i, flat] : PresentOpen(state)) {
    if (!Overlaps(flat) || Width(flat) <= 3 * state.unit / 2 || Height(flat) >= state.unit) continue;
    for (auto [j, column] : PresentOpen(state)) {
      if (j == i || !Overlaps(column) || !IsColumnText(column) || !Crosses(state, flat.rect, column.rect)) continue;
      flat.mark = 0;
      flat.level = kLevelCrossing;
      break;
    }
  }
}

// The shape of two overlapping rectangles as up to three bands, none of them a sliver.
RectPieces DecompUnionBands(const DECOMPSTATE& state, const RECT& a, const RECT& b) {
  const RECT box = BoundingBox(a, b), common = Intersection(a, b);
  const RECT& upper = a.top < b.top ? a : b;
  const RECT& lower = a.bottom > b.bottom ? a : b;
  RectPieces bands;
  for (const RECT& band :
       {RECT{upper.left, box.top, upper.right, common.top}, RECT{box.left, common.top, box.right, common.bottom},
        RECT{lower.left, common.bottom, lower.right, box.bottom}}) {
    if (IsEmpty(band)) continue;
    if (!bands.empty() && SidesWithin(bands[bands.size() - 1], band, 0)) {
      bands[bands.size() - 1].bottom = band.bottom;
    } else {
      bands.Add(band);
    }
  }
  const auto merge_if_thin = [&](int band, int into) {
    if (Height(bands[band]) > state.unitDiv30) return;
    bands[into].top = std::min(bands[into].top, bands[band].top);
    bands[into].bottom = std::max(bands[into].bottom, bands[band].bottom);
    bands.Erase(band);
  };
  if (bands.size() > 1) merge_if_thin(0, 1);
  if (bands.size() > 1) merge_if_thin(bands.size() - 1, bands.size() - 2);
  if (bands.size() == 3) merge_if_thin(1, 2);
  return bands;
}

void DecompResolvePair(DECOMPSTATE& state, int first, int second) {
  DECOMPBLOCK& a = state.blocks[first];
  DECOMPBLOCK& b = state.blocks[second];
  if (IsColumnText(a) != IsColumnText(b)) {
    return IsColumnText(a) ? DecompCutAround(state, second, a.rect) : DecompCutAround(state, first, b.rect);
  }
  const RectPieces bands = DecompUnionBands(state, a.rect, b.rect);
  if (bands.size() == 3) {
    DECOMPBLOCK* third = DecompAppendBlock(state, b);
    if (!third) return;
    third->rect = bands[2];
  }
  a.rect = bands[0];
  if (bands.size() > 1) {
    b.rect = bands[1];
  } else {
    b.mark = 0;
    b.level = kLevelDead;
  }
}

void DecompResolveMarkedPairs(DECOMPSTATE& state) {
  // A few sweeps are the rule. The limit is for slivers that three blocks would pass round for ever.
  constexpr int kMaxSweeps = 100;
  bool changed = true;
  for (int sweep = 0; sweep < kMaxSweeps && !state.stop && std::exchange(changed, false); ++sweep) {
    for (auto [i, block] : PresentOpen(state)) {
      if (!Overlaps(block)) continue;
      for (auto [j, other] : PresentOpen(state)) {
        if (j == i || block.IsDead() || !Overlaps(other) || !IsOverlapRects(block.rect, other.rect)) continue;
        DecompResolvePair(state, i, j);
        changed = true;
      }
      block.mark = changed && !block.IsDead();
    }
  }
}

void DecompTextArea(DECOMPSTATE& state) {
  if (state.layoutMode != kLayoutColumns) return;
  RECT area{};
  for (const DECOMPCOLGROUP& group : ColumnGroups(state)) area = Union(area, group.rect);
  state.textArea = Inflate(area, state.unitDiv10, state.unitDiv10);
}

}  // namespace

void DecompResolveOverlaps(DECOMPSTATE& state, CImage& image) {
  DecompCompactBlocks(state);
  DecompSplitAtLines(state);
  DecompCutAtFrames(state);
  DecompGroupOverlaps(state);
  DecompCountOverlaps(state);
  DecompMergeSingleOverlaps(state);
  DecompTrimOverlaps(state, image);
  DecompCompactBlocks(state);

  // What still overlaps is settled in favour of the columns.
  DecompFindColumnLayout(state);
  DecompResolveStraddlers(state);
  DecompTrimTallOverlaps(state);
  DecompMarkCrossingBlocks(state);
  DecompResolveMarkedPairs(state);

  DecompGrowGroupsByHeaders(state);
  DecompMarkColumnBlocks(state);
  DecompReturnColumnCaptions(state);
  DecompRecheckHeaderBlocks(state);
  DecompJoinStackedBlocks(state);
  DecompCompactBlocks(state);
  DecompMeasureColumns(state);
  DecompTextArea(state);
}

}  // namespace velmora
