// Column chains: blocks that stand under each other with a shared edge, merged into one block of several lines.
#include <velmora/characters.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "layout/tables/ng_words.h"

namespace velmora {
namespace {

constexpr int kTaken = -2;  // a block taken into a chain's run, or absorbed by a merge
// Set in stepSum beside the kAlign bits: the right edges agreed only after one of them was
// measured again, so the run's alignment is later left unknown.
constexpr int kRightByAnchor = 1;
constexpr int kSizeDifference = 4;
constexpr int kIndentTolerance = 7;

// An empty list and a list of several blocks both give kNoIndex, so callers link blocks only where
// the neighbour is unambiguous.
int Single(const std::vector<int>& list) { return list.size() == 1 ? list.front() : kNoIndex; }

bool IsSingleLetterWithoutDigit(const NGITEM& item) { return item.letterCount == 1 && item.digitCount == 0; }

int Rounded(double value) { return static_cast<int>(std::lround(value)); }

// An indent unit moved towards a new measure; a measure below half a unit leaves it as it is.
int RefineUnit(int unit, int measure, int cs) {
  // Without a unit yet, only a measure of at least one character size may start one. With unit 40,
  // a measure of 84 makes 2 steps of 42 and moves the unit to 41; a measure of 15 makes 0 steps
  // and changes nothing.
  if (unit <= 0) return measure >= cs ? measure : unit;
  const int steps = Rounded(static_cast<double>(measure) / unit);
  return steps > 0 ? (measure / steps + unit) / 2 : unit;
}

// The indent unit of a merged column: the mean of its members' indents, each brought down to one step of the unit
// found so far. The head's own indent starts it, or else the first member that is indented or stands off the column's
// left edge; a value below half a unit says nothing of it.
class IndentUnit {
 public:
  explicit IndentUnit(int head_indent) {
    if (head_indent > 0) sum_ = head_indent, count_ = 1;
  }
  void Add(int value, bool may_start) {
    if (count_ == 0) {
      if (may_start) sum_ = value, count_ = 1;
      return;
    }
    if (value == 0) return;
    // With a head indent of 30, a value of 62 counts as 2 steps and adds 31, so the mean stays 30
    // after truncation; a value of 10 rounds to 0 steps and is ignored.
    const int steps = Rounded(static_cast<double>(value) / Mean());
    if (steps > 0) sum_ += value / steps, ++count_;
  }
  int Mean() const { return count_ > 0 ? static_cast<int>(sum_ / count_) : 0; }

 private:
  int64_t sum_ = 0;
  int count_ = 0;
};

// Zero counts as a multiple, so small values pass for every positive unit. With unit 40, 85
// passes, being 5 from 80, while 90 fails, being 10 away. Units up to 15 let every value through,
// as none then lies more than 7 from a multiple.
bool NearMultiple(int value, int unit) {
  if (unit <= 0) return false;
  const int steps = Rounded(static_cast<double>(value) / unit);
  return std::abs(value - steps * unit) <= kIndentTolerance;
}

// The word whose first letter a block starts with, and the last word of the block.
const NGWORD& FirstWord(const NGTABLE& table, const NGITEM& item) { return table.Word(table.linksB[item.words].value); }
// Needs a block with at least one word, since back() on an empty list is undefined.
const NGWORD& LastWord(const NGTABLE& table, int item) { return table.Word(table.WordsOf(item).back()); }

bool HasOtherCharacters(const NGTABLE& table, int item) {
  for (const int w : table.WordsOf(item)) {
    const NGWORD& word = table.Word(w);
    // A word of 6 letters with 4 digits and 1 point accounts for only 5 of them, so it holds some
    // other sign.
    if (word.alphaCount + word.digitCount + word.pointCount < word.letterCount) return true;
  }
  return false;
}

bool EndsInDigit(const NGTABLE& table, int item) {
  const NGWORD& last = LastWord(table, item);
  return ChrUIsDigit(table.letters[last.firstLetter + last.letterCount - 1].code);
}

// Tests only a's side neighbours against b's edges: b must not reach sideways into the block
// beside a. The test is not symmetric, so callers run it both ways.
bool SideNeighboursClear(const NGTABLE& table, const NGITEM& a, const NGITEM& b) {
  if (a.sideLeft != kNoIndex && table.Item(a.sideLeft).rect.right > b.rect.left) return false;
  if (a.sideRight != kNoIndex && table.Item(a.sideRight).rect.left < b.rect.right) return false;
  return true;
}

}  // namespace

// The strict linking: two blocks join only when each is the other's sole neighbour in that
// direction, both are of the same textual kind and their edges agree. It fills firstBelow and
// columnAbove directly, without the alignment runs that NgFindColumnChains goes through.
void NgLinkColumnChains(NGTABLE& table) {
  const std::vector<int> order = table.YList();
  for (const int i : order) table.Item(i).columnAbove = table.Item(i).firstBelow = kNoIndex;
  for (const int i : order) {
    const NGITEM& upper = table.Item(i);
    if (!upper.IsText()) continue;
    const int j = Single(table.ListB(upper.belowList));
    if (j == kNoIndex) continue;
    const NGITEM& lower = table.Item(j);
    if (!lower.IsText() || Single(table.ListB(lower.aboveList)) != i || lower.textual != upper.textual) continue;
    const int half = upper.charSize / 2;
    bool edges;
    // Numbers of different length share only their right edge, so the left edge is not compared
    // for them.
    if (upper.IsNumeric()) {
      edges = !IsSingleLetterWithoutDigit(upper) && std::abs(upper.rect.right - lower.rect.right) <= half;
    } else {
      edges =
          std::abs(upper.rect.left - lower.rect.left) <= half && std::abs(upper.rect.right - lower.rect.right) <= half;
    }
    // The gap may be as large as one line of each block together: an upper block 60 high with 2
    // lines and a lower one 30 high with 1 line allow 30 + 30 = 60.
    const int pitch = lower.Height() / std::max(1, lower.lineCount) + upper.Height() / std::max(1, upper.lineCount);
    if (edges && lower.rect.top - upper.rect.bottom <= pitch) table.Item(i).firstBelow = j;
  }
  // The upward links are derived in a second pass. As each lower block has a single block above
  // it, no link can overwrite another.
  for (const int i : order) {
    if (table.Item(i).firstBelow != kNoIndex) table.Item(table.Item(i).firstBelow).columnAbove = i;
  }
}

// The loose linking, in three passes: clear the old marks, link neighbouring pairs tentatively
// through mergeMark, then walk each chain from its top, cut it where it runs into other columns
// and let NgAlignChain and NgSelectAlignedRun keep the aligned runs. Only those runs end up in
// firstBelow and columnAbove.
void NgFindColumnChains(NGTABLE& table) {
  const std::vector<int> order = table.YList();
  for (const int i : order) {
    NGITEM& item = table.Item(i);
    item.columnAbove = item.firstBelow = item.mergeMark = kNoIndex;
    // NgAlignChain only adds bits to stepSum for the alignments it finds, so bits from an earlier
    // call would otherwise pass for new evidence.
    item.stepSum = 0;
  }
  for (const int i : order) {
    const NGITEM& a = table.Item(i);
    if (!a.IsText()) continue;
    const int j = Single(table.ListB(a.belowList));
    if (j == kNoIndex) continue;
    const NGITEM& b = table.Item(j);
    if (!b.IsText() || Single(table.ListB(b.aboveList)) != i || std::abs(a.charSize - b.charSize) >= kSizeDifference) {
      continue;
    }
    // Keeps a text block, such as a column's heading, from being linked to figures below it,
    // unless the numeric block begins with a letter.
    if (a.textual && b.IsNumeric() && !ChrUIsAlpha(FirstCode(table, FirstWord(table, b)))) continue;
    if (!SideNeighboursClear(table, a, b) || !SideNeighboursClear(table, b, a)) continue;
    const int gap = b.rect.top - a.rect.bottom;
    const int cs = a.charSize;
    bool linked;
    // Blocks without alphabetic characters and with more than two digits a line on average may lie
    // up to 20 character sizes apart. A lone last line with nothing to its right, under more than
    // 5 lines, must be within 3: at size 20 that is 60 pixels instead of 400.
    if (a.alphaCount == 0 && b.alphaCount == 0 && a.digitCount + b.digitCount > 2 * (a.lineCount + b.lineCount)) {
      linked = !(gap > 20 * cs || (b.sideRight == kNoIndex && b.lineCount == 1 && b.belowList == kNoIndex &&
                                   a.lineCount > 5 && gap > 3 * cs));
    } else if (b.IsNumeric()) {
      linked = a.IsNumeric() && gap <= 14 * cs && !IsSingleLetterWithoutDigit(a);
    } else if (a.IsNumeric()) {
      const int line_height = a.Height() / std::max(1, a.lineCount);
      // A numeric block joins text below it only when it has fewer lines than that text and lies
      // within 7 character sizes. With 2 or more lines and under 1.5 words a line, the gap may
      // also not exceed its own line height.
      linked = (a.lineCount < 3 || a.wordCount >= 1.5 * a.lineCount || line_height >= 2 * cs) && gap <= 12 * cs &&
               !(a.lineCount == 1 && b.lineCount == 1) && a.lineCount < b.lineCount && gap <= 7 * cs &&
               !(a.lineCount >= 2 && a.wordCount < 1.5 * a.lineCount && gap > line_height);
    } else {
      linked = gap <= 7 * cs;
    }
    if (linked) table.Item(i).mergeMark = j;
  }
  for (const int i : order) {
    NGITEM& head = table.Item(i);
    if (head.mergeMark < 0) continue;
    // The next block already belongs to a chosen run, and a block may be in one run only, so the
    // link is dropped.
    if (table.Item(head.mergeMark).mergeMark == kTaken) {
      head.mergeMark = kNoIndex;
      continue;
    }
    RECT box = head.rect;
    std::vector<int> members{i};
    bool cut = false;
    for (int m = head.mergeMark; m >= 0; m = table.Item(m).mergeMark) {
      const NGITEM& member = table.Item(m);
      // Neighbouring pairs were checked when they were linked, but a wide block further down can
      // still collide with the side neighbours of one higher up, so each new member is compared
      // with all earlier ones.
      const bool conflict = std::ranges::any_of(members, [&](int e) {
        const NGITEM& earlier = table.Item(e);
        return !SideNeighboursClear(table, earlier, member) || !SideNeighboursClear(table, member, earlier);
      });
      if (conflict) {
        // The chain ends before the conflicting block, which keeps its own link and can head a
        // chain when the outer loop reaches it.
        table.Item(members.back()).mergeMark = kNoIndex;
        cut = true;
        break;
      }
      members.push_back(m);
      Widen(box, member.rect);
    }
    if (!cut) {
      // A foreign block that touches the chain's box and reaches past its left or right side
      // suggests the chain crosses another layout. Only the head is released; the blocks below
      // keep their links and are tried again as a shorter chain.
      const bool sticks_out = std::ranges::any_of(order, [&](int k) {
        const RECT& r = table.Item(k).rect;
        return std::ranges::find(members, k) == members.end() && Touches(r, box) &&
               (r.left < box.left || r.right > box.right);
      });
      if (sticks_out) {
        head.mergeMark = kNoIndex;
        continue;
      }
    }
    int start = i;
    // Each repeat works on the blocks above the run just taken. The chain gets shorter every time,
    // so the loop ends.
    do {
      NgAlignChain(table, start);
    } while (NgSelectAlignedRun(table, start));
  }
}

// Compares each block with the next one in the chain and records in the upper block's stepSum
// which alignments the pair shares. NgSelectAlignedRun reads these bits, so the last block's own
// bits describe no pair. It may also overwrite the average anchors of single-line blocks.
void NgAlignChain(NGTABLE& table, int head) {
  struct Run {
    int left = 0, unit = 0, misses = 0, own = 0, steps = 0;
    std::vector<int> pairs;
  } run;
  bool new_run = true;
  auto close_run = [&]() {
    // Indentation is believed only if some block had an indent of its own or the left edge shifted
    // at least twice. Here misses counts those shifts, so a high count supports the run: three
    // blocks with one shift and no own indent lose the bit again.
    if (run.misses < 2 && run.own == 0 && run.steps >= 1) {
      for (const int p : run.pairs) table.Item(p).stepSum &= ~kAlignIndent;
    }
    run = {};
    new_run = true;
  };
  for (int a_index = head; a_index >= 0 && table.Item(a_index).mergeMark >= 0;) {
    const int b_index = table.Item(a_index).mergeMark;
    NGITEM& a = table.Item(a_index);
    NGITEM& b = table.Item(b_index);
    uint32_t flags;
    if (a.lineCount == 1 && b.lineCount == 1) {
      flags = kAlignLeft | kAlignRight | kAlignCentre | kAlignIndent;
      if (a.IsNumeric() && b.IsNumeric()) {
        if (a.pointLines > 0 || b.pointLines > 0) flags |= kAlignPoint;
        // When only one of the two lines ends in a digit, as with a closing bracket or percent
        // sign, the right edges do not mark the same place in the number and are not compared.
        if ((HasOtherCharacters(table, a_index) || HasOtherCharacters(table, b_index)) &&
            EndsInDigit(table, a_index) != EndsInDigit(table, b_index)) {
          flags &= ~(kRightByAnchor | kAlignRight);
        }
      }
    } else if (a.lineCount == 1 || b.lineCount == 1) {
      NGITEM& single = a.lineCount == 1 ? a : b;
      const NGITEM& multi = a.lineCount == 1 ? b : a;
      const int single_index = a.lineCount == 1 ? a_index : b_index;
      // A single line has no alignment of its own to offer, so it takes the multi-line block's
      // flags and its anchors are measured towards that block's averages. The results are stored
      // in the line and carry over to the next pair and to the merge.
      flags = multi.align;
      if (single.textual) flags &= ~kAlignPoint;
      const NGWORD& first = FirstWord(table, single);
      const NGWORD& last = LastWord(table, single_index);
      if (flags & kAlignLeft) {
        single.avgLeft = single.IsNumeric() ? NgLeftAnchor(table, single, first, multi.avgLeft) : single.rect.left;
      }
      if (flags & kAlignRight) single.avgRight = NgRightAnchor(table, single, last, multi.avgRight);
      if (flags & kAlignPoint) single.avgPointX = NgDecimalAnchor(table, last, first, multi.avgPointX);
    } else {
      flags = a.align & b.align;
    }
    if (a.IsNumeric() || b.IsNumeric()) flags &= ~kAlignIndent;
    const int cs = a.charSize;
    if (new_run) {
      run.left = a.rect.left;
      run.unit = a.indent;
      run.own = run.unit > 0 ? 1 : 0;
      new_run = false;
    }
    if (flags & kAlignIndent) {
      const int d = std::abs(run.unit - b.indent);
      // The change of indent must be negligible, or at least a character size and close to a
      // multiple of the unit, below 4 units. With unit 40 and size 20, an indent of 80 differs by
      // 40, one step, and passes.
      const bool unit_step = d < 8 || (d >= cs && (run.unit <= 0 || (NearMultiple(d, run.unit) && d < 4 * run.unit)));
      const int e = std::abs(run.left - b.rect.left);
      auto fits = [&](int unit) { return e < 8 || (e >= cs && NearMultiple(e, unit) && e / unit < 4); };
      bool left_step;
      if (run.unit > 0) {
        left_step = fits(run.unit);
      } else if (b.indent > 0) {
        left_step = fits(b.indent);
      } else {
        left_step = e < 7 || (cs < e && e < 12 * cs);
      }
      if (unit_step && left_step) {
        if (b.indent > 0) {
          ++run.own;
          run.unit = RefineUnit(run.unit, b.indent, cs);
        } else {
          if (std::abs(a.rect.left - b.rect.left) > 7) ++run.misses;
          run.unit = RefineUnit(run.unit, e, cs);
        }
        run.left = std::min(run.left, static_cast<int>(b.rect.left));
        // Even a regular step counts as indentation only while the unit stays below 3 character
        // sizes; wider steps leave the pair without the bit but do not end the run.
        if (run.unit < 3 * cs) {
          a.stepSum |= kAlignIndent;
          run.pairs.push_back(a_index);
          ++run.steps;
        }
      } else {
        // This pair gets no indent bit, and the next pair opens a new run starting from the
        // present lower block.
        close_run();
      }
    }
    // The tolerance is 7 pixels plus one for each two inches of the pair's height: a pair 600
    // pixels high at 300 per inch gives 1 + 7 = 8.
    const int tolerance = Rounded((b.rect.bottom - a.rect.top) / 2.0 / std::max(1, table.resolutionY)) + 7;
    // A one-line head over a column aligned on its decimal points, when the line has no point
    // alignment itself, is likely a heading; a matching right edge is then not taken as evidence.
    const bool head_exception =
        a_index == head && a.lineCount == 1 && b.lineCount >= 3 && !(flags & kAlignPoint) && (b.align & kAlignPoint);
    if (flags & kAlignRight) {
      if (std::abs(a.avgRight - b.avgRight) < tolerance) {
        if (!head_exception) a.stepSum |= kAlignRight;
      } else {
        const bool a_further = a.rect.right > b.rect.right;
        const NGITEM& further = a_further ? a : b;
        const NGITEM& other = a_further ? b : a;
        // The block that reaches further right may carry something beyond the common edge, so its
        // anchor is measured again towards the other block's average before the alignment is given
        // up.
        const int anchor = NgRightAnchor(table, further, FirstWord(table, further), other.avgRight);
        if (std::abs(anchor - other.avgRight) < tolerance && !head_exception) a.stepSum |= kRightByAnchor | kAlignRight;
      }
    }
    if ((flags & kAlignLeft) && std::abs(a.avgLeft - b.avgLeft) < tolerance) a.stepSum |= kAlignLeft;
    // The sums are twice the centres, so the centres may differ by less than two thirds of the
    // tolerance: at 8 the sums may differ by up to 10, which is 5 pixels between centres.
    if ((flags & kAlignCentre) && 3 * std::abs((a.avgLeft + a.avgRight) - (b.avgLeft + b.avgRight)) < 4 * tolerance) {
      a.stepSum |= kAlignCentre;
    }
    if ((flags & kAlignPoint) && std::abs(a.avgPointX - b.avgPointX) < tolerance) a.stepSum |= kAlignPoint;
    a_index = b_index;
  }
  // The chain can end within an indent run, whose evidence must still be judged.
  close_run();
}

// Picks the stretch of the chain that keeps one alignment over the most text lines, turns it into
// firstBelow and columnAbove links and marks its blocks taken. Returns true when blocks above the
// stretch remain to be aligned again, false when nothing aligned or the stretch began at the head.
bool NgSelectAlignedRun(NGTABLE& table, int head) {
  std::vector<int> chain;
  for (int m = head; m >= 0; m = table.Item(m).mergeMark) {
    chain.push_back(m);
    if (table.Item(m).mergeMark < 0) break;
  }
  if (chain.size() < 2) return false;
  constexpr std::array<uint32_t, 5> kFlags = {kAlignLeft, kAlignRight, kAlignPoint, kAlignCentre, kAlignIndent};
  int best_length = 0, best_start = -1, best_pairs = 0;
  for (const uint32_t flag : kFlags) {
    for (size_t s = 0; s + 1 < chain.size();) {
      if (!(table.Item(chain[s]).stepSum & flag)) {
        ++s;
        continue;
      }
      size_t e = s;
      int lines = table.Item(chain[s]).lineCount;
      while (e + 1 < chain.size() && (table.Item(chain[e]).stepSum & flag)) lines += table.Item(chain[++e]).lineCount;
      // Lines count, not blocks: with blocks of 1, 1 and 6 lines, a left edge shared by the first
      // two gives 2 and a right edge shared by the last two gives 7, so the latter wins. On a tie
      // the earlier flag in kFlags stays.
      if (lines > best_length)
        best_length = lines, best_start = static_cast<int>(s), best_pairs = static_cast<int>(e - s);
      s = e + 1;
    }
  }
  if (best_start < 0) return false;
  uint32_t align = kAlignAll;
  bool by_anchor = false;
  for (int p = best_start; p < best_start + best_pairs; ++p) {
    // The run was chosen by one flag, but every alignment that holds for all its pairs is kept.
    align &= table.Item(chain[p]).stepSum;
    by_anchor |= (table.Item(chain[p]).stepSum & kRightByAnchor) != 0;
  }
  for (int p = best_start; p <= best_start + best_pairs; ++p) {
    const int m = chain[p];
    if (p < best_start + best_pairs) {
      table.Item(m).firstBelow = chain[p + 1];
      table.Item(chain[p + 1]).columnAbove = m;
    }
  }
  // The marks overwrite the chain's links, including the one from the run's last block to the
  // block after it, so this must follow every use of those links.
  for (int p = best_start; p <= best_start + best_pairs; ++p) table.Item(chain[p]).mergeMark = kTaken;
  table.Item(chain[best_start]).align = by_anchor ? kAlignUnknown : align;
  // The blocks before the run are cut off and looked at again; those after it keep their links, so that the walk
  // down the block list takes them as a chain of their own.
  if (best_start > 0) {
    table.Item(chain[best_start - 1]).mergeMark = kNoIndex;
    return true;
  }
  return false;
}

// Replaces each chain in firstBelow by one new block that takes over the words, counts and box of
// its members. NgLinkColumnChains or NgFindColumnChains must have set the links before. With
// reset_align the alignment is left to be determined anew.
bool NgMergeColumnChains(NGTABLE& table, bool reset_align) {
  const std::vector<int> order = table.YList();
  for (const int i : order) table.Item(i).mergeMark = kNoIndex;
  for (const int i : order) {
    if (table.Item(i).firstBelow == kNoIndex || table.Item(i).mergeMark == kTaken) continue;
    if (table.Item(i).columnAbove != kNoIndex) continue;
    const int copy = table.NewItem();
    table.Item(copy) = table.Item(i);
    NGITEM* merged = &table.Item(copy);
    // The copied struct still refers to the head's word list; clearing it first gives the merged
    // block a list of its own, and the head's stays unchanged.
    merged->words = kNoIndex;
    for (const int w : table.WordsOf(i)) table.AppendB(table.Item(copy).words, w);
    merged = &table.Item(copy);
    table.Item(i).mergeMark = copy;
    merged->mergeMark = i;
    const NGITEM& head = table.Item(i);
    // The averages are weighted by lines: a head at 100 with 3 lines and a member at 108 with 1
    // line give 408 / 4 = 102.
    int64_t left_sum = static_cast<int64_t>(head.avgLeft) * head.lineCount;
    int64_t right_sum = static_cast<int64_t>(head.avgRight) * head.lineCount;
    int64_t point_sum = static_cast<int64_t>(head.avgPointX) * head.pointLines;
    CMean lefts, rights;
    for (int l = 0; l < head.lineCount; ++l) lefts.Add(head.avgLeft), rights.Add(head.avgRight);
    IndentUnit unit(head.indent);
    for (int m = head.firstBelow; m != kNoIndex; m = table.Item(m).firstBelow) {
      if (table.Item(m).mergeMark == kTaken) continue;
      NGITEM& member = table.Item(m);
      merged = &table.Item(copy);
      // The member's own indent, or else how far it stands off the column's left edge as merged so far.
      const int offset = member.indent > 0 ? member.indent : std::abs(member.rect.left - merged->rect.left);
      unit.Add(offset, member.indent > 0 || offset > merged->charSize);
      member.mergeMark = kTaken;
      member.columnAbove = kNoIndex;
      // The box may widen only after the indent offset was taken, or a member standing further
      // left would measure 0 against itself. The top stays the head's, so the merged block can
      // take the head's place in the y list.
      merged->rect.left = std::min(merged->rect.left, member.rect.left);
      merged->rect.right = std::max(merged->rect.right, member.rect.right);
      merged->rect.bottom = std::max(merged->rect.bottom, member.rect.bottom);
      merged->capLines += member.capLines;
      merged->alphaCount += member.alphaCount;
      merged->letterCount += member.letterCount;
      merged->pointCount += member.pointCount;
      merged->digitCount += member.digitCount;
      merged->wideGapSum += member.wideGapSum;
      merged->wideGapCount += member.wideGapCount;
      merged->lineCount += member.lineCount;
      merged->wordCount += member.wordCount;
      point_sum += static_cast<int64_t>(member.avgPointX) * member.pointLines;
      merged->pointLines += member.pointLines;
      // Judged again on the totals: with 36 letters, 10 alphabetic ones make the block textual and
      // 9 do not.
      merged->textual = merged->alphaCount > merged->letterCount / 4 ? 1 : 0;
      merged->resort = merged->resort || member.resort;
      left_sum += static_cast<int64_t>(member.avgLeft) * member.lineCount;
      right_sum += static_cast<int64_t>(member.avgRight) * member.lineCount;
      for (int l = 0; l < member.lineCount; ++l) lefts.Add(member.avgLeft), rights.Add(member.avgRight);
      for (const int w : table.WordsOf(m)) table.AppendB(table.Item(copy).words, w);
    }
    merged = &table.Item(copy);
    // The words must point to the merged block, since the members drop out of the block list.
    for (const int w : table.WordsOf(copy)) table.Word(w).block = copy;
    const int lines = std::max(1, merged->lineCount);
    merged->indent = unit.Mean();
    if (merged->pointLines > 0) merged->avgPointX = static_cast<int>(point_sum / merged->pointLines);
    if (reset_align) {
      merged->avgLeft = static_cast<int>(left_sum / lines);
      merged->avgRight = static_cast<int>(right_sum / lines);
      merged->align = kAlignUnknown;
    } else {
      // A plain mean suits an edge on which the lines agree; a ragged edge takes its value from
      // CMean, which was given one entry for each line.
      merged->avgLeft = (merged->align & kAlignLeft) ? static_cast<int>(left_sum / lines) : lefts.Get(25, 1, 25, 1);
      merged->avgRight = (merged->align & kAlignRight) ? static_cast<int>(right_sum / lines) : rights.Get(25, 1, 25, 1);
    }
    // The copy inherited the head's link to a member that is now absorbed.
    merged->firstBelow = merged->columnAbove = kNoIndex;
  }
  std::vector<int> rebuilt;
  for (const int item : order) {
    const int mark = table.Item(item).mergeMark;
    if (mark == kTaken) continue;
    // Head and merged block point at each other, which tells a replaced head from an untouched
    // block. The merged block enters at the head's position and taken members are left out.
    rebuilt.push_back(mark >= 0 && table.Item(mark).mergeMark == item ? mark : item);
  }
  table.SetYList(rebuilt);
  for (const int item : rebuilt) table.Item(item).mergeMark = kNoIndex;
  return true;
}

}  // namespace velmora
