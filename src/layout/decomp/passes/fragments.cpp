// The first joins of the raw blocks: small objects, the bullets of a list, and the fragments of a line.
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

bool AbsorbLowNeighbour(DECOMPSTATE& state, int block, Side side) {
  const int index = Nearest(state, side, block);
  if (index < 0) return false;
  const DECOMPBLOCK& neighbour = state.blocks[index];
  if (Gap(side, state.blocks[block].rect, neighbour.rect) >= state.unitDiv6 || Height(neighbour) >= state.unit) {
    return false;
  }
  if (neighbour.type != BlockKind::kSmall && !IsPlain(neighbour)) return false;
  DecompAbsorbBlock(state, block, index);
  return true;
}

// Links every bullet-sized block to the one below it; `ruledTable` marks those that have one above.
void LinkBullets(DECOMPSTATE& state) {
  for (DECOMPBLOCK& block : state.OpenBlocks()) {
    block.scratch = kChainEnd;
    block.ruledTable = 0;
  }
  for (auto [i, bullet] : PresentOpen(state)) {
    if (Height(bullet) >= state.unitDiv6 || Width(bullet) >= state.unitDiv6) continue;
    if (bullet.rect.left <= state.unitDiv4 || bullet.rect.right >= state.pageWidth - state.unit2x) continue;
    const OpenNeighbour next = NearestOpen(state, Direction::kDown, i);
    if (next.gap > state.unit || Height(*next) > state.unitDiv3) continue;
    if (!SidesWithin(bullet.rect, next->rect, state.unitDiv10)) continue;
    bullet.scratch = next.index;
    next->ruledTable = 1;
  }
}

void ExtendTextOverBullets(DECOMPSTATE& state, RECT& text, int left) {
  const RECT strip{left, text.top, text.left, text.bottom};
  const RECT reach = Inflate(strip, state.unitDiv6, state.unitDiv6);
  for (auto [i, block] : PresentOpen(state)) {
    const RECT& rect = block.rect;
    if (!DecompRectsOverlap(strip, rect)) continue;
    if (block.IsLocked()) return;
    const bool sticks_out = rect.left < reach.left || rect.top < reach.top || rect.bottom > reach.bottom;
    if (sticks_out && !DecompRectsOverlap(text, rect)) return;
  }
  text.left = left;
}

// How many of a column of small blocks have text beside them, as the bullets of a list have their items. Specks of
// dust in the margin beside a plate can line up as evenly as bullets, but the plate stands beside most of them: the
// text next to the one that lies beside a line was reached over it, and its word was split at the speck.
size_t MarkedItems(DECOMPSTATE& state, std::span<const int> bullets) {
  return static_cast<size_t>(std::ranges::count_if(bullets, [&](int bullet) {
    const OpenNeighbour text = NearestOpen(state, Side::kRight, bullet);
    return text && IsLive(*text);
  }));
}

// The bullets that share their right neighbour become one block, and that neighbour reaches over them.
void JoinBulletsToText(DECOMPSTATE& state, std::span<const int> bullets) {
  while (!bullets.empty()) {
    const int first = bullets.front();
    const OpenNeighbour text = NearestOpen(state, Side::kRight, first);
    size_t count = 1;
    if (text) {
      if (!IsLive(*text)) return;
      while (count < bullets.size() && DecompNearestRight(state, bullets[count]) == text.index) ++count;
      DecompLinkChain(state, bullets.first(count));
      DecompMergeChain(state, first);
      state.blocks[first].type = BlockKind::kTable;
      ExtendTextOverBullets(state, text->rect, state.blocks[first].rect.left);
    }
    bullets = bullets.subspan(count);
  }
}

// How the same edge of two words agrees. An ascender or descender in only one puts its edge at the other's middle.
enum class EdgeMatch { kNone, kLevel, kHalfway };

EdgeMatch MatchEdge(const RECT& a, const RECT& b, decltype(&RECT::top) edge, int tolerance) {
  if (Near(a.*edge, b.*edge, tolerance)) return EdgeMatch::kLevel;
  const bool halfway = Near(Center(a).y, b.*edge, tolerance) || Near(a.*edge, Center(b).y, tolerance);
  return halfway ? EdgeMatch::kHalfway : EdgeMatch::kNone;
}

bool OnOneLine(EdgeMatch top, EdgeMatch bottom) {
  return (top == EdgeMatch::kLevel && bottom != EdgeMatch::kNone) ||
         (bottom == EdgeMatch::kLevel && top != EdgeMatch::kNone);
}

// The words of one line, from left to right: blocks a line high that stand on one line, as a short word stands
// beside a tall one.
std::vector<int> WordsOfLine(DECOMPSTATE& state, int first, std::vector<bool>& taken) {
  std::vector<int> words{first};
  taken[first] = true;
  for (OpenNeighbour next; (next = NearestOpen(state, Side::kRight, words.back()));) {
    const RECT& last = state.blocks[words.back()].rect;
    const int tolerance = std::max(state.unitDiv50, std::max(Height(last), Height(*next)) / 4);
    const bool level = OnOneLine(MatchEdge(last, next->rect, &RECT::top, tolerance),
                                 MatchEdge(last, next->rect, &RECT::bottom, tolerance));
    if (taken[next.index] || !IsLive(*next) || !IsPlain(*next) || Height(*next) >= state.unitDiv2 || !level) break;
    words.push_back(next.index);
    taken[next.index] = true;
  }
  return words;
}

// Justification spreads a line's white space evenly over its word gaps, and a word gap stays narrower than the
// words beside it. Between columns one gap stands out, or the gutters are as wide as the text between them.
bool HasEvenWordGaps(const DECOMPSTATE& state, std::span<const int> words) {
  // Rounded word boxes and the punctuation at a word's end leave justified gaps up to half as wide again.
  constexpr int kUnevenGapsNumerator = 3, kUnevenGapsDenominator = 2;
  constexpr size_t kMinGaps = 3;
  if (words.size() < kMinGaps + 1) return false;
  int narrowest = kFarAway, widest = 0;
  int64_t ink = 0;
  for (size_t k = 0; k < words.size(); ++k) {
    const RECT& rect = state.blocks[words[k]].rect;
    ink += Width(rect);
    if (k == 0) continue;
    const int gap = rect.left - state.blocks[words[k - 1]].rect.right;
    narrowest = std::min(narrowest, gap);
    widest = std::max(widest, gap);
  }
  const int64_t mean_word = ink / static_cast<int64_t>(words.size());
  return narrowest > 0 && kUnevenGapsDenominator * widest <= kUnevenGapsNumerator * narrowest && widest < mean_word;
}

// Whether the word edges of two lines stand over each other, as the cells of a table's columns do. The words of
// justified prose break at different places on every line.
bool EdgesAlignWith(const DECOMPSTATE& state, std::span<const int> line, std::span<const int> other) {
  size_t aligned = 0;
  for (const int word : line.subspan(1)) {
    const RECT& rect = state.blocks[word].rect;
    const bool found = std::ranges::any_of(other, [&](int piece) {
      const RECT& edge = state.blocks[piece].rect;
      return Near(edge.left, rect.left, state.unitDiv50) || Near(edge.right, rect.right, state.unitDiv50);
    });
    aligned += found;
  }
  return 2 * aligned >= line.size() - 1;
}

// Whether two lines follow each other, no more than two line heights apart.
bool LinesAreAdjacent(const DECOMPSTATE& state, std::span<const int> line, std::span<const int> other) {
  const RECT& a = state.blocks[line.front()].rect;
  const RECT& b = state.blocks[other.front()].rect;
  const int gap = std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
  return gap >= 0 && gap < 2 * std::max(Height(a), Height(b));
}

}  // namespace

int DecompNearestBlock(const DECOMPSTATE& state, int block) {
  const RECT& rect = state.blocks[block].rect;
  int nearest = -1, least = INT32_MAX;
  for (auto [j, other] : LiveBlocks(state)) {
    const int distance = DecompAbsDiff(rect.right, other.rect.left) + DecompAbsDiff(rect.top, other.rect.top);
    if (j == block || distance >= least) continue;
    nearest = j;
    least = distance;
  }
  return nearest;
}

// The closer the two are, the less exactly they have to line up.
bool DecompEdgesMatch(const DECOMPSTATE& state, const RECT& left, const RECT& right) {
  const int distance = DecompAbsDiff(left.right, right.left);
  if (distance > state.unitDiv5) return false;
  if (Near(left.top, right.top, state.unitDiv50) && Near(left.bottom, right.bottom, state.unitDiv50)) return true;

  if (distance > state.unitDiv10) return false;
  EdgeMatch top = MatchEdge(left, right, &RECT::top, state.unitDiv15);
  EdgeMatch bottom = MatchEdge(left, right, &RECT::bottom, state.unitDiv15);
  if (OnOneLine(top, bottom)) return true;

  if (distance > state.unitDiv20) return false;
  if (top == EdgeMatch::kNone) top = MatchEdge(left, right, &RECT::top, state.unitDiv10);
  if (bottom == EdgeMatch::kNone) bottom = MatchEdge(left, right, &RECT::bottom, state.unitDiv10);
  return OnOneLine(top, bottom);
}

void DecompAbsorbNNeighbours(DECOMPSTATE& state) {
  for (bool changed = true; std::exchange(changed, false);) {
    for (auto [i, block] : PresentBlocks(state)) {
      if (block.type != BlockKind::kSmall) continue;
      changed |= AbsorbLowNeighbour(state, i, Side::kLeft);
      changed |= AbsorbLowNeighbour(state, i, Side::kRight);
    }
  }
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    if (block.type == BlockKind::kSmall) block.type = BlockKind::kPlain;
  }
}

void DecompJoinSmallStacks(DECOMPSTATE& state, const CImage& image) {
  constexpr size_t kMinBullets = 4;
  LinkBullets(state);
  for (auto [i, head] : PresentOpen(state)) {
    if (head.scratch == kChainEnd || head.ruledTable != 0) continue;
    const std::vector<int> bullets = ChainMembers(state, i);
    if (bullets.size() < kMinBullets) continue;
    if (MarkedItems(state, bullets) >= kMinBullets) {
      JoinBulletsToText(state, bullets);
      continue;
    }
    // A column of blots that marks no list is dust lined up in a margin. Left, the one beside a line would be taken
    // for a label of the text later, or read as a letter.
    for (const int speck : bullets) {
      if (DecompIsDust(state, image, speck)) DecompDropBlock(state, speck);
    }
  }
}

void DecompChainLineFragments(DECOMPSTATE& state) {
  // `scratch` is a fragment's successor, `ruledTable` its predecessor.
  for (DECOMPBLOCK& block : state.UsedBlocks()) block.scratch = block.ruledTable = kChainEnd;
  for (auto [i, fragment] : LiveOpen(state)) {
    if (Height(fragment) >= state.unitDiv2) continue;
    const int j = DecompNearestBlock(state, i);
    DECOMPBLOCK* next = OpenBlock(state, j);
    if (!next || next->ruledTable != kChainEnd || !DecompEdgesMatch(state, fragment.rect, next->rect)) continue;
    // Those would be the last lines of two columns. Wide justified word gaps can split the left line, and then
    // only its right end meets the gutter: its right edge lines up with the column above it.
    const bool left_column = DecompHasAlignedStackAbove(state, i, StackEdge::kLeft) ||
                             DecompHasAlignedStackAbove(state, i, StackEdge::kRight);
    if (left_column && DecompHasAlignedStackAbove(state, j)) continue;
    if (DecompAreSideBySideColumns(state, i, j) || DecompGutterRunsBeside(state, i, j)) continue;
    // A side note whose first line stands level with a line of the paragraph beside it, a gutter off, is no piece of
    // that line.
    if (DecompIsMarginNote(state, i, j) || DecompIsMarginNote(state, j, i)) continue;
    fragment.scratch = j;
    next->ruledTable = i;
  }
  for (auto [i, head] : LiveOpen(state)) {
    if (head.ruledTable == kChainEnd) DecompMergeChain(state, i);
  }
}

void DecompJoinJustifiedLines(DECOMPSTATE& state) {
  std::vector<bool> taken(state.blocks.size(), false);
  std::vector<int> order;
  for (auto [i, block] : LiveOpen(state)) {
    if (IsPlain(block) && Height(block) < state.unitDiv2) order.push_back(i);
  }
  SortByEdge(state, order, &RECT::left);
  std::vector<std::vector<int>> lines;
  for (const int first : order) {
    if (!taken[first]) lines.push_back(WordsOfLine(state, first, taken));
  }
  for (const std::vector<int>& line : lines) {
    if (!HasEvenWordGaps(state, line)) continue;
    const bool table_like = std::ranges::any_of(lines, [&](const std::vector<int>& other) {
      return LinesAreAdjacent(state, line, other) && EdgesAlignWith(state, line, other);
    });
    if (!table_like) MergeIfFree(state, line);
  }
}

}  // namespace velmora
