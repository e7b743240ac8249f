// The column splitters of a table without full ruling, and the check that its columns make a table.
#include <velmora/characters.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "core/tools/trimmed_mean.h"
#include "geometry/rect.h"
#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_words.h"
#include "page/page.h"
#include "page/table/table.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr int kFewestRows = 3;
constexpr int kFewestEntryRows = 8;  // a column of entries shorter than this is judged by its rows' middles alone
constexpr int kMostWordsPerCellRow = 3;
constexpr int kMostCrossingShare = 10;  // one word in this many lines may run across a column's edge
// A column is a list's marks when three in four of its lines hold a mark and nothing else: the reader misses a mark
// now and then.
constexpr int kMarkLinesShareOfList = 3, kMarkLinesShareOfAll = 4;
// Chinese and Japanese are set without word spaces, so that a line of their running text makes one or two words; a
// word of theirs is about two characters.
constexpr int kCharactersPerUnspacedWord = 2;
// Thai is set without word spaces too, its spaces ending phrases; a word of it, with its vowels and tone marks, is
// about four characters.
constexpr int kThaiCharactersPerWord = 4;

constexpr CellLine kTextSplitter{1, LS_NO};

constexpr int kMostOtherLines = 6;            // the other lines that a deeper column start may have beside it
constexpr int kMostOtherLinesOfDepthTwo = 2;  // the same for a start under one block, whose gap is checked again

// Why a column event may take a text splitter.
enum class Candidate {
  kNone,
  kColumn,    // a clean start, or a deeper one that enough lines of its own column carry
  kDepthTwo,  // a start under one block, which a clean start to its left may still claim
};

int EighthInch(int resolution) { return static_cast<int>(std::lround(resolution * 0.125)); }

// A block of signs only (currency, percent), which a column of amounts often keeps apart from its figures.
bool IsSymbolBlock(const NGITEM& item) { return item.letterCount > 0 && item.alphaCount == 0 && item.digitCount == 0; }

// Notes a splitter that lands in front of a run of sign blocks just left of event `k`: such a column of signs is
// easily parted from the amounts it belongs to.
void NoteSplitterBeforeSigns(const NGTABLE& table, std::span<const NGCOLSTAT> events, int k, int x) {
  int first = k - 1;
  if (first < 1 || !IsSymbolBlock(table.Item(events[first].item))) return;
  while (first > 1 && IsSymbolBlock(table.Item(events[first - 1].item))) --first;
  if (x < events[first].reach || x > table.Item(events[first].item).rect.left) return;
  const char* path = table.page ? table.page->GetPathName() : nullptr;
  Log(LogModule::kLayout, LogLevel::kTrace, "TABLE / SetVSplitter() - $% misc %s", path ? path : "");
}

// Whether the clean column start left of event `k` (the walk goes back to it) takes the gap of `k` for itself: its
// block reaches past the start of that gap and its own gap is wide enough for a splitter. A start under one block is
// then part of that column.
bool CleanStartCoversGap(const NGTABLE& table, std::span<const NGCOLSTAT> events, int k, int gap_threshold) {
  for (int j = k - 1; j >= 0; --j) {
    const NGCOLSTAT& left = events[j];
    if (left.depth >= 2) continue;
    return table.Item(left.item).rect.right > events[k].reach && left.gap >= gap_threshold;
  }
  return false;
}

// A dashed or dotted rule below the header that ends inside the gap from `reach` to `left` marks where its column
// starts: the end, kept inside the table; -1 when no such rule ends there.
int BrokenLineEndInGap(const NGTABLE& table, int reach, int left, const RECT& rect) {
  for (const RECLINE& line : table.thirdLines) {
    const int y = (line.y1 + line.y2) / 2;
    if (y < table.headerBottom || y > rect.bottom) continue;
    for (const int x : {line.x1, line.x2}) {
      if (x > reach && x < left) return std::min(x, static_cast<int>(rect.right));
    }
  }
  return -1;
}

// The header's column start that belongs to a body block whose column gap runs from `reach` to `left`: the nearest
// header event at or left of the block. A page that is one table has its titles set freely over the columns, so there
// the nearer of that event and the next one counts, nearness being the distance from the gap: a title that starts in
// the gap belongs to the column, wherever its neighbour starts. -1 when the header has no event there.
int AlignedHeaderEvent(const NGTABLE& table, std::span<const NGCOLSTAT> header_events, int reach, int left) {
  int at_or_left = -1;
  for (size_t h = 0; h < header_events.size(); ++h) {
    if (table.Item(header_events[h].item).rect.left <= left) at_or_left = static_cast<int>(h);
  }
  if (!table.pageIsOneTable) return at_or_left;
  const int next = at_or_left + 1;
  if (next >= static_cast<int>(header_events.size())) return at_or_left;
  auto distance = [&](int h) {
    const int start = table.Item(header_events[h].item).rect.left;
    return start < reach ? reach - start : std::max(start - left, 0);
  };
  return at_or_left < 0 || distance(next) < distance(at_or_left) ? next : at_or_left;
}

// The start of a title inside the header block `header` that lies in the gap from `reach` to `left`. A header line
// whose titles stand only a wide word space apart is one block, and its own left edge tells where the first column
// starts and nothing of the others; a cut midway in the gap would then run through the title of the column. A word
// starts a title of its own when the word before it on its line ends left of `reach`, short of the gap, so that it
// continues no title over the column before. -1 when no such word starts in the gap.
int HeaderWordStartIn(const NGTABLE& table, std::span<const NGCOLSTAT> header_events, int header, int reach, int left) {
  if (header < 0) return -1;
  bool starts_line = true;
  int previous_right = 0;
  for (const int w : table.WordsOf(header_events[header].item)) {
    const NGWORD& word = table.Word(w);
    if (!starts_line && previous_right < reach && word.rect.left > reach && word.rect.left <= left) {
      return word.rect.left;
    }
    previous_right = word.rect.right;
    starts_line = (word.flags & NGWORD::kLineEnd) != 0;
  }
  return -1;
}

// How far the text splitters of a table agree with the column starts of its header.
//
// A header position counts when the header's column start aligned with a body column lies in that column's gap,
// between the right end of the column before it and the block's left edge: there a title starts its column, and a cut
// at its left edge parts no block of the body column. A title that starts inside a body block, or far from any gap,
// says nothing about where the columns part, and a gap without a title in it disagrees with the header.
struct HeaderAgreement {
  struct Position {
    int x;      // relative to the table
    int event;  // the body event that asked for it
  };
  std::vector<Position> positions;
  int placed = 0, placedApart = 0;      // text splitters placed, and those in a gap where the header has no start
  int failures = 0, failuresApart = 0;  // splits refused, and those not asked at the header's start

  // The header's start in the gap from `reach` to `left`, relative to the table; -1 when there is none.
  static int PositionIn(const NGTABLE& table, std::span<const NGCOLSTAT> header_events, int header, int reach, int left,
                        const RECT& rect) {
    if (header < 0) return -1;
    const int start = table.Item(header_events[header].item).rect.left;
    return start > reach && start <= left ? start - static_cast<int>(rect.left) : -1;
  }

  void Note(int event, int x, int header_x, bool split) {
    if (header_x >= 0 && std::ranges::none_of(positions, [&](const Position& p) { return p.x == header_x; })) {
      positions.push_back({header_x, event});
    }
    if (split) {
      ++placed;
      if (header_x < 0) ++placedApart;
    } else {
      ++failures;
      if (x != header_x) ++failuresApart;
    }
  }

  // The text gave way where the header stands (its refused splits were asked at the header's starts), and most of the
  // splitters it placed have a title starting in their gap: the header then holds the columns better than the gaps,
  // whose few disagreements are words of one cell set apart, or a column started twice.
  bool HeaderHolds() const {
    return failures > 0 && 2 * failuresApart < failures && 2 * placedApart < placed && !positions.empty();
  }
};

// On a page that is one table, replaces the text splitters by the header's column starts.
void RealignToHeader(CTable& grid, std::span<NGCOLSTAT> events, const HeaderAgreement& agreement, int height) {
  for (size_t k = 1; k < events.size(); ++k) {
    if (events[k].splitX >= 0) continue;
    grid.DeleteVSplitter(-events[k].splitX, 0, height);
    events[k].splitX = 0;
  }
  for (const HeaderAgreement::Position& position : agreement.positions) {
    if (Split(grid.SplitCells(true, position.x, kTextSplitter))) events[position.event].splitX = -position.x;
  }
}

}  // namespace

void SetLineSplitters(NGTABLE& table, CTable& grid, std::span<NGCOLSTAT> events, const RECT& rect, int& min_gap,
                      std::vector<int>& splitters) {
  splitters.clear();
  min_gap = 0;
  const int snap = EighthInch(table.resolutionX) / 2;
  const int inset = table.resolutionY / 8;
  const int width = rect.right - rect.left;
  int64_t gap_sum = 0;
  int gap_count = 0, smallest = INT32_MAX;
  size_t event = 0;
  auto walk = table.vLines.rbegin();
  while (walk != table.vLines.rend()) {
    const RECLINE& line = *walk;
    if (std::min(line.x1, line.x2) > rect.right) break;
    const int overlap =
        std::min(line.y2, static_cast<int>(rect.bottom)) - std::max(line.y1, static_cast<int>(rect.top));
    if (std::max(line.x1, line.x2) < rect.left || overlap < table.resolutionY / 4) {
      ++walk;
      continue;
    }
    // A group of lines close together, such as a double rule.
    double sum = MiddleUp(line.x1, line.x2);
    int count = 1, top = line.y1, bottom = line.y2;
    const RECLINE& first = line;
    ++walk;
    while (walk != table.vLines.rend()) {
      const RECLINE& next = *walk;
      const int overlap_next =
          std::min(next.y2, static_cast<int>(rect.bottom)) - std::max(next.y1, static_cast<int>(rect.top));
      if (std::max(next.x1, next.x2) < rect.left || overlap_next < table.resolutionY / 4) {
        ++walk;
        continue;
      }
      if (MiddleUp(next.x1, next.x2) > sum / count + snap) break;
      sum += MiddleUp(next.x1, next.x2), ++count;
      top = std::min(top, next.y1), bottom = std::max(bottom, next.y2);
      ++walk;
    }
    int x = static_cast<int>(sum / count) - rect.left;
    if (x > inset && x < width - inset && top < table.headerBottom - inset) ++table.vLinesIntoHeader;
    if (table.zoneGiven) {
      if (x <= snap) x = 0;
      if (x >= width - snap) x = width;
    }
    while (event < events.size() && table.Item(events[event].item).rect.left <= x + rect.left - 3) ++event;
    if (event < events.size() && events[event].gap > 0) {
      gap_sum += events[event].gap, ++gap_count;
      smallest = std::min(smallest, events[event].gap);
    }
    const bool on_edge = x <= 0 || x >= width;
    const bool split = !on_edge && Split(grid.SplitCells(true, x, LineOf(first)));
    if (on_edge || split) {
      if (event < events.size()) {
        events[event].splitX = std::max(x, 1);
        events[event].splitExtent = bottom - top;
      }
      splitters.push_back(std::max(x, 1));
    } else {
      splitters.push_back(-std::max(x, 1));
    }
  }
  if (gap_count > 0) {
    const int average = static_cast<int>(gap_sum / gap_count);
    min_gap = std::max(smallest - (average - smallest) / 4, 3 * smallest / 4);
  }
}

int FindLineEndBetween(const NGTABLE& table, int a, int b, const RECT& rect, int span_first, int span_last) {
  const int low = std::min(a, b), high = std::max(a, b);
  // The lines lie lowest first: the walk goes up the table from its bottom.
  auto in_band = [&](auto&& take) {
    for (const RECLINE& line : table.hLines) {
      if (line.y1 > rect.bottom) continue;
      if (line.y1 < rect.top) break;
      if (const int x = take(line); x >= 0) return x;
    }
    return -1;
  };
  const int end = in_band([&](const RECLINE& line) {
    for (const int x : {line.x1, line.x2}) {
      if (x >= low && x <= high) return x;
    }
    return -1;
  });
  if (end >= 0 || span_first < 0) return end;
  return in_band([&](const RECLINE& line) {
    return line.x1 < low && line.x2 > high && line.x1 >= span_first && line.x1 <= span_last ? line.x1 : -1;
  });
}

void SetVSplitter(NGTABLE& table, CTable& grid, std::span<NGCOLSTAT> events, std::span<const NGCOLSTAT> header_events,
                  std::vector<int>& splitters, const RECT& rect, int min_gap) {
  const int n = static_cast<int>(events.size());
  if (n < 2) {
    if (n == 1) events[0].splitX = -1;
    return;
  }
  CMean gaps, line_starts, text_starts, text_start_lines, all_starts;
  int short_lines = 0, line_events = 0, depth_sum = 0, line_start_count = 0, text_start_count = 0;
  int active_lines = 0, active_height = 0, largest_height = 0;
  for (int k = n - 1; k >= 1; --k) {
    NGCOLSTAT& event = events[k];
    active_lines = std::max(active_lines, event.lines + event.otherLines);
    active_height = std::max(active_height, event.stacked + event.height);
    largest_height = std::max(largest_height, active_height);
    if (event.splitX > 0) {
      if (2 * event.splitExtent < active_height) ++short_lines, event.splitExtent = 0;
      ++line_events;
      depth_sum += event.depth;
    }
    if (event.depth < 2) {
      if (event.gap > 0) gaps.Add(event.gap);
      const int distance = table.Item(event.item).rect.left - event.reach;
      if (event.splitX > 0) {
        line_starts.Add(distance), ++line_start_count;
      } else {
        text_starts.Add(distance), text_start_lines.Add(active_lines), ++text_start_count;
      }
      all_starts.Add(active_lines);
      active_lines = active_height = 0;
    }
  }
  const int height = rect.bottom - rect.top;
  const bool lines_explain_few =
      line_start_count == 0 ||
      ((2 * short_lines >= line_start_count || text_start_count > 2 || line_start_count < 2 * text_start_count) &&
       (line_events == 0 || 2 * short_lines >= line_events || text_start_count > 2 ||
        line_events < 2 * text_start_count || depth_sum > 2 * line_events));
  // More text starts than the rule lines account for need a gap far narrower than the lines' to count.
  const bool not_too_many = text_start_count <= line_start_count + 1 ||
                            (text_starts.Get(0, 0) > 0 && line_starts.Get(0, 0) > 20 * text_starts.Get(0, 0));
  const bool enough = line_start_count < 2 || text_start_count >= 3 * line_start_count ||
                      height / 10 <= largest_height || height / 10 <= 30 * text_start_lines.Get(0, 0);
  const bool place =
      (text_start_count <= line_start_count - short_lines && short_lines > 2 && 2 * short_lines > line_start_count) ||
      (line_starts.Get(0, 0) / 2 < text_starts.Get(0, 0) && 0.7 * all_starts.Get(0, 0) < text_start_lines.Get(0, 0)) ||
      (lines_explain_few && not_too_many && enough);
  if (!place) {
    events[0].splitX = -1;
    return;
  }
  int line_minimum, other_maximum, gap_threshold;
  const bool no_clean_starts = text_start_count + line_start_count == 0;
  if (no_clean_starts && table.zoneGiven) {
    for (const NGCOLSTAT& event : events) all_starts.Add(event.lines);
    line_minimum = all_starts.Get(50, 1, 25, 1);
    other_maximum = all_starts.Get(25, 1, 25, 1);
    gap_threshold = 0;
  } else {
    const int smallest_start = all_starts.Smallest();
    line_minimum = ((all_starts.Get(0, 0, 66, 1) + smallest_start) & ~1) / 3;
    other_maximum = std::min(smallest_start / 3, kMostOtherLines);
    const int g = gaps.Get(0, 0, 50, 1), s = gaps.Smallest();
    const int e = EighthInch(table.resolutionX);
    if (2 * s >= g) {
      gap_threshold = static_cast<int>(0.7 * s);
    } else if (s < e) {
      gap_threshold = g / 2;
    } else {
      gap_threshold = static_cast<int>(0.7 * s);
    }
    if (min_gap > 0 && min_gap < gap_threshold) gap_threshold = min_gap;
  }
  const int width = rect.right - rect.left;
  int letters = 0, alpha = 0, most_lines = 0;
  int alpha_since_start = 0;
  HeaderAgreement agreement;
  for (int k = n - 1; k >= 1; --k) {
    NGCOLSTAT& event = events[k];
    const NGITEM& item = table.Item(event.item);
    if (event.splitX > 0 && event.splitExtent > 0) {
      letters = alpha = 0;
      continue;
    }
    letters += item.letterCount, alpha += item.alphaCount;
    alpha_since_start += item.alphaCount;
    most_lines = std::max(most_lines, event.lines + event.otherLines);
    Candidate candidate = Candidate::kNone;
    if (no_clean_starts && table.zoneGiven) {
      if (event.otherLines <= other_maximum && item.IsNumeric() && event.lines >= line_minimum && event.depth < 4)
        candidate = Candidate::kColumn;
    } else if (event.depth == 1) {
      candidate = Candidate::kColumn;
    } else if (most_lines >= line_minimum && event.otherLines <= other_maximum &&
               2 * event.otherLines <= 3 * (event.depth - 1)) {
      candidate = Candidate::kColumn;
    } else if (event.depth == 2 && event.otherLines <= kMostOtherLinesOfDepthTwo && event.otherLines <= other_maximum &&
               most_lines >= line_minimum) {
      candidate = Candidate::kDepthTwo;
    }
    if (candidate == Candidate::kDepthTwo && CleanStartCoversGap(table, events, k, gap_threshold)) {
      candidate = Candidate::kNone;
    }
    if (candidate == Candidate::kNone) continue;
    const int e = EighthInch(table.resolutionX);
    bool takes = event.gap >= gap_threshold;
    if (!takes) {
      takes = (5 * event.lines > 4 * most_lines && 5 * event.gap >= 4 * e && alpha_since_start == 0) ||
              (4 * alpha <= letters && gaps.Count() < 2);
    }
    if (event.depth < 2) alpha_since_start = 0;
    if (!takes) continue;
    // The splitter goes to a rule line's end in the gap, to the header's column start, or midway.
    const int left = item.rect.left;
    const int header = AlignedHeaderEvent(table, header_events, event.reach, left);
    int header_x = HeaderAgreement::PositionIn(table, header_events, header, event.reach, left, rect);
    if (header_x < 0) {
      const int title = HeaderWordStartIn(table, header_events, header, event.reach, left);
      if (title >= 0) header_x = title - static_cast<int>(rect.left);
    }
    // A rule under the header that starts within the title's span also marks where its column begins.
    const RECT* title = header >= 0 ? &table.Item(header_events[header].item).rect : nullptr;
    int x = title ? FindLineEndBetween(table, event.reach, left, rect, title->left, title->right)
                  : FindLineEndBetween(table, event.reach, left, rect);
    if (x < 0 && header_x >= 0) x = header_x + rect.left;
    if (x < 0) x = (event.reach + left) / 2;
    if (const int end = BrokenLineEndInGap(table, event.reach, left, rect); end >= 0) x = end;
    const int relative = x - rect.left;
    if (relative <= 0 || relative >= width) continue;
    for (int& entry : splitters) {
      if (entry > 0 && std::abs(entry - relative) <= 1) {
        grid.DeleteVSplitter(entry, 0, height);
        entry = -entry;
      }
    }
    const bool split = Split(grid.SplitCells(true, relative, kTextSplitter));
    agreement.Note(k, relative, header_x, split);
    if (split) {
      NoteSplitterBeforeSigns(table, events, k, x);
      event.splitX = -relative;
      letters = alpha = 0;
      most_lines = 0;
    } else {
      event.splitX = -relative;
    }
  }
  // Dashed rule lines that run across a column gap below the header.
  for (const RECLINE& line : table.thirdLines) {
    const int y = (line.y1 + line.y2) / 2;
    if (y < table.headerBottom || y > rect.bottom) continue;
    for (int k = 1; k < n; ++k) {
      const int x = -events[k].splitX + rect.left;
      if (events[k].splitX < 0 && line.x1 < x - table.resolutionX / 8 && line.x2 > x + table.resolutionX / 8) {
        ++table.linesAcrossGaps;
      }
    }
  }
  if (table.pageIsOneTable && agreement.HeaderHolds()) RealignToHeader(grid, events, agreement, height);
  events[0].splitX = -1;
}

// Han characters and kana, which stand without spaces between their words; Hangul stands apart in words, as Latin
// does.
bool IsUnspacedCharacter(char16_t code) {
  constexpr char16_t kFirstRareIdeograph = 0x3400, kLastRareIdeograph = 0x4DBF;
  constexpr char16_t kFirstIdeograph = 0x4E00, kLastIdeograph = 0x9FFF;
  const bool ideograph = (code >= kFirstRareIdeograph && code <= kLastRareIdeograph) ||
                         (code >= kFirstIdeograph && code <= kLastIdeograph);
  return ideograph || ChrUIsHiragana(code) || ChrUIsKatakana(code);
}

bool IsThaiCharacter(char16_t code) {
  constexpr char16_t kFirstThai = 0x0E01, kLastThai = 0x0E5B;
  return code >= kFirstThai && code <= kLastThai;
}

// The words that the word finder made of a run of letters: a run of Chinese, Japanese or Thai characters stands for
// one word in every few of them.
int SpokenWords(const NGTABLE& table, const NGWORD& word) {
  int unspaced = 0, thai = 0;
  for (int i = 0; i < word.letterCount; ++i) {
    const char16_t code = table.letters[word.firstLetter + i].code;
    unspaced += IsUnspacedCharacter(code);
    thai += IsThaiCharacter(code);
  }
  return std::max(1, unspaced / kCharactersPerUnspacedWord + thai / kThaiCharactersPerWord);
}

namespace {

// The vertical extent of one line of a column.
struct LineBand {
  int top = 0, bottom = 0;
};

// Whether two lines of neighbouring columns stand in one row: their tops agree, or each line's middle lies within the
// other. A form sets the value in its field box a little above or below the label beside it; a page in columns has
// lines that begin at their own heights.
bool ShareRow(const LineBand& a, const LineBand& b, int tolerance) {
  return std::abs(a.top - b.top) <= tolerance || MiddlesLevel({0, a.top, 0, a.bottom}, {0, b.top, 0, b.bottom});
}

// Whether two lines of neighbouring columns stand level: their tops or their bottoms agree within a quarter of the
// line's height.
bool StandLevel(const LineBand& band, const LineBand& other) {
  constexpr int kLevelOfHeight = 4;
  const int tolerance = (band.bottom - band.top) / kLevelOfHeight;
  return std::abs(band.top - other.top) <= tolerance || std::abs(band.bottom - other.bottom) <= tolerance;
}

// Whether any rule line lies in the rectangle: a form draws boxes around its values and rules under them.
bool HasRuleLinesIn(const NGTABLE& table, const RECT& rect) {
  const auto inside = [&](const RECLINE& line) {
    return line.width > 0 && std::max(line.x1, line.x2) > rect.left && std::min(line.x1, line.x2) < rect.right &&
           std::max(line.y1, line.y2) > rect.top && std::min(line.y1, line.y2) < rect.bottom;
  };
  return std::ranges::any_of(table.hLines, inside) || std::ranges::any_of(table.vLines, inside);
}

// The codes of a word's letters.
std::u16string TextOf(const NGTABLE& table, const NGWORD& word) {
  std::u16string text;
  for (int i = 0; i < word.letterCount; ++i) text += table.letters[word.firstLetter + i].code;
  return text;
}

// Whether the letters write a roman numeral in its usual form, all small or all capital ("iv", "XII"; not "did").
bool IsRomanNumeral(std::u16string_view letters) {
  constexpr std::u16string_view kSmall = u"ivxlcdm", kCapital = u"IVXLCDM";
  constexpr int kValues[] = {1, 5, 10, 50, 100, 500, 1000};
  const std::u16string_view digits = kSmall.find(letters.front()) != std::u16string_view::npos ? kSmall : kCapital;
  int value = 0, last = 0;
  for (size_t i = letters.size(); i-- > 0;) {
    const size_t at = digits.find(letters[i]);
    if (at == std::u16string_view::npos) return false;
    const int digit = kValues[at];
    value += digit < last ? -digit : digit;
    last = std::max(last, digit);
  }
  // Written back in the usual form, the value must give the same letters.
  constexpr std::pair<int, std::u16string_view> kParts[] = {
      {1000, u"m"}, {900, u"cm"}, {500, u"d"}, {400, u"cd"}, {100, u"c"}, {90, u"xc"}, {50, u"l"},
      {40, u"xl"},  {10, u"x"},   {9, u"ix"},  {5, u"v"},    {4, u"iv"},  {1, u"i"}};
  std::u16string written;
  for (const auto& [part, form] : kParts) {
    for (; value >= part; value -= part) written += form;
  }
  if (written.size() != letters.size()) return false;
  for (size_t i = 0; i < written.size(); ++i) {
    if (digits[kSmall.find(written[i])] != letters[i]) return false;
  }
  return true;
}

}  // namespace

// Whether a word reads as the mark of a list entry: a bullet or dash, or a number, a letter or a roman numeral set
// in parentheses or brackets or followed by a point ("(a)", "3.", "iv)", "[2]"). The reader may have taken a mark's
// letter for another or lost it between its parentheses, "(c)" for the copyright sign, and the point after a number
// in old-style figures, which sits as low as their feet, for a comma ("1,").
bool IsListMark(std::u16string_view word) {
  constexpr std::u16string_view kBullets = u"\u2022\u25E6\u25AA\u25CF\u25A0\u00B7\u2013\u2014\u2012-*\u00A9\u00AE";
  if (word.size() == 1) return kBullets.find(word.front()) != std::u16string_view::npos;
  constexpr size_t kLongestMark = 7;
  if (word.empty() || word.size() > kLongestMark) return false;
  const bool opened = word.front() == u'(' || word.front() == u'[' || word.front() == u'{';
  const bool comma = !opened && word.back() == u',';
  const bool closed = word.back() == u')' || word.back() == u']' || word.back() == u'}' || word.back() == u'.' || comma;
  if (!closed) return false;
  std::u16string_view body = word.substr(opened ? 1 : 0);
  body.remove_suffix(1);
  if (body.empty()) return opened;
  const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  if (comma) return body.size() == 1 && digit(body.front());
  const auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  constexpr size_t kLongestNumber = 3;
  if (std::ranges::all_of(body, digit)) return body.size() <= kLongestNumber;
  if (body.size() == 1) return letter(body.front());
  return IsRomanNumeral(body);
}

bool CheckTable(const NGTABLE& table, std::span<const NGCOLSTAT> events, const RECT& rect) {
  struct Column {
    int letters = 0, alpha = 0, digits = 0, points = 0, words = 0, lines = 0, blocks = 0;
    int left = INT32_MAX, right = INT32_MIN;
    std::vector<LineBand> bands;
    std::vector<int> wordsInBand;  // parallel to bands
    int markLines = 0;             // lines that hold a list mark and nothing else
  };
  // The columns lie between the splitters, whichever event placed them.
  std::vector<int> splitters;
  for (size_t k = 1; k < events.size(); ++k) {
    if (events[k].splitX != 0) splitters.push_back(rect.left + std::abs(events[k].splitX));
  }
  std::ranges::sort(splitters);
  std::vector<Column> columns(splitters.size() + 1);
  for (const NGCOLSTAT& event : events) {
    const NGITEM& item = table.Item(event.item);
    if (item.rect.bottom <= table.headerBottom || !item.IsText() || !Within(item.rect, rect)) continue;
    const auto index = std::ranges::upper_bound(splitters, static_cast<int>(item.rect.left)) - splitters.begin();
    Column& column = columns[index];
    // A block that starts in the header band and runs on below it is a column whose title joined it: only its lines
    // below the header tell what the column holds.
    const bool titled = item.rect.top < table.headerBottom;
    if (!titled) {
      ++column.blocks;
      column.letters += item.letterCount, column.alpha += item.alphaCount, column.digits += item.digitCount;
      column.points += item.pointCount, column.lines += item.lineCount;
      column.left = std::min(column.left, static_cast<int>(item.rect.left));
      column.right = std::max(column.right, static_cast<int>(item.rect.right));
    }
    bool line_open = false, counted = !titled, line_starts_with_mark = false;
    for (const int w : table.WordsOf(event.item)) {
      const NGWORD& word = table.Word(w);
      if (word.rect.top >= table.headerBottom) {
        if (!counted) ++column.blocks, counted = true;
        if (!line_open) {
          column.bands.push_back({word.rect.top, word.rect.bottom});
          column.wordsInBand.push_back(0);
          if (titled) ++column.lines;
        } else {
          column.bands.back().bottom = std::max(column.bands.back().bottom, static_cast<int>(word.rect.bottom));
        }
        line_open = true;
        const int in_line = ++column.wordsInBand.back();
        if (in_line == 1) {
          line_starts_with_mark = IsListMark(TextOf(table, word));
          column.markLines += line_starts_with_mark;
        } else if (in_line == 2 && line_starts_with_mark) {
          --column.markLines;
        }
        column.words += SpokenWords(table, word);
        if (titled) {
          column.letters += word.letterCount, column.alpha += word.alphaCount, column.digits += word.digitCount;
          column.points += word.pointCount;
          column.left = std::min(column.left, static_cast<int>(word.rect.left));
          column.right = std::max(column.right, static_cast<int>(word.rect.right));
        }
      }
      if (word.flags & NGWORD::kLineEnd) line_open = false;
    }
  }
  std::erase_if(columns, [](const Column& column) { return column.blocks == 0; });
  if (columns.size() < 2) return false;
  // A column has as many rows as distinct line tops.
  const int tolerance = std::max(table.resolutionY / 25, 4);
  std::vector<int> column_rows;
  for (Column& column : columns) {
    std::ranges::sort(column.bands, {}, &LineBand::top);
    int distinct = 0;
    for (size_t i = 0; i < column.bands.size(); ++i) {
      if (i == 0 || column.bands[i].top - column.bands[i - 1].top > tolerance) ++distinct;
    }
    column_rows.push_back(distinct);
  }
  int textual = 0, numeric = 0, symbols = 0, prose_like = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    const Column& column = columns[c];
    if (column.alpha > column.letters / 4) {
      ++textual;
      // Lines of running text hold many words; the cells of a table hold few.
      if (column.words > kMostWordsPerCellRow * column_rows[c]) ++prose_like;
    } else {
      ++numeric;
      if (column.alpha + column.digits + column.points == 0) ++symbols;
    }
  }
  // A list whose marks stand apart from its items makes a column of marks beside a column of text, and two lists
  // side by side make two such pairs: a table's columns of text stand beside columns of figures or other text.
  const auto marks_column = [](const Column& column) {
    const int lines = static_cast<int>(column.bands.size());
    return lines >= kFewestRows && kMarkLinesShareOfList * lines <= kMarkLinesShareOfAll * column.markLines;
  };
  const auto textual_column = [](const Column& column) { return column.alpha > column.letters / 4; };
  bool marks = false, list = true;
  for (size_t c = 0; c < columns.size() && list; ++c) {
    if (marks_column(columns[c])) {
      marks = true;
      list = c + 1 < columns.size() && !marks_column(columns[c + 1]);
    } else {
      list = textual_column(columns[c]);
    }
  }
  if (marks && list) return false;
  // Columns of nothing but signs, with no more text columns than those beside a leading text column, are decoration.
  const int leading_textual = columns.front().alpha > columns.front().letters / 4 ? 1 : 0;
  if (numeric > 0 && numeric == symbols && textual - leading_textual <= symbols) return false;
  // Columns of running text side by side are a page set in columns.
  if (numeric == 0 && prose_like > 0) return false;
  // The columns must share their rows.
  const int rows = std::ranges::max(column_rows);
  int aligned = 0, lines = 0;
  for (const Column& column : columns) {
    lines += static_cast<int>(column.bands.size());
    for (const LineBand& band : column.bands) {
      const bool shared = std::ranges::any_of(columns, [&](const Column& other) {
        return &other != &column && std::ranges::any_of(other.bands, [&](const LineBand& other_band) {
          return ShareRow(band, other_band, tolerance);
        });
      });
      if (shared) ++aligned;
    }
  }
  // A table has rows in at least two of its columns, and at least three of them: a line of spaced words is a heading.
  const int columns_with_rows =
      static_cast<int>(std::ranges::count_if(column_rows, [](int column_row_count) { return column_row_count >= 2; }));
  if (rows < kFewestRows || columns_with_rows < 2) return false;
  if (2 * aligned < lines) return false;
  // Columns of entries, as an index's or a list's, run at their own pitch: a heading, a sub-entry or a blank line in
  // one shifts its lines against the next, and the middles of its lines meet those beside them by chance, their tops
  // and bottoms seldom. The cells of a long table's rows stand level. A form sets its values a little off the labels
  // beside them, but draws boxes or rules for them.
  if (rows >= kFewestEntryRows && !HasRuleLinesIn(table, rect)) {
    int level = 0;
    for (const Column& column : columns) {
      for (const LineBand& band : column.bands) {
        level += std::ranges::any_of(columns, [&](const Column& other) {
          return &other != &column && std::ranges::any_of(other.bands, [&](const LineBand& other_band) {
            return StandLevel(band, other_band);
          });
        });
      }
    }
    if (2 * level < lines) return false;
  }
  // Words of running text stand across any gap that its lines happen to leave; those of a table keep clear of the
  // lines between its columns.
  int crossings = 0;
  for (const int x : splitters) {
    for (const NGCOLSTAT& event : events) {
      const NGITEM& item = table.Item(event.item);
      if (item.rect.bottom <= table.headerBottom || !item.IsText() || !Within(item.rect, rect)) continue;
      if (item.rect.left >= x || item.rect.right <= x) continue;
      for (const int w : table.WordsOf(event.item)) {
        const NGWORD& word = table.Word(w);
        if (word.rect.top < table.headerBottom) continue;
        if (word.rect.left < x && word.rect.right > x) ++crossings;
      }
    }
  }
  if (kMostCrossingShare * crossings > lines) return false;
  // Columns too close together are one column set ragged.
  for (size_t c = 1; c < columns.size(); ++c) {
    if (columns[c].left - columns[c - 1].right < table.resolutionX / 10) return false;
  }
  return true;
}

void ReplaceLineSplitters(NGTABLE& table, CTable& grid, const RECT& rect, std::span<const int> splitters) {
  if (splitters.empty()) return;
  const int height = rect.bottom - rect.top;
  // A twelfth of an inch across and down, which on a fax page are not the same number of pixels.
  const int reach_across = table.resolutionX / 12, reach_down = table.resolutionY / 12;
  const int band = table.resolutionX / 24, inset = table.resolutionY / 24;
  for (const int entry : splitters) {
    if (entry > 0) grid.DeleteVSplitter(entry, 0, height);
  }
  for (const int entry : splitters) {
    const int a = std::abs(entry);
    for (const RECLINE& line : table.vLines) {
      const int x = MiddleUp(line.x1, line.x2) - rect.left;
      if (std::abs(x - a) > reach_across) continue;
      const int top = std::max(line.y1 - static_cast<int>(rect.top), 0);
      const int bottom = std::min(line.y2 - static_cast<int>(rect.top), height);
      if (bottom - top < reach_down) continue;
      const int from = table.headerLineStyle == LS_OTHER && table.vLinesIntoHeader == 0 &&
                               std::abs(line.y1 - table.headerBottom) <= inset
                           ? 0
                           : top + inset;
      grid.SelectCells({a - band, from, a + band, bottom - inset}, false);
      grid.SplitCells(true, a, LineOf(line));
      grid.EndSelection();
    }
  }
}

void RemoveSplittersThroughWords(NGTABLE& table, CTable& grid, std::span<const NGCOLSTAT> events, const RECT& rect) {
  if (events.size() < 2) return;
  const int d = table.resolutionX / 20;
  for (size_t k = 1; k < events.size(); ++k) {
    if (events[k].splitX >= 0) continue;
    const int x = -events[k].splitX + rect.left;
    for (int i = table.xHead; i != kNoIndex; i = table.Item(i).nextX) {
      const NGITEM& item = table.Item(i);
      if (item.rect.left > x - d) break;
      if (item.rect.bottom < rect.top || item.rect.top > rect.bottom || item.rect.right < x + d) continue;
      grid.DeleteVSplitter(x - rect.left, item.rect.top + 1 - rect.top, item.rect.bottom - 1 - rect.top);
    }
  }
}

bool NeedsCellBuild(const NGTABLE& table, std::span<const NGCOLSTAT> events, int split_count) {
  if (split_count < 2 && !(split_count == 1 && table.zoneGiven)) return true;
  int numeric_lines = 0, textual_lines = 0, column_lines = 0, column_letters = 0, column_alpha = 0;
  int numeric_columns_lines = 0, textual_columns_lines = 0;
  bool numeric_columns = false;
  for (int k = static_cast<int>(events.size()) - 1; k >= 0; --k) {
    const NGCOLSTAT& event = events[k];
    const NGITEM& item = table.Item(event.item);
    if (item.IsNumeric()) {
      numeric_lines = std::max(numeric_lines, event.lines);
    } else {
      textual_lines = std::max(textual_lines, event.lines);
    }
    column_lines = std::max(column_lines, event.lines + event.otherLines);
    column_letters += item.letterCount, column_alpha += item.alphaCount;
    if (event.splitX != 0 || k == 0) {
      if (column_alpha > column_letters / 4) {
        textual_columns_lines = std::max(textual_columns_lines, column_lines);
      } else {
        numeric_columns = true;
        numeric_columns_lines = std::max(numeric_columns_lines, column_lines);
      }
      column_lines = column_letters = column_alpha = 0;
    }
  }
  if (numeric_columns) return 2 * numeric_columns_lines >= 3 * split_count || 7 * numeric_lines > 8 * split_count;
  const bool small = textual_lines <= split_count || textual_columns_lines <= 2 * split_count;
  if (table.pageIsOneTable) return !small;
  if (table.zoneGiven && (split_count > 2 || textual_columns_lines + 1 <= 4 * split_count)) return false;
  return !small;
}

}  // namespace velmora
