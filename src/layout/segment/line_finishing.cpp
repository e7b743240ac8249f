/*
 * Merges stray pieces into the text lines they belong to, in passes that all work on one shared
 * LineTable. A join changes the boxes and counts that later passes compare, so the order of the
 * passes matters. The backward walks stop at the first line that ends above the area searched,
 * which relies on lines being ordered by their bottom edges.
 */
#include "layout/segment/line_finishing.h"

#include "imaging/text_lines/line_table.h"

namespace velmora {
namespace {

constexpr size_t kMaxNestedLines = 7;
constexpr int kMaxNestedChars = 8;
constexpr int kMaxAccentChars = 3;  // a line with more is text in its own right

void AbsorbNestedLines(LineTable& table) {
  std::vector<int> nested;
  for (int line = 1; line < table.LineCount(); ++line) {
    if (!table[line].valid) continue;
    const RECT box = table[line].box;
    nested.clear();
    int chars = 0;
    // An eighth nested line ends the walk, as it is enough to reject the whole set. Pieces are
    // collected before any is joined, so a line takes all or none: two of 5 and 4 characters make
    // 9, over the limit of 8, and both stay.
    for (int i = line - 1; i >= 0 && table[i].box.bottom > box.top && nested.size() <= kMaxNestedLines; --i) {
      if (!table[i].valid || !Contains(box, table[i].box)) continue;
      nested.push_back(i);
      chars += table[i].Count();
    }
    if (nested.size() > kMaxNestedLines || chars > kMaxNestedChars) continue;
    for (const int i : nested) table.JoinSegLines(line, i);
  }
}

bool MayJoin(const LineTable& table, int a, int b) {
  // The box around the two lines already meets both of them, so a limit of 2 leaves no room for a
  // third.
  return !table.OverlapsMoreThan(BoundingBox(table[a].box, table[b].box), 2);
}

// A closing quote or a full stop just after a line.
void JoinRightNeighbours(LineTable& table) {
  for (int line = 1; line < table.LineCount(); ++line) {
    if (!table[line].valid) continue;
    const RECT box = table[line].box;
    const int height = Height(box);
    const RECT after = {box.right, box.top - height / 4, box.right + height, box.bottom + height / 4};
    // Later joins must go to the line that remains after a join. The search area stays that of the
    // line as it was, so it does not creep right with each piece.
    int survivor = line;
    for (int i = line - 1; i >= 0 && table[i].box.bottom > box.top; --i) {
      if (table[i].valid && Contains(after, table[i].box) && MayJoin(table, survivor, i)) {
        survivor = table.JoinSegLines(survivor, i);
      }
    }
  }
}

// How far above a line its accents may start: relatively less for large print.
int AccentReach(int height, int dpi) {
  // At 300 dpi a height of 40 gives 20, 120 gives 40, and 210 and 360 both give 60.
  if (height < dpi / 6) return height / 2;
  if (height < dpi / 2) return height / 3;
  return height < dpi ? height * 2 / 7 : height / 6;
}

// A fragment is no accent when the strip in which it lies holds other text.
bool IsAccentOf(const LineTable& table, int line, int fragment) {
  const int allowed = 2 * table[line].Count();
  int chars = table[fragment].Count();
  // A larger fragment is judged by its count alone; a smaller one shares the allowance with the
  // other pieces in the strip. A line of 4 characters allows 8.
  if (chars > kMaxAccentChars) return chars <= allowed;
  const RECT& box = table[line].box;
  const RECT strip = {box.left, table[fragment].box.top, box.right, box.top};
  for (int i = line - 1; i >= 0 && table[i].box.bottom > strip.top; --i) {
    if (i == fragment || !table[i].valid || !IsOverlapRects(table[i].box, strip)) continue;
    if (table[i].Count() > kMaxAccentChars) return false;
    chars += table[i].Count();
  }
  return chars <= allowed;
}

void JoinTopFragments(LineTable& table) {
  for (int line = 1; line < table.LineCount(); ++line) {
    const RECT box = table[line].box;
    const int reach = AccentReach(Height(box), table.Dpi().cy);
    for (int i = line - 1; table[line].valid && i >= 0 && table[i].box.bottom >= box.top - reach; --i) {
      const RECT& fragment = table[i].box;
      const bool sits_on_top = fragment.top >= box.top - reach && fragment.top <= box.top &&
                               fragment.left >= box.left && fragment.right <= box.right;
      const bool small = Width(fragment) <= Height(box) && Height(fragment) <= reach;
      if (table[i].valid && sits_on_top && small && IsAccentOf(table, line, i)) table.JoinSegLines(line, i);
    }
  }
}

void JoinSingleCharLines(LineTable& table) {
  for (int line = 0; line < table.LineCount(); ++line) {
    if (!table[line].valid || table[line].Count() != 1) continue;
    const int other = table.SoleOverlapping(table[line].box, line);
    if (other >= 0 && MayJoin(table, line, other)) table.JoinSegLines(line, other);
  }
}

}  // namespace

void FinishTextLines(LineTable& table) {
  AbsorbNestedLines(table);
  JoinRightNeighbours(table);
  table.AttachLooseChars();
  JoinTopFragments(table);
  JoinSingleCharLines(table);
  // The joins have enlarged boxes, which may now enclose lines that the first pass left outside.
  AbsorbNestedLines(table);
}

}  // namespace velmora
