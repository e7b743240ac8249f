/*
 * Judges what the lines of a block look like and records it as flags on words, lines and the
 * block. AnalyseLines runs the steps in a fixed order: restoring cut words changes the heights
 * that charHeight is measured from, and the gap step needs both charHeight and the alignment flags
 * of each line. The line flags are the shared state, and block flags follow from how many lines
 * agree. WordSpaces and WideWordSpace stand apart and only read finished lines.
 */
#include "layout/decomp/refine/text_lines.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>
#include "core/tools/curve_fit.h"
#include "core/tools/trimmed_mean.h"
#include "geometry/rect.h"

namespace velmora {
namespace {

using Lines = std::span<DECOMPTEXTLINE>;
using Words = std::span<const DECOMPWORD>;

// Deals with the words that DecompSplitTallWords shortened, whose old bottom is kept in aux. Where
// the full height would run into another line, the cut stays and the line is flagged; otherwise
// word and line get the height back.
void DecompMarkTallLines(DECOMPSTATE& state, Lines lines) {
  for (DECOMPTEXTLINE& line : lines) {
    const std::span<DECOMPWORD> words = EditWords(state, line);
    if (words[0].flags & kWordInitial && Width(line.rect) > state.inchX) line.flags |= kTextHasInitial;
    const auto cut = std::ranges::find_if(words, [](const DECOMPWORD& word) { return word.flags & kWordCut; });
    if (cut == words.end()) continue;
    const RECT whole = {line.rect.left, line.rect.top, line.rect.right, cut->aux};
    if (std::ranges::any_of(
            lines, [&](const DECOMPTEXTLINE& other) { return &other != &line && IsOverlapRects(whole, other.rect); })) {
      line.flags |= kTextReachesDown;
    } else {
      line.rect.bottom = cut->rect.bottom = cut->aux;
    }
  }
}

int DecompMeasureLineHeight(const DECOMPSTATE& state, Lines lines) {
  CMean heights;
  for (const DECOMPTEXTLINE& line : lines) {
    for (const DECOMPWORD& word : WordsOf(state, line)) {
      // Narrow or flat pieces, such as dots and dashes, would pull the mean down. At 300 pixels an
      // inch a word must be at least 60 wide and 12 high to count.
      if (Width(word.rect) >= state.inchX / 5 && Height(word.rect) >= state.inchY / 25) heights.Add(Height(word.rect));
    }
  }
  return heights.Get(10, 5);
}

// The left edge, right edge or middle of a block's lines: the block's own, unless they follow a slanted one.
class FittedEdge {
 public:
  using Edge = int (*)(const RECT&);

  FittedEdge(const DECOMPSTATE& state, const RECT& block, Lines lines, Edge edge) : edge_(edge), offset_(edge(block)) {
    constexpr size_t kFewestLines = 8;
    if (lines.size() < kFewestLines) return;
    int64_t sum = 0;
    for (const DECOMPTEXTLINE& line : lines) sum += edge(line.rect);
    CLMS fit;
    for (size_t i = 1; i < lines.size(); ++i) {
      const int x = edge(lines[i].rect);
      // A line takes part in the fit only if it is near the mean edge and close to the line before
      // it, so indents and short last lines do not bend the result. The first line has no
      // predecessor and is left out.
      if (std::abs(x - sum / std::ssize(lines)) < state.inchX / 5 &&
          std::abs(x - edge(lines[i - 1].rect)) <= state.inchX / 30) {
        fit.Add(Center(lines[i].rect).y, x);
      }
    }
    double slope, offset;
    if (fit.Count() < 4 || !fit.Calc(slope, offset)) return;
    // The slope is kept in thousandths, which Distance divides out again; x is fitted as a
    // function of y because the edge is nearly vertical.
    slope_ = static_cast<int>(slope * 1000);
    offset_ = static_cast<int>(offset);
    const auto misses = std::ranges::count_if(
        lines, [&](const DECOMPTEXTLINE& line) { return Distance(line.rect) > state.inchX / 10; });
    // A fit that too many lines miss is dropped for the block's own edge. With 24 lines, four
    // misses are enough; with 8 lines, two.
    if (misses >= std::max<ptrdiff_t>(2, std::ssize(lines) / 6)) {
      slope_ = 0;
      offset_ = edge(block);
    }
  }

  int Distance(const RECT& line) const { return std::abs(edge_(line) - offset_ - Center(line).y * slope_ / 1000); }

 private:
  Edge edge_;
  int offset_, slope_ = 0;
};

// Gives each line the edges it touches, then gives the block those that about three quarters of
// its lines share. Left and right may both hold.
unsigned ClassifyAlignment(const DECOMPSTATE& state, const RECT& block, Lines lines) {
  const FittedEdge left(state, block, lines, [](const RECT& rect) -> int { return rect.left; });
  const FittedEdge right(state, block, lines, [](const RECT& rect) -> int { return rect.right; });
  const FittedEdge middle(state, block, lines, [](const RECT& rect) -> int { return Center(rect).x; });
  const int tolerance = state.inchX / 20;
  int counts[kTextCentred + 1] = {};
  for (DECOMPTEXTLINE& line : lines) {
    unsigned code =
        (left.Distance(line.rect) < tolerance) * kTextLeft | (right.Distance(line.rect) < tolerance) * kTextRight;
    if (!code && middle.Distance(line.rect) < std::max(tolerance, (Width(block) - Width(line.rect)) / 25))
      code = kTextCentred;
    line.flags |= code;
    ++counts[code];
  }
  // A justified line supports every alignment, as it fits left, right and centred text alike. Of
  // 24 lines, 2 + 16 = 18 must agree.
  const auto is_usual = [&](TextFlag code) {
    return counts[code] + counts[kTextJustified] >= std::ssize(lines) / 12 + 2 * std::ssize(lines) / 3;
  };
  const unsigned code = is_usual(kTextLeft) * kTextLeft | is_usual(kTextRight) * kTextRight;
  if (code || !is_usual(kTextCentred)) return code;
  for (DECOMPTEXTLINE& line : lines) {
    // Full-width lines of a centred block take its style. The test is for equality, so a line that
    // carries a further flag keeps its alignment.
    if (line.flags == kTextJustified) line.flags = kTextCentred;
  }
  return kTextCentred;
}

// Tells whether a neighbouring line leaves the gap open, either by not reaching across it or by
// having a wide gap of its own there. For a gap from 100 to 160 and a width of 40, neighbouring
// words that end at 90 and start at 150 confirm it.
bool ConfirmsGap(Words neighbour, int from, int to, int wide) {
  if (from < neighbour.front().rect.left || to > neighbour.back().rect.right) return true;
  // Only the pairs that close at or after the gap's start can hold a gap over it.
  for (size_t i = 1; i < neighbour.size(); ++i) {
    if (neighbour[i].rect.left < from) continue;
    if (neighbour[i - 1].rect.right > to) break;
    if (neighbour[i].rect.left - neighbour[i - 1].rect.right > wide) return true;
  }
  return false;
}

unsigned ClassifyGaps(const DECOMPSTATE& state, const DECOMPBLOCK& block, Lines lines) {
  // The character height converted to horizontal pixels, since the two resolutions may differ: 12
  // high at 200 by 100 gives 24.
  const int letter = state.inchX * block.charHeight / state.inchY;
  const bool single = lines.size() == 1;
  size_t tabular = 0, tabular_gaps = 0, indented = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Words words = WordsOf(state, lines[i]);
    uint32_t& flags = lines[i].flags;
    if (words[0].rect.left > block.rect.left + 4 * letter && !(flags & (kTextRight | kTextCentred))) {
      flags |= kTextIndented;
      ++indented;
    }
    if (std::ranges::any_of(words, [](const DECOMPWORD& word) { return word.flags & kWordFlat; })) flags |= kTextDashed;

    int gaps = 0, total = 0;
    // A single line has no neighbour to confirm its gaps, so it counts as confirmed from the start
    // but must pass the higher limits below.
    bool confirmed = single;
    for (size_t w = 1; w < words.size(); ++w) {
      const int from = words[w - 1].rect.right, to = words[w].rect.left;
      if (to - from <= 2 * letter) continue;
      ++gaps;
      total += to - from;
      // For the first line i - 1 wraps to the largest size_t, which the bounds test then rejects.
      // One confirmed gap is enough for the whole line.
      for (const size_t other : {i - 1, i + 1})
        confirmed |= other < lines.size() && ConfirmsGap(WordsOf(state, lines[other]), from, to, 2 * letter);
    }
    if (confirmed && (gaps > (single ? 3 : 1) || total > (single ? 8 : 4) * letter)) {
      flags |= kTextTabular;
      ++tabular;
      tabular_gaps += gaps;
    }
  }
  // A tabular block needs a majority of tabular lines and, on average, more than one gap a line:
  // for 10 lines, at least 6 of them with 11 gaps in all.
  return (tabular > lines.size() / 2 && tabular_gaps > lines.size()) * kTextTabular |
         (indented > lines.size() / 2) * kTextIndented;
}

void DecompMarkUnderlinedLines(DECOMPSTATE& state, const DECOMPBLOCK& block, Lines lines) {
  const int slack_x = state.inchX / 50, slack_y = state.inchY / 50;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const int lower = i + 2 == lines.size() ? block.rect.bottom : lines[i + 1].rect.top;
    int underlined = 0;
    for (DECOMPWORD& word : EditWords(state, lines[i])) {
      for (const DECOMPRULE& rule : state.hLines) {
        // The rule may start a little above the word's bottom, but not below `lower`, and may fall
        // short of either end of the word by less than slack_x.
        if (rule.y < word.rect.bottom - slack_y || rule.y > lower || rule.left >= word.rect.left + slack_x ||
            rule.right <= word.rect.right - slack_x)
          continue;
        word.flags |= kWordUnderlined;
        ++underlined;
      }
    }
    if (underlined > 3 * lines[i].wordCount / 4) lines[i].flags |= kTextUnderlined;
  }
}

// Whether rules near `position` run along more than half of the stretch.
bool IsSideRuled(const DECOMPSTATE& state, bool vertical, int position, int from, int to) {
  constexpr int kMostPieces = 10;
  const int across = (vertical ? state.inchX : state.inchY) / 10, along = (vertical ? state.inchY : state.inchX) / 10;
  int covered = 0;
  // Walks along the side from rule to rule. For a stretch from 0 to 1000 with rules at 0 to 300
  // and 400 to 700, two steps cover 600, which is more than half. The first step is taken even on
  // a stretch shorter than `along`.
  for (int piece = 0, cursor = from; piece < kMostPieces && (piece == 0 || cursor < to - along); ++piece) {
    int best_start = INT32_MAX, best_end = 0;
    for (const DECOMPRULE& rule : vertical ? state.vLines : state.hLines) {
      const int start = vertical ? rule.y : rule.x, end = start + rule.length;
      // A rule that ends at the cursor adds nothing, and taking it would hold the walk where it is.
      if (std::abs((vertical ? rule.x : rule.y) - position) > across || start > to || end <= cursor) continue;
      const int reached = std::max(start, cursor);
      // Of the rules ahead the nearest is taken, the first of equals; of those over the cursor, the longest.
      if (reached < best_start || (reached == cursor && end > best_end)) {
        best_start = reached;
        best_end = end;
      }
    }
    if (best_start == INT32_MAX) break;
    covered += best_end - best_start;
    cursor = best_end;
  }
  return covered > (to - from) / 2;
}

// Uses only the block's rectangle and the page's rules, so it also works for a block without
// lines. A locked block counts as ruled without a search.
unsigned DecompFindSideRules(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  if (block.IsLocked()) return kTextRuled;
  const auto [left, top, right, bottom] = block.rect;
  return IsSideRuled(state, false, top, left, right) * kTextRuledTop |
         IsSideRuled(state, false, bottom, left, right) * kTextRuledBottom |
         IsSideRuled(state, true, left, top, bottom) * kTextRuledLeft |
         IsSideRuled(state, true, right, top, bottom) * kTextRuledRight;
}

}  // namespace

void AnalyseLines(DECOMPSTATE& state, DECOMPBLOCK& block) {
  block.markFlags |= DecompFindSideRules(state, block);
  const Lines lines = EditLines(state, block);
  if (lines.empty()) return;
  DecompMarkTallLines(state, lines);
  block.charHeight = DecompMeasureLineHeight(state, lines);
  block.markFlags |= ClassifyAlignment(state, block.rect, lines);
  block.markFlags |= ClassifyGaps(state, block, lines);
  DecompMarkUnderlinedLines(state, block, lines);
}

std::vector<WordSpace> WordSpaces(const DECOMPSTATE& state, const DECOMPTEXTLINE& line) {
  std::vector<WordSpace> spaces;
  std::optional<int> previous_right;
  for (const DECOMPWORD& word : WordsOf(state, line)) {
    if (previous_right && word.rect.left > *previous_right) spaces.push_back({*previous_right, word.rect.left});
    // Keeps the furthest right edge so far, so that a word lying within an earlier one opens no
    // false space: words at 0 to 100, 20 to 60 and 120 to 150 give the one space 100 to 120.
    previous_right = std::max(previous_right.value_or(word.rect.right), word.rect.right);
  }
  return spaces;
}

// Takes a copy because nth_element reorders it. Of 8 values this returns the seventh smallest, of
// 4 the largest, and 0 if there are none.
int UpperQuartile(std::vector<int> values) {
  if (values.empty()) return 0;
  const auto upper = values.begin() + std::ssize(values) * 3 / 4;
  std::ranges::nth_element(values, upper);
  return *upper;
}

int WideWordSpace(const DECOMPSTATE& state, const DECOMPBLOCK& block, int through) {
  std::vector<int> widths;
  for (const DECOMPTEXTLINE& line : LinesOf(state, block)) {
    for (const WordSpace& space : WordSpaces(state, line)) {
      // Spaces that contain the position `through` are left out, so they cannot influence the
      // width they may be compared with. The right end is exclusive.
      if (through < space.left || through >= space.right) widths.push_back(space.right - space.left);
    }
  }
  return UpperQuartile(std::move(widths));
}

}  // namespace velmora
