// Neighbours of the blocks, rows of blocks that make one cell, and blocks of running text.
#include <velmora/characters.h>

#include <algorithm>
#include <cmath>

#include "layout/tables/ng_words.h"

namespace velmora {
namespace {

// Characters this large are no table's: the size of headings, in pixels of a page scanned at 300 dpi. A page enlarged
// for reading, as a 200 dpi scan read at twice its size, counts the pixels it was scanned in, so that its ordinary
// entries stay in their table; a page drawn finer than that, as a document's page drawn at 600 dpi from its text
// layer, counts the size at its own resolution, or its ordinary type would be taken for headings. A page reduced for
// reading is measured in the pixels it is read at.
constexpr int kRunningTextSize = 49;
constexpr float kRunningTextDpi = 300.0F;
constexpr int kFewLines = 3;

// Looks at the first word of the list only, so a sign further along the item does not count; an
// item without words gives false.
bool StartsWithCurrency(NGTABLE& table, const NGITEM& item) {
  if (item.words == kNoIndex) return false;
  NGWORD& first = table.Word(table.linksB[item.words].value);
  return IsCurrencyStart(table, first);
}

// Puts the merged copies in the place of their originals and drops the absorbed items.
void RebuildYList(NGTABLE& table, int absorbed_mark) {
  std::vector<int> order;
  for (const int item : table.YList()) {
    const int mark = table.Item(item).mergeMark;
    if (mark == absorbed_mark) continue;
    // A head and its copy point at each other through mergeMark, and that mutual link is what
    // identifies a head. With head 4, copy 12, absorbed 7 and untouched 9, the list 4, 7, 9
    // becomes 12, 9.
    order.push_back(mark >= 0 && table.Item(mark).mergeMark == item ? mark : item);
  }
  table.SetYList(order);
}

}  // namespace

// Builds belowList first, ordered from left to right, then derives aboveList by walking those
// lists backwards. Items must come in list order from the top down, as only later ones are tried
// as lying below.
bool NgLinkVerticalNeighbours(NGTABLE& table) {
  const std::vector<int> order = table.YList();
  for (const int i : order) table.Item(i).aboveList = table.Item(i).belowList = kNoIndex;
  for (size_t a = 0; a < order.size(); ++a) {
    NGITEM& upper = table.Item(order[a]);
    const int middle = (upper.rect.top + upper.rect.bottom) / 2;
    std::vector<int> below;
    for (size_t b = a + 1; b < order.size(); ++b) {
      const RECT& r = table.Item(order[b]).rect;
      // Measuring from the middle lets blocks overlap a little: for one from 100 to 120 the limit
      // is 110, so a block starting at 112 still lies below it. Blocks sharing no horizontal
      // extent are passed over.
      if (r.top < middle || r.right < upper.rect.left || r.left > upper.rect.right) continue;
      bool ends = false;
      for (const int k : below) {
        const RECT& kr = table.Item(k).rect;
        if (kr.bottom < r.top || (kr.left < r.right && r.left < kr.right)) ends = true;
      }
      // The search ends at the first candidate that starts under a block already found or shares
      // columns with one. That candidate belongs to a further row, so belowList holds just the
      // nearest row.
      if (ends) break;
      auto place = below.begin();
      while (place != below.end() && table.Item(*place).rect.left <= r.left) ++place;
      below.insert(place, order[b]);
    }
    for (const int k : below) table.AppendB(table.Item(order[a]).belowList, k);
  }
  for (const int i : order) {
    for (const int j : table.ListB(table.Item(i).belowList)) {
      NGITEM& lower = table.Item(j);
      const std::vector<int> above = table.ListB(lower.aboveList);
      // If all the blocks recorded so far end before this one begins, this one is nearer and takes
      // their place; otherwise it joins them, as the entries of one row do.
      const bool all_above = !above.empty() && std::ranges::all_of(above, [&](int k) {
        return table.Item(k).rect.bottom < table.Item(i).rect.top;
      });
      if (all_above) {
        for (int link = lower.aboveList; link != kNoIndex;) {
          // The next link has to be read before this one is given back.
          const int next = table.linksB[link].next;
          table.FreeLinkB(link);
          link = next;
        }
        lower.aboveList = kNoIndex;
      }
      table.AppendB(table.Item(j).aboveList, i);
    }
  }
  return true;
}

// Finds the closest item on either side among those sharing some height with the block. The result
// need not be mutual: a tall block may be the left neighbour of several entries but keeps only one
// as its right neighbour.
void NgFindSideNeighbours(NGTABLE& table, bool use_lines) {
  const std::vector<int> order = table.YList();
  for (const int i : order) table.Item(i).sideLeft = table.Item(i).sideRight = kNoIndex;
  for (const int i : order) {
    NGITEM& item = table.Item(i);
    if (!item.IsText()) continue;
    int left_gap = INT32_MAX, right_gap = INT32_MAX;
    for (const int j : order) {
      const RECT& r = table.Item(j).rect;
      // Relies on the list being ordered by top: once an item starts below this one, so do the
      // rest.
      if (r.top > item.rect.bottom) break;
      if (j == i || r.bottom < item.rect.top) continue;
      if (use_lines && NgVerticalLineBetween(table, item.rect, r)) continue;
      if (r.left < item.rect.left) {
        // An item that overlaps this one horizontally is a neighbour on neither side. At equal
        // distance the later item in the list wins.
        if (r.right <= item.rect.left && item.rect.left - r.right <= left_gap) {
          left_gap = item.rect.left - r.right;
          item.sideLeft = j;
        }
      } else if (r.left >= item.rect.right && r.left - item.rect.right <= right_gap) {
        right_gap = r.left - item.rect.right;
        item.sideRight = j;
      }
    }
    // Items that are not text take part in the search and are dropped only here, so that one
    // standing between two blocks hides the farther block instead of being skipped.
    if (item.sideLeft != kNoIndex && !table.Item(item.sideLeft).IsText()) item.sideLeft = kNoIndex;
    if (item.sideRight != kNoIndex && !table.Item(item.sideRight).IsText()) item.sideRight = kNoIndex;
  }
}

// Chains entries that lie side by side under a common block, using the lists of
// NgLinkVerticalNeighbours, which has to run before. Like the other two linking functions it
// clears rowLeft and firstRight first, so NgMergeRows sees only the links of the last one run.
void NgLinkRowNeighbours(NGTABLE& table) {
  const std::vector<int> order = table.YList();
  for (const int i : order) table.Item(i).rowLeft = table.Item(i).firstRight = kNoIndex;
  if (table.zoneFlagged) return;
  for (const int i : order) {
    if (!table.Item(i).IsText()) continue;
    const std::vector<int> below = table.ListB(table.Item(i).belowList);
    for (size_t n = 1; n < below.size(); ++n) {
      NGITEM& k = table.Item(below[n - 1]);
      NGITEM& l = table.Item(below[n]);
      if (!k.IsText() || !l.IsText() || k.lineCount != 1 || l.lineCount != 1) continue;
      if (k.rect.top > l.rect.bottom || l.rect.top > k.rect.bottom) continue;
      const std::vector<int> kb = table.ListB(k.belowList), lb = table.ListB(l.belowList);
      // Two single-line entries belong together if neither has anything below, or if the last
      // block under the left one is also the first under the right one, so that it spans the seam
      // between them.
      if ((kb.empty() && lb.empty()) || (!kb.empty() && !lb.empty() && kb.back() == lb.front())) {
        k.firstRight = below[n];
        l.rowLeft = below[n - 1];
      }
    }
  }
}

// Links blocks whose gap is small for their type size. It needs the side neighbours from
// NgFindSideNeighbours and alters them in its first pass.
void NgLinkCloseSideNeighbours(NGTABLE& table) {
  const std::vector<int> order = table.YList();
  for (const int i : order) table.Item(i).rowLeft = table.Item(i).firstRight = kNoIndex;
  if (table.zoneFlagged) return;
  for (const int i : order) {
    NGITEM& item = table.Item(i);
    if (!item.IsText() || item.sideRight == kNoIndex) continue;
    NGITEM& right = table.Item(item.sideRight);
    if (right.sideLeft == i) continue;
    // The right block accepts this item if it has no left neighbour, or one that does not point
    // back at it. If it already has a mutual partner, this item gives up its claim instead.
    if (right.sideLeft == kNoIndex || table.Item(right.sideLeft).sideRight != item.sideRight) {
      right.sideLeft = i;
    } else {
      item.sideRight = kNoIndex;
    }
  }
  for (const int i : order) {
    NGITEM& item = table.Item(i);
    if (item.sideLeft == kNoIndex) continue;
    NGITEM& left = table.Item(item.sideLeft);
    if (item.lineCount >= kFewLines || left.lineCount >= kFewLines) continue;
    const int cs_i = item.charSize, cs_l = left.charSize;
    int limit_i;
    // With more than one wide gap per line on average, and these under two characters wide, the
    // item's own mean gap is its share of the limit. Otherwise the share is a fraction of the
    // character size.
    if (item.wideGapCount > item.lineCount && item.wideGapSum / item.wideGapCount < 2 * cs_i) {
      limit_i = item.wideGapSum / item.wideGapCount;
    } else {
      limit_i = item.textual ? 5 * cs_i / 8 : cs_i / 2;
    }
    int limit;
    // The left block adds its share to the limit. Two ordinary text blocks of size 32 get 20 + 20
    // = 40, so a gap of 39 joins them and one of 40 does not.
    if (left.wideGapCount > left.lineCount && left.wideGapSum / left.wideGapCount < 2 * cs_l) {
      limit = left.wideGapSum / left.wideGapCount + limit_i;
      if (left.IsNumeric() && item.IsNumeric()) limit /= 4;
    } else if (left.IsNumeric()) {
      // Numbers get a tighter limit, as adjoining ones are often separate columns. Two single-line
      // numbers of size 32 that are not textual and have no wide gaps get (8 + 16) / 4 = 6 pixels.
      limit = (left.lineCount == 1 && left.wideGapCount == 0 ? cs_l / 4 : cs_l / 2) + limit_i;
      if (item.IsNumeric()) limit /= 4;
    } else {
      limit = limit_i + 5 * cs_l / 8;
    }
    if (item.rect.left - left.rect.right >= limit) continue;
    // An amount with its own currency sign starts a new entry, however close it stands to the left
    // block. An item of a single character is exempt.
    if (item.IsNumeric() && item.letterCount > 1 && StartsWithCurrency(table, item)) continue;
    item.rowLeft = item.sideLeft;
    left.firstRight = i;
  }
}

// Links entries that stand under or over one narrow block covering their width. It needs both the
// vertical lists and the side neighbours.
void NgLinkSpannedNeighbours(NGTABLE& table) {
  const std::vector<int> order = table.YList();
  for (const int i : order) table.Item(i).rowLeft = table.Item(i).firstRight = kNoIndex;
  auto spanned = [&](const NGITEM& over, const std::vector<int>& list) {
    const int cs = over.charSize;
    int a = INT32_MAX, b = INT32_MIN, right_limit = INT32_MAX, left_limit = INT32_MIN;
    for (const int k : list) {
      const NGITEM& entry = table.Item(k);
      a = std::min(a, static_cast<int>(entry.rect.left));
      b = std::max(b, static_cast<int>(entry.rect.right));
      if (entry.sideRight != kNoIndex)
        right_limit = std::min(right_limit, static_cast<int>(table.Item(entry.sideRight).rect.left));
      if (entry.sideLeft != kNoIndex)
        left_limit = std::max(left_limit, static_cast<int>(table.Item(entry.sideLeft).rect.right));
    }
    // The entries may stick out by one character size at either end, and no side neighbour may
    // reach into the joint extent. Where there is no side neighbour the limit keeps its extreme
    // value and the test passes.
    return a >= over.rect.left - cs && b <= over.rect.right + cs &&
           left_limit <= std::min(static_cast<int>(over.rect.left), a) &&
           std::max(static_cast<int>(over.rect.right), b) <= right_limit;
  };
  for (const int i : order) {
    const NGITEM& item = table.Item(i);
    if (!item.IsText() || 2 * item.alphaCount > item.letterCount || item.Width() > 16 * item.charSize) continue;
    const std::vector<int> below = table.ListB(item.belowList);
    if (below.size() >= 2 && std::ranges::all_of(below, [&](int k) { return table.Item(k).IsText(); }) &&
        table.Item(below.front()).IsNumeric() && spanned(item, below)) {
      for (size_t n = 1; n < below.size(); ++n) {
        table.Item(below[n - 1]).firstRight = below[n];
        table.Item(below[n]).rowLeft = below[n - 1];
      }
    }
    const std::vector<int> above = table.ListB(item.aboveList);
    if (above.size() == 2 &&
        std::ranges::all_of(above, [&](int k) { return table.Item(k).IsText() && table.Item(k).IsNumeric(); }) &&
        spanned(item, above)) {
      // Unlike belowList, aboveList follows the order in which the blocks were met, not left to
      // right, so the two have to be sorted here.
      const int l = table.Item(above[0]).rect.left <= table.Item(above[1]).rect.left ? above[0] : above[1];
      const int r = l == above[0] ? above[1] : above[0];
      // Links already set are kept, so a pair found from above never breaks a chain made earlier.
      if (table.Item(l).firstRight == kNoIndex && table.Item(r).rowLeft == kNoIndex) {
        table.Item(l).firstRight = r;
        table.Item(r).rowLeft = l;
      }
    }
  }
}

// Turns each chain of rowLeft and firstRight links into one new item. The chain is followed left
// to its head, which is copied, and then right to absorb the rest; the links must not form a loop,
// or the walk to the head would not end.
bool NgMergeRows(NGTABLE& table) {
  const std::vector<int> order = table.YList();
  for (const int i : order) table.Item(i).mergeMark = kNoIndex;
  constexpr int kAbsorbed = -2;
  for (const int i : order) {
    if (table.Item(i).mergeMark != kNoIndex) continue;
    if (table.Item(i).rowLeft == kNoIndex && table.Item(i).firstRight == kNoIndex) continue;
    int head = i;
    while (table.Item(head).rowLeft != kNoIndex) head = table.Item(head).rowLeft;
    // An item may lead left to a head whose firstRight chain does not come back to it. That head
    // is merged already, and the item stays as it is.
    if (table.Item(head).mergeMark != kNoIndex) continue;
    const int copy = table.NewItem();
    table.Item(copy) = table.Item(head);
    // The struct copy also took over the head's word list. Without this reset, appending would
    // extend the chain of links that the head still owns.
    table.Item(copy).words = kNoIndex;
    for (const int w : table.WordsOf(head)) table.AppendB(table.Item(copy).words, w);
    table.Item(head).mergeMark = copy;
    table.Item(copy).mergeMark = head;
    int previous = head;
    for (int r = table.Item(head).firstRight; r != kNoIndex; r = table.Item(r).firstRight) {
      if (table.Item(r).mergeMark != kNoIndex) break;
      NGITEM& merged = table.Item(copy);
      NGITEM& right = table.Item(r);
      right.mergeMark = kAbsorbed;
      merged.rect.right = std::max(merged.rect.right, right.rect.right);
      merged.rect.top = std::min(merged.rect.top, right.rect.top);
      merged.rect.bottom = std::max(merged.rect.bottom, right.rect.bottom);
      // The gap is measured from the preceding part, so the space between parts counts as a wide
      // gap of the merged row: parts at 10 to 50 and 58 to 90 add 8. Overlapping parts add none.
      const int gap = right.rect.left - table.Item(previous).rect.right;
      if (gap > 0) merged.wideGapSum += gap, ++merged.wideGapCount;
      merged.wideGapSum += right.wideGapSum;
      merged.wideGapCount += right.wideGapCount;
      merged.digitCount += right.digitCount;
      merged.wordCount += right.wordCount;
      merged.alphaCount += right.alphaCount;
      merged.letterCount += right.letterCount;
      merged.pointCount += right.pointCount;
      // Recomputed from the sums, with integer division: of 10 letters, 3 alphabetic ones make the
      // row textual, 2 do not.
      merged.textual = merged.alphaCount > merged.letterCount / 4 ? 1 : 0;
      merged.avgRight = right.avgRight;
      // The right edge comes from the last part and the position of the point from the last part
      // that has one, while the counts above are summed.
      if (right.pointLines > 0) merged.avgPointX = right.avgPointX, merged.pointLines = right.pointLines;
      // The parts stand side by side, so their lines coincide and the larger count holds rather
      // than the sum.
      merged.lineCount = std::max(merged.lineCount, right.lineCount);
      for (const int w : table.WordsOf(r)) {
        table.AppendB(table.Item(copy).words, w);
        table.Word(w).block = copy;
      }
      previous = r;
    }
    for (const int w : table.WordsOf(copy)) table.Word(w).block = copy;
    // Words were appended part by part, so in rows of several lines they no longer follow the
    // lines, and the head's alignment does not describe the wider item.
    table.Item(copy).resort = 1;
    table.Item(copy).align = kAlignUnknown;
  }
  RebuildYList(table, kAbsorbed);
  return true;
}

// Moves the words of a block that lies inside another into the outer one. Absorbed blocks are only
// flagged during the loops and leave the list at the end, so the positions in the order stay
// valid.
void NgMergeNestedBlocks(NGTABLE& table) {
  if (table.zoneFlagged) return;
  std::vector<int> order = table.YList();
  std::vector<bool> gone(table.items.size(), false);
  auto move_words = [&](int from, int to) {
    for (const int w : table.WordsOf(from)) {
      table.AppendB(table.Item(to).words, w);
      table.Word(w).block = to;
    }
    table.Item(to).align = kAlignUnknown;
    table.Item(to).resort = 1;
    gone[from] = true;
  };
  for (size_t a = 0; a < order.size(); ++a) {
    const int i = order[a];
    if (gone[i] || !table.Item(i).IsText()) continue;
    for (size_t b = a + 1; b < order.size(); ++b) {
      const int j = order[b];
      const RECT& ri = table.Item(i).rect;
      const RECT& rj = table.Item(j).rect;
      if (rj.top > ri.bottom) break;
      if (gone[j] || !table.Item(j).IsText()) continue;
      // With equal tops the outer block may come later in the list, so this direction is tested
      // too. Two identical rectangles also end here, the earlier going into the later.
      if (rj.top == ri.top && ri.bottom <= rj.bottom && rj.left <= ri.left && ri.right <= rj.right) {
        move_words(i, j);
        break;
      }
      if (Within(rj, ri)) move_words(j, i);
    }
  }
  std::erase_if(order, [&](int item) { return gone[item]; });
  table.SetYList(order);
}

namespace {

// The fewer words per line, the more else must speak for prose. For 10 lines, over 100 words
// suffice; 51 to 100 need fewer than 6 capLines; 19 to 50 need at most 5 and neither right nor
// centred alignment. Loosely spaced lines, three character sizes or more apart, fail at once.
bool PassesProseTest(const NGITEM& block) {
  const int lines = block.lineCount;
  if (!block.textual || lines <= 3 || block.Height() / std::max(1, lines) >= 3 * block.charSize) return false;
  const int words = block.wordCount;
  return words > 10 * lines || (words > 5 * lines && block.capLines < static_cast<int>(0.6 * lines)) ||
         (words > 1.8 * lines && !(block.align & (kAlignRight | kAlignCentre)) && block.capLines <= 0.52 * lines);
}

}  // namespace

bool NgLooksLikeIndentedProse(const NGTABLE& table, int index) {
  const NGITEM& block = table.Item(index);
  const int lines = block.lineCount;
  if (!block.textual || lines < 3) return false;
  int indented = 0, upper = 0, steps = 0;
  const std::vector<int> words = table.WordsOf(index);
  bool line_start = true;
  for (const int w : words) {
    const NGWORD& word = table.Word(w);
    // Only the first word of each line is examined, so the words must be in reading order. An
    // offset of up to one character size does not count as an indent.
    if (line_start && word.rect.left > block.rect.left + block.charSize) {
      ++indented;
      if (ChrUIsUpper(FirstCode(table, word))) ++upper;
      if (block.indent > 0) {
        // Rounds the offset to whole indent steps: with an indent of 40, a line set in by 85
        // counts as 2 steps.
        steps += static_cast<int>((word.rect.left - block.rect.left) / static_cast<double>(block.indent) + 0.5);
      }
    }
    line_start = (word.flags & NGWORD::kLineEnd) != 0;
  }
  // Too many or too deep indents suggest a hierarchy of entries instead of paragraphs. With 9
  // lines, at most 3 may be indented, by 5 steps in all.
  if (indented > (lines + 1) / 3 || steps > (lines + 1) / 2) return false;
  // d counts the lines that are not indented, e the capLines left after the indented capitals.
  // With 9 lines, 2 indented and both upper case, and 4 capLines, d is 7 and e is 2; 2 < 3.5, so
  // it is prose.
  const int d = lines - indented, e = block.capLines - upper;
  if (0.8 * e > d) return false;
  return e < 0.5 * d || (upper == indented && steps <= indented && e < 0.3 * d) ||
         (block.capLines == upper && steps < 2 && indented == 1 && lines == 3);
}

// Marks blocks as running text by type size, width or wording, depending on their alignment. The
// alignment and line counts must be up to date, which they are not right after a merge has reset
// align.
void NgMarkParagraphs(NGTABLE& table) {
  if (table.zoneGiven) return;
  // The larger factor wins: a page at 600 dpi without enlargement gets 2, which puts the size
  // limit at 98 pixels.
  const float scale = std::max(table.enlargement, static_cast<float>(table.resolutionY) / kRunningTextDpi);
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    NGITEM& block = table.Item(i);
    if (!block.IsText()) continue;
    // Wider than four fifths of the page, with three lines or more: on a page 2000 pixels wide,
    // over 1600.
    const bool wide = 5 * block.Width() > 4 * table.imageWidth && block.lineCount > 2;
    bool running;
    if (static_cast<float>(block.charSize) >= static_cast<float>(kRunningTextSize) * scale) {
      running = true;
    } else if (!(block.align & (kAlignLeft | kAlignRight))) {
      if (!(block.align & kAlignIndent)) {
        running =
            block.avgLeft - block.rect.left < block.charSize && block.lineCount > 7 ? PassesProseTest(block) : wide;
      } else {
        running = wide || NgLooksLikeIndentedProse(table, i);
      }
    } else {
      // For a block aligned left or right, width alone proves nothing, so its words have to
      // decide.
      running = PassesProseTest(block);
    }
    if (running) block.kind = kRunningText;
  }
}

}  // namespace velmora
