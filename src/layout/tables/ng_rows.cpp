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
constexpr int kSlantedSegment = 8;     // pixels between the base lines at a segment's ends that make its box unsure

constexpr CellLine kRowSplitter{1, LS_NO};

// A run of letters of one word group on one text line.
struct Segment {
  int first = 0, count = 0;
  int left = 0, right = 0;
  int size = 0;
  int startBase = 0, endBase = 0;
  int top = 0, bottom = 0;  // a slanted segment has no bottom (0), and a top from its base line and size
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
  if (std::abs(segment.startBase - segment.endBase) > kSlantedSegment) {
    segment.bottom = 0;
    segment.top = segment.Base() - segment.size;
  }
  return segment;
}

// A text line across the table: its segments from left to right.
struct TextLine {
  std::vector<int> segments;
  int top = INT32_MAX, bottom = INT32_MIN;
  int64_t baseSum = 0, sizeSum = 0;
  int count = 0;
  int Base() const { return count ? static_cast<int>(baseSum / count) : 0; }
  int Size() const { return count ? static_cast<int>(sizeSum / count) : 0; }
  // The lowest letter bottom, or the base line when every segment is slanted.
  int Bottom() const { return bottom > 0 ? bottom : Base(); }

  void Insert(size_t position, int index, const Segment& segment) {
    segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(position), index);
    top = std::min(top, segment.top), bottom = std::max(bottom, segment.bottom);
    baseSum += segment.Base(), sizeSum += segment.size, ++count;
  }
};

// Two base lines belong to one line of text when they differ by less than two thirds of the smaller letter size.
bool BaseLinesAgree(int a, int b, int size_a, int size_b) {
  return 3 * std::abs(a - b) <= 2 * std::min(size_a, size_b);
}

// Gathers the segments, taken in order of their base lines, into text lines. A segment joins the current line at its
// place from left to right when it does not run into the segment before it and its base lines go on from that
// segment's end and into the start of the one after it; otherwise it starts the next line.
std::vector<TextLine> GroupSegmentsIntoLines(std::span<const Segment> segments, std::span<const int> order) {
  std::vector<TextLine> lines;
  for (const int s : order) {
    const Segment& segment = segments[s];
    if (!lines.empty()) {
      TextLine& line = lines.back();
      const auto place = std::ranges::find_if(
          line.segments, [&](int other) { return segments[other].left + kStartSlack >= segment.right; });
      const size_t position = static_cast<size_t>(place - line.segments.begin());
      bool stays = true;
      if (position > 0) {
        const Segment& before = segments[line.segments[position - 1]];
        stays = segment.left >= before.right - kStartSlack &&
                BaseLinesAgree(segment.startBase, before.endBase, segment.size, before.size);
      }
      if (stays && place != line.segments.end()) {
        const Segment& after = segments[*place];
        stays = BaseLinesAgree(segment.endBase, after.startBase, segment.size, after.size);
      }
      if (stays) {
        line.Insert(position, s, segment);
        continue;
      }
    }
    lines.emplace_back().Insert(0, s, segment);
  }
  return lines;
}

// Where the cells are cut in the gap between two text lines, relative to the table's top, and the style of the line
// already lying there (LS_NO when there is none).
struct RowCut {
  int y = 0;
  RLSTYLE style = LS_NO;
  bool onSplitter = false;  // already a row line of the grid
};

// The cut for a row boundary in the gap from `g1` to `g2`, page coordinates. A row line of the grid in the gap is the
// cut. Otherwise the middle of the gap, moved down halfway from `preferred` to the gap's end when `preferred` (the
// lowest letter bottom above) lies below the middle: the cut then keeps clear of the descenders. In rule mode a rule
// in the gap is the cut.
RowCut HSplitFindCut(const NGTABLE& table, const RECT& rect, CTable& grid, int g1, int g2, int preferred) {
  const int snap = static_cast<int>(kSnapInches * table.resolutionY + 0.5) / 4;
  const int width = rect.right - rect.left;
  if (g1 > g2) g1 = g2 = (g1 + g2) / 2;
  HSplitterSegment splitter;
  if (grid.StartNextHSplitter() == REC_OK) {
    while (grid.GetNextHSplitter(splitter) == REC_OK) {
      if (splitter.y > g2 - rect.top + snap) break;
      if (splitter.y >= g1 - rect.top - snap) {
        const bool across = splitter.x1 == 0 && splitter.x2 == width;
        return {splitter.y, across ? splitter.style : LS_OTHER, true};
      }
    }
  }
  RowCut cut{(g1 + g2) / 2};
  if (cut.y < preferred && (preferred + g2) / 2 <= g2) cut.y = (preferred + g2) / 2;
  if (table.useRules) {
    for (auto rule = table.hLines.rbegin(); rule != table.hLines.rend(); ++rule) {
      if (std::min(rule->y1, rule->y2) > g2) break;
      if (rule->x1 <= rect.right && rule->x2 >= rect.left && std::max(rule->y1, rule->y2) >= g1) {
        cut.y = (rule->y1 + rule->y2 + 1) / 2, cut.style = rule->style;
        break;
      }
    }
  }
  cut.y = std::clamp(cut.y, static_cast<int>(rect.top), static_cast<int>(rect.bottom)) - rect.top;
  return cut;
}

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
    Counts& column = counts[column_of(cx)];
    // A header word still ends its line or goes on along it: the body's word after it on a line that the header's
    // bottom cuts is no line start, and a lower-case word there made the column one of wrapped text.
    if (word.rect.top < table.headerBottom - 1) {
      column.lineStart = (word.flags & NGWORD::kLineEnd) != 0;
      continue;
    }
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
  bool startsFigure = false;
  bool endsColon = false;
  bool endsHyphen = false;
};

// The letters of the table that take part in it, cut into segments at spaces and line ends.
std::vector<Segment> SegmentsOf(const std::vector<LETTER>& letters) {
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
  return segments;
}

std::vector<LETTER> LettersTakingPart(const NGTABLE& table) {
  std::vector<LETTER> letters;
  for (int i = 0; i < table.letterCount; ++i) {
    if (NgTakesPart(table, table.letters[i])) letters.push_back(table.letters[i]);
  }
  return letters;
}

// Whether a rule of the table lies within words, below their tops and above their base lines, for half its length at
// least: it is the strokes of their letters, the serifs at the tops of a word's small letters that touch each other,
// which the rule finder took for a rule, and no rule between rows. A cut there parted the word's cell from the rest
// of its row, which was read before it. An underline, or a rule under a row, lies at the base line or under it.
bool RunsThroughWords(std::span<const Segment> segments, const RECLINE& rule) {
  constexpr int kClearance = 2;  // pixels between the rule and a word's top or base line
  const int top = std::min(rule.y1, rule.y2) - rule.width / 2, bottom = std::max(rule.y1, rule.y2) + rule.width / 2;
  int covered = 0;
  for (const Segment& segment : segments) {
    if (segment.bottom == 0 || segment.count < 2 || segment.top + kClearance > top ||
        bottom + kClearance > std::min(segment.startBase, segment.endBase)) {
      continue;
    }
    covered += std::max(0, std::min(segment.right, rule.x2) - std::max(segment.left, rule.x1));
  }
  return 2 * covered >= rule.x2 - rule.x1;
}

}  // namespace

int NGTableSplitCells(NGTABLE& table, CTable& grid, const RECT& rect, int& long_rules) {
  long_rules = 0;
  if (table.hLines.empty()) return 0;
  const int u20 = table.resolutionX / 20, u40 = table.resolutionX / 40;
  const int width = rect.right - rect.left;
  const std::vector<Segment> segments = SegmentsOf(LettersTakingPart(table));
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
    const bool long_rule = table.ruled ? length > 2 * table.minRuleLength : 3 * length > 2 * width;
    if (y > rect.top + u20 && y < rect.bottom - u20 && long_rule) ++long_rules;
    for (const RECLINE* member : group) {
      if (member->x2 <= rect.left || RunsThroughWords(segments, *member)) continue;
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
  // The letters, cut into segments at spaces and line ends; a segment belongs to the table when its centre lies inside.
  const std::vector<LETTER> letters = LettersTakingPart(table);
  if (letters.empty()) return false;
  auto inside = [&](const Segment& segment) {
    const LETTER& first = letters[segment.first];
    const LETTER& last = letters[segment.first + segment.count - 1];
    const POINT centre{(first.left + Right(last)) / 2, (2 * first.top + first.height + 2 * last.top + last.height) / 4};
    return centre.x >= rect.left && centre.x < rect.right && centre.y >= rect.top && centre.y < rect.bottom;
  };
  std::vector<Segment> segments = SegmentsOf(letters);
  std::erase_if(segments, [&](const Segment& segment) { return !inside(segment); });
  std::vector<int> order(segments.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  QSort(order, [&](int a, int b) {
    const int ka = segments[a].startBase + segments[a].endBase, kb = segments[b].startBase + segments[b].endBase;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
  });
  const std::vector<TextLine> lines = GroupSegmentsIntoLines(segments, order);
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
    for (const int s : lines[l].segments) {
      const Segment& segment = segments[s];
      ColumnText& column = text[l][column_of((segment.left + segment.right) / 2)];
      const LETTER& first = letters[segment.first];
      const LETTER& last = letters[segment.first + segment.count - 1];
      if (!column.present) {
        const char16_t code = first.code == u'(' && segment.count > 1 ? letters[segment.first + 1].code : first.code;
        column.startsLower = ChrUIsLower(code);
        column.startsFigure = ChrUIsDigit(code);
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
    const int gap = next.top - line.Bottom();
    // Base lines this close make one line of text that the grouping took apart.
    if (3 * std::abs(next.Base() - line.Base()) < 2 * size) continue;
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
      } else {
        // A wrapped line, or a line under a label of the first column, leaves the other columns empty or wraps them
        // too: a figure that starts a line under text of its own column begins the next row, whatever the first
        // column does. So a contents line under a chapter's, each with its page number, is a row of its own.
        for (int c = lead + 1; c < column_count && boundary == Boundary::kNone; ++c) {
          if (!text[l][c].present || !text[l + 1][c].startsFigure || text[l][c].endsHyphen) continue;
          const bool sure = info[c].numeric || info[c].kind == ColumnKind::kSentenceCells;
          boundary = sure ? Boundary::kConfirmed : Boundary::kTentative;
        }
      }
    }
    if (gap > 3 * size / 2) boundary = Boundary::kConfirmed;
    if (boundary == Boundary::kNone) continue;
    // The gap runs from the line's base line to the next line's top. Lines that overlap leave no gap to cut, and the
    // boundary stays open, unless a row line of the grid already lies there.
    const RowCut cut = HSplitFindCut(table, rect, grid, line.Base(), next.top, line.Bottom());
    if (!cut.onSplitter && line.Bottom() >= next.top) {
      ++open;
      continue;
    }
    const bool sure = boundary == Boundary::kConfirmed;
    ++(sure ? confirmed : tentative);
    cuts.push_back({cut.y, sure, cut.onSplitter});
  }
  // Where many boundaries are unsure but some are sure, only the sure ones are cut.
  const int quarter = static_cast<int>(cuts.size()) / 4;
  const bool sure_only = confirmed > 0 && tentative > quarter;
  int splits = 0;
  for (const Cut& cut : cuts) {
    if (sure_only && !cut.sure) {
      ++open;
    } else if (Split(grid.SplitCells(false, cut.y, kRowSplitter)) || cut.onSplitter) {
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

std::vector<LineSpan> LinesOfJoinedFirstRow(CTable& grid, std::span<const RECT> boxes) {
  constexpr int kFewestRuledRows = 2;
  const std::vector<int> cuts = grid.GetHSplitters();
  if (static_cast<int>(cuts.size()) < kFewestRuledRows) return {};
  std::vector<std::vector<LineSpan>> bands(cuts.size() + 1);
  for (const RECT& box : boxes) {
    const auto band = std::ranges::upper_bound(cuts, (box.top + box.bottom) / 2) - cuts.begin();
    bands[band].push_back({box.top, box.bottom});
  }
  // Words stand on one line when the middle of each lies within the height of the line so far.
  auto lines = [](std::vector<LineSpan>& words) {
    std::ranges::sort(words, {}, [](const LineSpan& word) { return word.top + word.bottom; });
    std::vector<LineSpan> found;
    for (const LineSpan& word : words) {
      const int middle = (word.top + word.bottom) / 2;
      if (!found.empty() && middle >= found.back().top && middle <= found.back().bottom) {
        found.back().top = std::min(found.back().top, word.top);
        found.back().bottom = std::max(found.back().bottom, word.bottom);
      } else {
        found.push_back(word);
      }
    }
    return found;
  };
  std::vector<LineSpan> first = lines(bands.front());
  if (first.size() < 2) return {};
  int filled = 0;
  for (size_t b = 1; b < bands.size(); ++b) {
    const size_t count = lines(bands[b]).size();
    if (count > 1) return {};
    filled += static_cast<int>(count);
  }
  return filled >= kFewestRuledRows ? first : std::vector<LineSpan>{};
}

bool PartJoinedFirstRow(CTable& grid, std::span<const RECT> boxes) {
  const std::vector<LineSpan> lines = LinesOfJoinedFirstRow(grid, boxes);
  if (lines.size() != 2 || lines[0].bottom >= lines[1].top) return false;
  // Titles and a row stand across the columns; a cell whose text wraps onto a second line fills one column there.
  const std::vector<int> columns = grid.GetVSplitters();
  for (const LineSpan& line : lines) {
    std::vector<bool> used(columns.size() + 1, false);
    for (const RECT& box : boxes) {
      const int middle = (box.top + box.bottom) / 2;
      if (middle < line.top || middle > line.bottom) continue;
      used[std::ranges::upper_bound(columns, (box.left + box.right) / 2) - columns.begin()] = true;
    }
    if (std::ranges::count(used, true) < 2) return false;
  }
  return Split(grid.SplitCells(false, (lines[0].bottom + lines[1].top) / 2, kRowSplitter));
}

}  // namespace velmora
