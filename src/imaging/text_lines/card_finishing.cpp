/*
 * Refines the raw lines of a LineTable in place through a fixed series of passes, which pull stray
 * characters into lines, join pieces of one line and split lines that run across columns. The
 * passes share no state but the table. A join only marks the absorbed line invalid, so line
 * indexes hold until a pass compacts the table. Print gets two rounds of overlap joining and a
 * final shape filter, handwriting a looser sideways join instead.
 */
#include "imaging/text_lines/card_finishing.h"

#include <cstdlib>

#include "imaging/text_lines/overlap_groups.h"

namespace velmora {
namespace {

// Contained characters cannot grow the line, so the copied box stays right while Insert runs.
// Characters come by bottom edge, so the loop stops at the first that ends level with the line or
// lower.
void CardAbsorbContained(LineTable& table) {
  for (int line = 0; line < table.LineCount(); ++line) {
    const RECT box = table[line].box;
    for (int c = table.FirstCharEndingBelow(box.top); c < table.CharCount(); ++c) {
      if (table.CharBox(c).bottom >= box.bottom) break;
      if (table.IsFree(c) && Contains(box, table.CharBox(c))) table.Insert(line, c);
    }
  }
}

void CardAbsorbNested(LineTable& table) {
  for (int line = 1; line < table.LineCount(); ++line) {
    if (!table[line].valid) continue;
    const int top = table[line].box.top;
    int survivor = line;
    for (int i = line - 1; i >= 0 && table[i].box.bottom > top; --i) {
      if (table[i].valid && Contains(table[survivor].box, table[i].box)) survivor = table.JoinSegLines(survivor, i);
    }
  }
}

// An accent above the line, or a sign just before or after it.
bool IsNear(const RECT& line, const RECT& object, int gap) {
  if (line.top < object.bottom) {
    return (line.right < object.right && line.right > object.left - gap) ||
           (line.left > object.left && line.left < object.right + gap);
  }
  // The object lies wholly above the line: one 8 rows high that ends at row 92 can be near a line
  // that starts at row 97, since 97 < 92 + 8, but not one that starts at row 100.
  return line.top > object.bottom && line.top < object.bottom + Height(object) && Height(line) > Height(object) / 4 &&
         line.left < object.left && line.right > object.right;
}

bool CardAttachNearLines(LineTable& table) {
  bool attached = false;
  for (int c = 0; c < table.CharCount(); ++c) {
    if (!table.IsLoose(c)) continue;
    const RECT& box = table.CharBox(c);
    int count = 0, near = -1;
    for (int i = table.LineCount() - 1; i >= 0 && table[i].box.bottom > box.top; --i) {
      if (!table[i].valid || !IsNear(table[i].box, box, table.Dpi().cx / 20)) continue;
      ++count;
      near = i;
    }
    if (count == 1 && table.AttachCharToLine(near, c)) attached = true;
  }
  if (attached) table.Compact();
  return attached;
}

bool ContinuesOnRow(const RECT& line, const RECT& next, SIZE dpi) {
  const int slack = std::min(Height(line) / 3, dpi.cy / 10);
  return next.left > line.left && next.left <= line.right + std::min(Height(line) / 2, dpi.cx / 10) &&
         std::abs(line.top - next.top) <= slack && std::abs(line.bottom - next.bottom) <= slack;
}

bool CardJoinAdjacent(LineTable& table) {
  bool joined = false;
  for (int i = 0; i < table.LineCount(); ++i) {
    for (int j = 0; j < table.LineCount() && table[i].valid; ++j) {
      if (!table[j].valid || !ContinuesOnRow(table[i].box, table[j].box, table.Dpi())) continue;
      const RECT both = BoundingBox(table[i].box, table[j].box);
      // A third line within the joint box, less a tenth of its height at top and bottom, blocks
      // the join. If j ends lower, it survives and i turns invalid, which ends the inner loop.
      if (!OverlapsAtMostTwo(table, Inflate(both, 0, -Height(both) / 10))) continue;
      table.JoinSegLines(i, j);
      joined = true;
    }
  }
  return joined;
}

void CardJoinTopFragments(LineTable& table) {
  for (int line = 1; line < table.LineCount(); ++line) {
    const RECT box = table[line].box;
    const int reach = Height(box) / 3;
    const RECT accents = {box.left, box.top - reach, box.right, box.top + reach};
    for (int i = line - 1; i >= 0 && table[line].valid && table[i].box.bottom >= accents.top; --i) {
      const RECT& fragment = table[i].box;
      const bool small = Height(fragment) <= reach && Width(fragment) <= 2 * Height(box);
      if (table[i].valid && small && fragment.top <= box.top && Contains(accents, fragment))
        table.JoinSegLines(line, i);
    }
  }
}

// Splits the line at a wide gap that ends in column x.
void CardSplitAt(LineTable& table, int line, int x) {
  if (table.LineCount() >= kMaxCardLines) return;
  const SIZE dpi = table.Dpi();
  for (int i = 1; i < table[line].Count(); ++i) {
    const RECT& before = table.CharBox(table[line].chars[i - 1]);
    const RECT& after = table.CharBox(table[line].chars[i]);
    if (before.right > x) return;
    if (std::abs(after.left - x) >= dpi.cx / 20) continue;
    // Three quarters of the line's height, converted to columns: 40 rows make 30 columns at 300 by
    // 300 dpi, but 60 at 200 by 100.
    const int64_t widest_space = int64_t{Height(table[line].box)} * dpi.cx * 3 / (int64_t{dpi.cy} * 4);
    if (after.left - before.right > widest_space) table.Split(line, i);
    return;
  }
}

// Where a line starts a column, the lines above and below it should not run across from the left.
void CardSplitColumns(LineTable& table) {
  // LineCount is read anew on each turn, so lines that Split appends are visited too, and
  // kMaxCardLines bounds their growth. For a line in rows 200 to 240, the rows tried are 160 and
  // 280.
  for (int line = 0; line < table.LineCount(); ++line) {
    if (!table[line].valid) continue;
    const RECT box = table[line].box;
    for (const int row : {box.top - Height(box), box.bottom + Height(box)}) {
      const auto neighbour = std::ranges::find_if(table.Lines(), [&](const SEGLINE& other) {
        return other.valid && other.box.left <= box.left - table.Dpi().cx / 2 && other.box.top < row &&
               row < other.box.bottom;
      });
      if (neighbour == table.Lines().end()) continue;
      CardSplitAt(table, static_cast<int>(neighbour - table.Lines().begin()), box.left);
    }
  }
}

// Of the first two lines that overlap `box`, the one that starts lower; -1 for none.
int LowerOverlapping(const LineTable& table, const RECT& box) {
  int first = -1;
  for (int i = 0; i < table.LineCount(); ++i) {
    if (!table[i].valid || !IsOverlapRects(table[i].box, box)) continue;
    if (first >= 0) return table[i].box.top > table[first].box.top ? i : first;
    first = i;
  }
  return first;
}

void CardAttachWithin(LineTable& table, int line, int c) {
  const RECT& box = table[line].box;
  const int slack = Height(box) / 5;
  const RECT allowed = Inflate(box, std::min(slack, table.Dpi().cx / 10) - 1, std::min(slack, table.Dpi().cy / 10) - 1);
  if (Contains(allowed, BoundingBox(box, table.CharBox(c)))) table.Insert(line, c);
}

void CardAttachTiny(LineTable& table) {
  const SIZE dpi = table.Dpi();
  for (int c = 0; c < table.CharCount(); ++c) {
    const RECT& box = table.CharBox(c);
    if (table.IsAssigned(c) || Width(box) > dpi.cx / 25 || Height(box) > dpi.cy / 25) continue;
    int line = LowerOverlapping(table, box);
    if (line < 0) {
      line = LowerOverlapping(
          table, {box.left - dpi.cx / 50, box.top - dpi.cy / 50, box.right + dpi.cx / 50, box.bottom + dpi.cy / 30});
    }
    if (line >= 0) CardAttachWithin(table, line, c);
  }
}

// A single object passes only as a word whose letters have run together.
bool HasLineShape(const SEGLINE& line, SIZE dpi) {
  const int width = Width(line.box), height = Height(line.box);
  if (width < height / 2 || height > dpi.cy) return false;
  return line.Count() > 1 || (width >= std::max(height, dpi.cx / 4) && height >= dpi.cy / 20 && height <= dpi.cy / 4);
}

void DropMisshapenLines(LineTable& table) {
  for (int line = 0; line < table.LineCount(); ++line) {
    if (!HasLineShape(table[line], table.Dpi())) table.Invalidate(line);
  }
}

bool LiesBeside(const RECT& line, const RECT& next, int dpi) {
  const auto within_rows_of = [slack = dpi / 20](const RECT& inner, const RECT& outer) {
    return inner.top > outer.top - slack && inner.bottom < outer.bottom + slack;
  };
  return next.left >= line.left && next.left <= line.right + 2 * (dpi / 10) && OverlapHeight(line, next) >= 0 &&
         (within_rows_of(line, next) || within_rows_of(next, line));
}

void CardJoinSides(LineTable& table) {
  for (int i = 0; i < table.LineCount(); ++i) {
    for (int j = 0; j < table.LineCount() && table[i].valid; ++j) {
      // LiesBeside holds for a line and itself, hence the test of j against i: joining a line with
      // itself would leave it invalid.
      if (j != i && table[j].valid && LiesBeside(table[i].box, table[j].box, table.Dpi().cx)) table.JoinSegLines(i, j);
    }
  }
}

}  // namespace

void CardFinishLines(LineTable& table, Writing writing) {
  const bool print = writing == Writing::kPrint;
  CardAbsorbContained(table);
  CardAbsorbNested(table);
  table.AttachLooseChars();
  if (print) JoinOverlappingLines(table);
  // What one pass changes can give the other new work. The loop ends because a round that changes
  // something has assigned a loose character or reduced the number of valid lines.
  for (bool changed = true; changed;) {
    changed = CardAttachNearLines(table);
    changed |= CardJoinAdjacent(table);
  }
  CardJoinTopFragments(table);
  CardSplitColumns(table);
  if (print) JoinOverlappingLines(table);
  CardAttachTiny(table);
  if (print) {
    DropMisshapenLines(table);
  } else {
    CardJoinSides(table);
  }
}

}  // namespace velmora
