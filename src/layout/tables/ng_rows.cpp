// The rows of a table's grid: cut at its horizontal rule lines, or between its text lines where a new row starts.
#include <velmora/characters.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/tools/sort.h"
#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_words.h"
#include "page/letters/letter.h"
#include "page/page.h"
#include "page/table/table.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr int kStartSlack = 3;         // pixels by which a segment may start left of the one before it on its line
constexpr double kSnapInches = 0.055;  // four times the distance at which a cut snaps to a splitter of the grid
constexpr int kTextShare = 64;         // a column's mixed-case words must be more than this share of its letters

// A run of letters of one word group on one text line.
struct Segment {
  int first = 0, count = 0;
  int left = 0, right = 0;
  int size = 0;
  int startBase = 0, endBase = 0;
  int top = 0, bottom = 0;
  int Base() const { return (startBase + endBase) / 2; }
};

int LetterBase(const LETTER& letter) {
  switch (letter.code) {
    case u'"':
    case u'\'':
    case u'`': return letter.top + letter.textSize;
    case u'-':
    case u'\u00AD':
    case u'\u2013':
    case u'\u2014': return letter.top + letter.textSize / 3;
    case u'_': return letter.top;
    default: return letter.top + letter.height - 1;
  }
}

Segment MakeSegment(const std::vector<LETTER>& letters, int first, int count) {
  Segment segment{.first = first, .count = count};
  segment.left = INT32_MAX, segment.right = INT32_MIN, segment.top = INT32_MAX, segment.bottom = INT32_MIN;
  for (int i = first; i < first + count; ++i) {
    const LETTER& letter = letters[i];
    segment.left = std::min(segment.left, static_cast<int>(letter.left));
    if (letter.code != u' ') segment.right = std::max(segment.right, Right(letter));
    segment.top = std::min(segment.top, static_cast<int>(letter.top));
    segment.bottom = std::max(segment.bottom, Bottom(letter));
  }
  if (segment.right < segment.left) segment.right = segment.left;
  auto base = [&](int i) { return LetterBase(letters[i]); };
  auto size = [&](int i) { return std::max<int>(letters[i].textSize, letters[i].height); };
  const int last = first + count - 1;
  if (count <= 2) {
    segment.startBase = segment.endBase = base(first);
    segment.size = size(first);
  } else if (count == 3) {
    segment.startBase = segment.endBase = (base(first) + base(first + 1)) / 2;
    segment.size = (size(first) + size(first + 1)) / 2;
  } else {
    segment.startBase = MedianOfThree(base(first), base(first + 1), base(first + 2));
    segment.endBase = MedianOfThree(base(last), base(last - 1), base(last - 2));
    segment.size = MedianOfThree(size(first), size((first + last) / 2), size(last));
  }
  return segment;
}

// A text line across the table, and what each column holds of it.
struct TextLine {
  std::vector<int> segments;
  int top = INT32_MAX, bottom = INT32_MIN;
  int64_t baseSum = 0, sizeSum = 0;
  int count = 0;
  int Base() const { return count ? static_cast<int>(baseSum / count) : 0; }
  int Size() const { return count ? static_cast<int>(sizeSum / count) : 0; }
};

// How the lines of a column start, which tells whether a lower-case start continues the cell above.
enum class ColumnKind {
  kNoCapitals,     // no line starts with a capital: a lower-case start says nothing
  kWrappedText,    // capitals and lower-case starts: a lower-case start continues the cell
  kSentenceCells,  // every line starts with a capital, in words of mixed case: a capital starts a cell
  kCapitals,       // words in capitals only
};

struct ColumnInfo {
  int position = 0;  // the column's right boundary, relative to the table's left
  ColumnKind kind = ColumnKind::kNoCapitals;
  bool numeric = false;  // few alphabetic letters, and digits among them
};

// What the words below the header tell of each column: one record per column, the last one ending at the table's
// right edge.
std::vector<ColumnInfo> HSplitColumnInfo(const NGTABLE& table, const RECT& rect, std::span<const int> boundaries) {
  struct Counts {
    int letters = 0, alpha = 0, digits = 0;
    int lowerStarts = 0, capitalStarts = 0, mixedWords = 0;
    bool lineStart = true;
  };
  const int width = rect.right - rect.left;
  std::vector<Counts> counts(boundaries.size() + 1);
  auto column_of = [&](int x) {
    size_t c = 0;
    while (c < boundaries.size() && x - rect.left >= boundaries[c]) ++c;
    return c;
  };
  for (const NGWORD& word : table.words) {
    const int cx = (word.rect.left + word.rect.right) / 2, cy = (word.rect.top + word.rect.bottom) / 2;
    if (word.letterCount == 0 || cx < rect.left || cx >= rect.right || cy < rect.top || cy >= rect.bottom) continue;
    if (word.rect.top < table.headerBottom - 1) continue;
    Counts& column = counts[column_of(cx)];
    column.letters += word.letterCount, column.alpha += word.alphaCount, column.digits += word.digitCount;
    if (column.lineStart) {
      if (word.upperCount < 1 && word.alphaCount > 0) ++column.lowerStarts;
      if (word.upperCount >= 1) ++column.capitalStarts;
    }
    if (word.upperCount < word.alphaCount) ++column.mixedWords;
    column.lineStart = (word.flags & NGWORD::kLineEnd) != 0;
  }
  std::vector<ColumnInfo> info(counts.size());
  for (size_t c = 0; c < counts.size(); ++c) {
    const Counts& column = counts[c];
    info[c].position = c < boundaries.size() ? std::abs(boundaries[c]) : width;
    if (column.capitalStarts == 0) {
      info[c].kind = ColumnKind::kNoCapitals;
    } else if (column.lowerStarts >= 1) {
      info[c].kind = ColumnKind::kWrappedText;
    } else if (column.mixedWords >= 1 && column.mixedWords > column.letters / kTextShare) {
      info[c].kind = ColumnKind::kSentenceCells;
    } else {
      info[c].kind = ColumnKind::kCapitals;
    }
    info[c].numeric = 4 * column.alpha <= column.letters && column.digits != 0;
  }
  return info;
}

// What the gap between two lines holds.
enum class Boundary { kNone, kTentative, kConfirmed };

struct ColumnText {
  bool present = false;
  bool startsLower = false;
  bool endsColon = false;
  bool endsHyphen = false;
};

}  // namespace

int NGTableSplitCells(NGTABLE& table, CTable& grid, const RECT& rect, int& long_rules) {
  long_rules = 0;
  if (table.hLines.empty()) return 0;
  const int u20 = table.resolutionX / 20, u40 = table.resolutionX / 40;
  const int width = rect.right - rect.left;
  int splits = 0;
  auto it = table.hLines.begin();
  while (it != table.hLines.end()) {
    const RECLINE& line = *it;
    if (std::max(line.y1, line.y2) + line.width / 2 < rect.top) break;
    if (line.x1 > rect.right || line.x2 < rect.left || std::min(line.y1, line.y2) > rect.bottom) {
      ++it;
      continue;
    }
    std::vector<const RECLINE*> group{&line};
    int64_t y_sum = (line.y1 + line.y2) / 2;
    int length = std::min(line.x2, static_cast<int>(rect.right)) - std::max(line.x1, static_cast<int>(rect.left));
    ++it;
    while (it != table.hLines.end()) {
      const int y = (it->y1 + it->y2) / 2;
      if (y < y_sum / static_cast<int64_t>(group.size()) - u20) break;
      if (it->x1 <= rect.right && it->x2 >= rect.left) {
        group.push_back(&*it);
        y_sum += y;
        length += std::min(it->x2, static_cast<int>(rect.right)) - std::max(it->x1, static_cast<int>(rect.left));
      }
      ++it;
    }
    int y = static_cast<int>(y_sum / static_cast<int64_t>(group.size()));
    if (y >= rect.bottom) y = rect.bottom - 1;
    if (y < rect.top) y = rect.top;
    if (y > rect.top + u20 && y < rect.bottom - u20 && 3 * length > 2 * width) ++long_rules;
    for (const RECLINE* member : group) {
      if (member->x2 <= rect.left) continue;
      grid.SelectCells(
          {member->x1 - rect.left + u40, y - rect.top - u40, member->x2 - rect.left - u40, y - rect.top + u40}, false);
      const RLSTYLE style = member->style == LS_SOLID || member->style == LS_DOUBLE ? member->style : LS_NO;
      const bool split =
          Split(grid.SplitCells(false, y - rect.top, {static_cast<uint8_t>(member->width & 0xFF), style}));
      grid.EndSelection();
      if (split && y != rect.top && y != rect.bottom) ++splits;
    }
  }
  return splits;
}

bool NGTableBuildCells(NGTABLE& table, CTable& grid, const RECT& rect) {
  // The table's letters, cut into segments at spaces and line ends.
  std::vector<LETTER> letters;
  for (int i = 0; i < table.letterCount; ++i) {
    const LETTER& letter = table.letters[i];
    const POINT centre{letter.left + letter.width / 2, letter.top + letter.height / 2};
    if (!NgTakesPart(table, letter) || centre.x < rect.left || centre.x >= rect.right || centre.y < rect.top ||
        centre.y >= rect.bottom) {
      continue;
    }
    letters.push_back(letter);
  }
  if (letters.empty()) return false;
  std::vector<Segment> segments;
  for (int i = 0; i < static_cast<int>(letters.size());) {
    if (letters[i].code == u' ') {
      ++i;
      continue;
    }
    int end = i;
    while (end + 1 < static_cast<int>(letters.size()) && letters[end + 1].code != u' ' &&
           !(letters[end].layout & POS_LINE_END) && letters[end + 1].left + kStartSlack >= letters[end].left) {
      ++end;
    }
    segments.push_back(MakeSegment(letters, i, end - i + 1));
    i = end + 1;
  }
  std::vector<int> order(segments.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  QSort(order, [&](int a, int b) {
    const int ka = segments[a].startBase + segments[a].endBase, kb = segments[b].startBase + segments[b].endBase;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
  });
  // Segments whose base lines agree form one text line.
  std::vector<TextLine> lines;
  for (const int s : order) {
    const Segment& segment = segments[s];
    if (!lines.empty()) {
      TextLine& line = lines.back();
      const int difference = std::abs(segment.startBase - line.Base());
      if (3 * difference <= 2 * std::min(segment.size, std::max(line.Size(), 1))) {
        line.segments.push_back(s);
        line.top = std::min(line.top, segment.top), line.bottom = std::max(line.bottom, segment.bottom);
        line.baseSum += segment.Base(), line.sizeSum += segment.size, ++line.count;
        continue;
      }
    }
    TextLine line;
    line.segments.push_back(s);
    line.top = segment.top, line.bottom = segment.bottom;
    line.baseSum = segment.Base(), line.sizeSum = segment.size, line.count = 1;
    lines.push_back(line);
  }
  if (lines.size() < 2) return true;
  // What each column holds of each line.
  std::vector<int> columns = grid.GetVSplitters();
  auto column_of = [&](int x) {
    const int relative = x - rect.left;
    int c = 0;
    while (c < static_cast<int>(columns.size()) && relative >= columns[c]) ++c;
    return c;
  };
  const int column_count = static_cast<int>(columns.size()) + 1;
  std::vector<std::vector<ColumnText>> text(lines.size(), std::vector<ColumnText>(column_count));
  for (size_t l = 0; l < lines.size(); ++l) {
    std::vector<int> in_order = lines[l].segments;
    std::ranges::sort(in_order, [&](int a, int b) { return segments[a].left < segments[b].left; });
    for (const int s : in_order) {
      const Segment& segment = segments[s];
      ColumnText& column = text[l][column_of((segment.left + segment.right) / 2)];
      const LETTER& first = letters[segment.first];
      const LETTER& last = letters[segment.first + segment.count - 1];
      if (!column.present) {
        const char16_t code = first.code == u'(' && segment.count > 1 ? letters[segment.first + 1].code : first.code;
        column.startsLower = ChrUIsLower(code);
      }
      column.present = true;
      column.endsColon = last.code == u':';
      column.endsHyphen = last.code == u'-' || last.code == u'\u00AD';
    }
  }
  // A new row starts where the first column that the next line uses gets a new start; a cell that goes on (a
  // lower-case start in a column where that means a wrapped line, a hyphen before it, an empty first column) keeps
  // the row, and a wide gap always ends it. A boundary is sure where the gap is wide, a title ends with a colon, the
  // column holds figures or its cells start with capitals; any other is tentative.
  const std::vector<ColumnInfo> info = HSplitColumnInfo(table, rect, columns);
  const int snap = static_cast<int>(kSnapInches * table.resolutionY + 0.5) / 4;
  struct Cut {
    int y = 0;
    bool sure = false;
    bool onSplitter = false;  // already a row line of the grid
  };
  std::vector<Cut> cuts;
  int confirmed = 0, tentative = 0, open = 0;
  for (size_t l = 0; l + 1 < lines.size(); ++l) {
    const TextLine& line = lines[l];
    const TextLine& next = lines[l + 1];
    const int size = std::max(1, (line.Size() + next.Size()) / 2);
    const int gap = next.top - line.bottom;
    int lead = 0;
    while (lead < column_count && !text[l + 1][lead].present) ++lead;
    Boundary boundary = Boundary::kNone;
    if (lead < column_count) {
      const ColumnText& upper = text[l][lead];
      const ColumnText& lower = text[l + 1][lead];
      const bool wraps = info[lead].kind == ColumnKind::kWrappedText || info[lead].kind == ColumnKind::kCapitals;
      const bool goes_on = upper.present && ((lower.startsLower && wraps) || upper.endsHyphen) && !upper.endsColon;
      const bool first_column_empty = lead > 0 && !text[l + 1][0].present && text[l][0].present;
      if (!goes_on && !(first_column_empty && gap < size)) {
        const bool sure = upper.endsColon || info[lead].numeric || info[lead].kind == ColumnKind::kSentenceCells;
        boundary = sure ? Boundary::kConfirmed : Boundary::kTentative;
      }
    }
    if (gap > 3 * size / 2) boundary = Boundary::kConfirmed;
    if (boundary == Boundary::kNone) continue;
    // A splitter that already lies in the gap is the cut; otherwise its middle. Lines that overlap leave no gap to
    // cut, and the boundary stays open.
    const int g1 = line.bottom - rect.top, g2 = next.top - rect.top;
    int cut = -1;
    for (const int y : grid.GetHSplitters()) {
      if (y >= std::min(g1, g2) - snap && y <= std::max(g1, g2) + snap) cut = y;
    }
    if (cut < 0 && g1 >= g2) {
      ++open;
      continue;
    }
    const bool on_splitter = cut >= 0;
    if (!on_splitter) cut = (g1 + g2) / 2;
    cut = std::clamp(cut, 1, static_cast<int>(rect.bottom - rect.top) - 1);
    const bool sure = boundary == Boundary::kConfirmed;
    ++(sure ? confirmed : tentative);
    cuts.push_back({cut, sure, on_splitter});
  }
  // Where many boundaries are unsure but some are sure, only the sure ones are cut.
  const int quarter = static_cast<int>(cuts.size()) / 4;
  const bool sure_only = confirmed > 0 && tentative > quarter;
  int splits = 0;
  for (const Cut& cut : cuts) {
    if (sure_only && !cut.sure) {
      ++open;
    } else if (Split(grid.SplitCells(false, cut.y, CellLine{})) || cut.onSplitter) {
      ++splits;
    } else {
      ++open;
    }
  }
  const int line_count = static_cast<int>(lines.size());
  if (open > splits && open > line_count / 3) {
    const char* path = table.page ? table.page->GetPathName() : nullptr;
    Log(LogModule::kLayout, LogLevel::kTrace,
        "TABLE / HorizSplitter() / Cuts Error %s nline: %d, nsplit: %d, ncutline %d", path ? path : "", line_count,
        splits, open);
    return false;
  }
  return true;
}

}  // namespace velmora
