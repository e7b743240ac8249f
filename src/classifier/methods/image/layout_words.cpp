/*
 * Turns the line rectangles of a page into a reading order, and the ordered lines into
 * seven-letter words. GroupLettersIntoLines finds lines in letters, while BuildZoneRecords assigns
 * given lines to zones. OrderTextLines or OrderZoneRecords then measures the lines, chains the
 * records and sorts them in place. EncodeLayoutWords comes last, because it needs that order, the
 * chain marks and the statistics in OrderedLines. Records hold indexes into the span of lines, so
 * ordering and encoding need the same span.
 */
#include "classifier/methods/image/layout_words.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "geometry/rect.h"
#include "support/error.h"

namespace velmora::DC {
namespace {

// The end flags at which a line of letters can end; a word end ends it only before a wide gap.
constexpr uint16_t kLineBreakFlags = POS_LINE_END | POS_WORD_END | POS_ZONE_END | POS_PAGE_END | POS_CELL_END;
constexpr uint16_t kHardEndFlags = POS_LINE_END | POS_ZONE_END | POS_PAGE_END | POS_CELL_END;
constexpr char16_t kSpace = u' ';
// A gap between words wider than this share of an inch splits the line.
constexpr int kWordGapDivisor = 3;

constexpr int kHistogramSize = 20000;
// Only this many smallest heights, gaps and indentations take part in the modes.
constexpr int kModeRange = 2000;
constexpr int kSharedIndentLines = 2;
constexpr int kRightEdgeLines = 3;
// Prepare raises the mode gap to at least this, also when no gap was counted and the mode is -1.
constexpr int kSmallestGap = 5;

// Lines of the left column start within this share of the text block's width from its left.
constexpr int kBandNumerator = 2;
constexpr int kBandDenominator = 5;
constexpr int kZoneChainRetries = 4;
constexpr int kZoneStartDistance = 100000;
constexpr int kZoneNextDistance = 10000;
constexpr double kLineStartDistance = 100000.0;
constexpr double kLineNextDistance = 10000.0;
// Vertical offsets weigh five times as much as horizontal ones in the distance to the next line.
constexpr double kVerticalWeight = 25.0;
constexpr double kFarthestFollower = 350.0;
// A later free line replaces the topmost pick only when it is this much higher.
constexpr int kHigherBy = 20;

// The page's thirds are counted on an A4 page at 300 dpi, 3508 pixels high.
constexpr int kReferencePageHeight = 3508;
constexpr int kReferenceDpi = 300;
constexpr int kFirstThirdDivisor = 900;
// A line is high at more than 1.5 times the mode height, and a gap is a break at more than 4 mode gaps.
constexpr int kHighNumerator = 60;
constexpr int kHighDenominator = 40;
constexpr int kBreakGaps = 4;
constexpr int kLongNumerator = 25;
constexpr int kMiddleNumerator = 15;
constexpr int kWidthDenominator = 40;
constexpr int kShortDivisor = 8;

bool InBand(const TextLine& record, int blockLeft, int band) { return record.rect.left - blockLeft < band; }

// Gives the index with the highest count. With equal counts at 20 and 24 it returns 24 if
// `lastOfEquals` is set, else 20. When nothing was counted the result is the last index of the
// range or -1, respectively.
int FirstIndex(std::span<const int> counts, bool lastOfEquals) {
  int best = lastOfEquals ? kModeRange - 1 : -1;
  int bestCount = 0;
  for (int i = 0; i < kModeRange; ++i)
    if (counts[i] > bestCount || (lastOfEquals && counts[i] == bestCount && counts[i] > 0)) {
      best = i;
      bestCount = counts[i];
    }
  return best;
}

// Looks from the right for three adjacent pixel columns in which at least three lines end. With a
// block right of 2000 and lines ending at 1900, 1901 and 1902 the margin is 1902. A margin below
// three quarters of the block's right, here 1500, is dropped for the block's right itself.
int RightMargin(std::span<const RECT> lines, int blockRight) {
  std::vector<int> rights(static_cast<size_t>(std::max(0, 2 * blockRight)), 0);
  for (const RECT& line : lines)
    if (line.right > blockRight / 2 && line.right < kHistogramSize && line.right < static_cast<int>(rights.size()))
      ++rights[line.right];
  int margin = blockRight;
  for (int p = blockRight; p >= 3; --p)
    if (p < static_cast<int>(rights.size()) && rights[p - 2] + rights[p - 1] + rights[p] >= kRightEdgeLines) {
      margin = p;
      break;
    }
  return margin < 3 * blockRight / 4 ? blockRight : margin;
}

// Moves the first record of the left band, the topmost, to the front and starts the chain with it.
void StartChain(std::vector<TextLine>& records, int blockLeft, int band) {
  // Stays 0 when no record lies in the band, so the chain then starts with the record already in
  // front. The list must not be empty.
  size_t first = 0;
  bool found = false;
  for (size_t i = 0; i < records.size(); ++i)
    if (InBand(records[i], blockLeft, band) && (!found || records[i].rect.top < records[first].rect.top)) {
      first = i;
      found = true;
    }
  // Rotating, unlike swapping, keeps the other records in their relative order, on which the later
  // scans depend.
  std::rotate(records.begin(), records.begin() + static_cast<ptrdiff_t>(first),
              records.begin() + static_cast<ptrdiff_t>(first) + 1);
  records.front().assigned = true;
  records.front().order = 0;
}

// Sorts by order, keeping records that never joined after all others, and numbers those from `next` on.
void SortByOrder(std::vector<TextLine>& records, int next) {
  std::stable_sort(records.begin(), records.end(),
                   [](const TextLine& a, const TextLine& b) { return a.order < b.order; });
  for (TextLine& record : records)
    if (record.order == TextLine::kUnordered) record.order = next++;
}

OrderedLines Prepare(std::span<const RECT> lines) {
  OrderedLines ordered;
  ordered.statistics = ComputeLineStatistics(lines, ordered.block);
  ordered.statistics.modeGap = std::max(ordered.statistics.modeGap, kSmallestGap);
  return ordered;
}

int Band(const TextBlock& block) { return kBandNumerator * block.Width() / kBandDenominator; }

struct Previous {
  RECT rect;
  int centre;

  explicit Previous(const RECT& rect) : rect(rect), centre((rect.left + rect.right) / 2) {}
};

double FollowerDistance(const Previous& previous, const RECT& candidate) {
  const double dy = candidate.top - previous.rect.bottom;
  const double dl = candidate.left - previous.rect.left;
  const double dr = candidate.right - previous.rect.right;
  const double dc = (candidate.left + candidate.right) / 2 - previous.centre;
  const double centred = std::trunc(std::sqrt(dc * dc + kVerticalWeight * dy * dy));
  const double leftAligned = std::trunc(std::sqrt(dy * dy + kVerticalWeight * dl * dl));
  const double rightAligned = std::trunc(std::sqrt(dr * dr + kVerticalWeight * dy * dy));
  return std::min({centred, leftAligned, rightAligned});
}

char16_t ThirdLetter(int offset, int firstThird, int secondThird) {
  return offset <= firstThird ? u'1' : offset <= secondThird ? u'2' : u'3';
}

// Splits the column span into quarters. For a span of 800, indents of 150, 300, 500 and 700 give
// E, C, D and R, and a negative indent gives E too.
char16_t IndentLetter(int indent, int span) {
  return indent < span / 4 ? u'E' : indent < span / 2 ? u'C' : indent < 3 * span / 4 ? u'D' : u'R';
}

char16_t WidthLetter(int width, int blockWidth) {
  if (width > kLongNumerator * blockWidth / kWidthDenominator) return u'L';
  if (width > kMiddleNumerator * blockWidth / kWidthDenominator) return u'M';
  return width > blockWidth / kShortDivisor ? u'S' : u'X';
}

}  // namespace

// Walks the letters once, with `start` at the first letter of the line being built. At 300 dpi the
// widest gap inside a line is 100 pixels, so a word ending at 500 is parted from one starting at
// 620 but not from one at 580.
std::vector<LetterLine> GroupLettersIntoLines(std::span<const LETTER> letters, int resolution) {
  std::vector<LetterLine> lines;
  const int count = static_cast<int>(letters.size());
  const int widestGap = resolution / kWordGapDivisor;
  int start = 0;
  for (int i = 0; i < count; ++i) {
    const LETTER& letter = letters[i];
    if ((letter.layout & kLineBreakFlags) == 0) continue;
    if (letter.layout & POS_WORD_END) {
      // Spaces after the word are passed over, so the gap is measured to the next other letter.
      // When the search runs out it falls back to the last letter, which keeps `next` in range.
      int next = i + 1;
      while (next <= count - 2 && letters[next].code == kSpace) ++next;
      if (next > count - 2 || letters[next].code == kSpace) next = count - 1;
      if (letters[next].left - (letter.left + letter.width) > widestGap) {
        lines.push_back({start, i, i - start + 1});
        start = next;
        i = next - 1;
      }
      continue;
    }
    if (letter.layout & kHardEndFlags) {
      lines.push_back({start, i, i - start + 1});
      start = i + 1;
    }
  }
  return lines;
}

LineStatistics ComputeLineStatistics(std::span<const RECT> lines, TextBlock& block) {
  block = {INT_MAX, INT_MAX, 0, 0};
  for (const RECT& line : lines) {
    block.left = std::min(block.left, line.left);
    block.top = std::min(block.top, line.top);
    block.right = std::max(block.right, line.right);
    block.bottom = std::max(block.bottom, line.bottom);
  }
  std::vector<int> heights(kHistogramSize, 0), indents(kHistogramSize, 0), gaps(kHistogramSize, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int height = lines[i].bottom - lines[i].top;
    if (height >= 0 && height < kHistogramSize) ++heights[height];
    const int indent = lines[i].left - block.left;
    // Indentation 0 is not counted, or the lines at the block's own left edge could pass for a
    // shared indentation.
    if (indent >= 1 && indent < kHistogramSize) ++indents[indent];
    if (i == 0) continue;
    // Measured to the preceding line of the span, so the result depends on the sequence of the
    // lines. Overlaps and jumps back up the page give values below 1 and are left out.
    const int gap = lines[i].top - lines[i - 1].bottom;
    if (gap >= 1 && gap < kHistogramSize) ++gaps[gap];
  }
  LineStatistics statistics;
  for (int k = 0; k < kModeRange; ++k)
    if (indents[k] >= kSharedIndentLines) {
      statistics.firstIndent = k;
      break;
    }
  statistics.rightMargin = RightMargin(lines, block.right);
  statistics.modeHeight = FirstIndex(heights, true);
  statistics.modeGap = FirstIndex(gaps, false);
  return statistics;
}

// Joins zones one by one, each time the nearest free one further on in the list, measured from the
// bottom left corner of the zone joined last to the candidate's top left. From left 100 and bottom
// 500 to left 130 and top 540 the distance is 50.
RECERR OrderZoneRecords(std::span<const RECT> lines, std::vector<TextLine>& records, OrderedLines& ordered) {
  ordered = Prepare(lines);
  std::erase_if(records, [](const TextLine& record) { return record.items.empty(); });
  if (records.empty()) return NO_TXT_WARN;
  const int left = ordered.block.left;
  const int band = Band(ordered.block);
  StartChain(records, left, band);

  int next = 1, retries = 0;
  bool allAssigned = true;
  RECT previous = records.front().rect;
  int distance = kZoneStartDistance;
  const int count = static_cast<int>(records.size());
  for (int i = 0; i < count && InBand(records[i], left, band); ++i) {
    allAssigned = allAssigned && records[i].assigned;
    int best = -1;
    for (int j = i + 1; j < count; ++j) {
      const TextLine& candidate = records[j];
      if (candidate.assigned || !InBand(candidate, left, band) || candidate.rect.top <= previous.top) continue;
      const double dx = candidate.rect.left - previous.left, dy = candidate.rect.top - previous.bottom;
      const int d = static_cast<int>(std::trunc(std::sqrt(dx * dx + dy * dy)));
      if (d < distance) {
        best = j;
        distance = d;
      }
    }
    if (best >= 0) {
      records[best].assigned = true;
      records[best].order = next++;
      previous = records[best].rect;
      distance = kZoneNextDistance;
    } else if (retries <= kZoneChainRetries && !allAssigned) {
      // The inner scan sees only records after `i`, so zones passed over earlier can join only in
      // a new pass from the front. The loop's increment turns -1 into 0.
      i = -1;
      previous = records.front().rect;
      ++retries;
      allAssigned = true;
      distance = kZoneNextDistance;
    }
  }
  // Zones numbered after this one are not in the chain, so EncodeLayoutWords takes no following
  // line for the record with this order.
  ordered.lastChained = next - 1;
  SortByOrder(records, next);
  return REC_OK;
}

RECERR OrderTextLines(std::span<const RECT> lines, std::vector<TextLine>& records, OrderedLines& ordered) {
  ordered = Prepare(lines);
  if (records.empty()) return NO_TXT_WARN;
  const int left = ordered.block.left;
  const int width = ordered.block.Width();
  int band = Band(ordered.block);
  StartChain(records, left, band);
  records.front().chainStart = true;

  const int count = static_cast<int>(records.size());
  // Reaching the record that is last in the list ends the ordering. Rectangles are compared, so
  // another record with the same rectangle ends it too.
  const RECT chainEndRect = records.back().rect;
  const auto isLast = [&](int index) { return records[index].rect == chainEndRect; };
  Previous previous(records.front().rect);
  int next = 1;
  double distance = kLineStartDistance;
  int current = 0;
  int i = 0;
  // Gives up on the current record: a later one becomes current, unless the chain has reached its end.
  const auto moveOn = [&] {
    if (!isLast(current)) ++current;
  };
  while (true) {
    if (!InBand(records[current], left, band)) {
      // No follower can be looked for from outside the band; treating that like a failed chain start lets the
      // ordering end even when the band is empty.
      moveOn();
    } else {
      int best = -1;
      for (int j = i + 1; j < count; ++j) {
        const TextLine& candidate = records[j];
        if (candidate.assigned || !InBand(candidate, left, band) || candidate.rect.top <= previous.rect.bottom)
          continue;
        const double d = FollowerDistance(previous, candidate.rect);
        if (d < distance) {
          best = j;
          distance = d;
        }
      }
      if (best >= 0 && distance < kFarthestFollower) {
        records[best].assigned = true;
        records[best].order = next++;
        previous = Previous(records[best].rect);
        current = i = best;
        distance = kLineNextDistance;
      } else {
        // When no follower is near enough, a new chain starts at the topmost free line, first in
        // the left band and then across the full block. `band` widens with it, or a line further
        // right could get no followers.
        int found = FindTopmostFreeLine(records, left, Band(ordered.block));
        if (found < 0) found = FindTopmostFreeLine(records, left, width);
        if (found >= 0) {
          // The marks stay with the records through the sort and tell EncodeLayoutWords where
          // lines next to each other in the list are not neighbours on the page.
          records[current].chainEnd = true;
          TextLine& started = records[found];
          started.assigned = true;
          started.chainStart = true;
          started.order = next++;
          previous = Previous(started.rect);
          current = i = found;
          band = width;
          distance = kLineNextDistance;
          if (InBand(started, left, band)) continue;
        } else {
          moveOn();
        }
      }
    }
    // Once at most one record has no number, SortByOrder can place it without a further search.
    if (next >= count - 1 || isLast(current)) break;
  }
  SortByOrder(records, next);
  records.back().chainEnd = true;
  return REC_OK;
}

// With tops at 100, 85 and 70 the first is picked, 85 is not more than 20 higher, and 70 replaces
// it. Lines of one row with slightly uneven tops thus keep the sequence of the list.
int FindTopmostFreeLine(std::span<const TextLine> records, int blockLeft, int bandWidth) {
  int pick = -1;
  for (size_t i = 0; i < records.size(); ++i) {
    const TextLine& record = records[i];
    if (record.assigned || record.rect.left - blockLeft >= bandWidth) continue;
    if (pick < 0 || record.rect.top < records[pick].rect.top - kHigherBy) pick = static_cast<int>(i);
  }
  return pick;
}

// The edges count as inside, but a line that crosses a zone's border does not belong to it. Zones
// that overlap can hold the same line, and a zone without lines still gets a record.
std::vector<TextLine> BuildZoneRecords(std::span<const ZoneBox> zones, std::span<const RECT> lines) {
  std::vector<TextLine> records;
  for (const ZoneBox& zone : zones) {
    if (zone.type != ZT_FLOW && zone.type != ZT_TABLE) continue;
    std::vector<int> inside;
    for (size_t i = 0; i < lines.size(); ++i) {
      const RECT& line = lines[i];
      if (line.left >= zone.rect.left && line.top >= zone.rect.top && line.right <= zone.rect.right &&
          line.bottom <= zone.rect.bottom)
        inside.push_back(static_cast<int>(i));
    }
    records.emplace_back(zone.rect, std::move(inside));
  }
  return records;
}

std::vector<std::u16string> EncodeLayoutWords(std::span<const TextLine> records, std::span<const RECT> lines,
                                              const OrderedLines& ordered, LineSource source, const PageFrame& frame) {
  const int pageHeight =
      frame.edgesCleared ? kReferencePageHeight + frame.keptBottom - frame.imageHeight : kReferencePageHeight;
  // At 300 dpi and the full height the thirds end at 1169 and 2338 pixels below the block's top.
  const int firstThird = pageHeight * frame.resolution / kFirstThirdDivisor;
  const int secondThird = pageHeight * frame.resolution / kReferenceDpi * 2 / 3;
  const LineStatistics& statistics = ordered.statistics;
  const TextBlock& block = ordered.block;
  const int height = statistics.modeHeight;
  const int highLine = kHighNumerator * height / kHighDenominator;
  const int columnSpan = statistics.rightMargin - (block.left + statistics.firstIndent) - height;
  // A mode gap of 12 gives 48: a gap of 30 counts as close, B, and one of 60 as a break, S.
  const int breakGap = kBreakGaps * statistics.modeGap;
  const int recordCount = static_cast<int>(records.size());

  std::vector<std::u16string> words;
  const RECT* previous = nullptr;
  for (int r = 0; r < recordCount; ++r) {
    const TextLine& record = records[r];
    // OrderZoneRecords sets no chain starts, so with zones the last line of one zone precedes the
    // first line of the next.
    if (record.chainStart) previous = nullptr;
    for (size_t item = 0; item < record.items.size(); ++item) {
      const RECT& line = lines[record.items[item]];
      const RECT* following = nullptr;
      if (source == LineSource::Zones && item + 1 < record.items.size()) {
        following = &lines[record.items[item + 1]];
      } else if (r + 1 < recordCount && !records[r + 1].items.empty()) {
        const bool endsHere = source == LineSource::Letters
                                  ? record.chainEnd
                                  : record.order == ordered.lastChained || record.order >= recordCount - 1;
        if (!endsHere) following = &lines[records[r + 1].items.front()];
      }

      std::u16string word(7, u' ');
      word[0] = ThirdLetter(line.top - block.top, firstThird, secondThird);
      word[1] = IndentLetter(line.left - block.left - statistics.firstIndent, columnSpan);
      // Left edges up to one mode height apart count as aligned. Without a previous line the
      // letter is A, and the letter for the gap above is S.
      word[2] = previous && std::abs(line.left - previous->left) <= height ? u'I' : u'A';
      word[3] = WidthLetter(line.right - line.left, block.Width());
      word[4] = line.bottom - line.top > highLine ? u'H' : u'N';
      word[5] = previous && std::abs(line.top - previous->bottom) <= breakGap ? u'B' : u'S';
      word[6] = following && std::abs(following->top - line.bottom) <= breakGap ? u'B' : u'S';
      words.push_back(std::move(word));
      previous = &line;
    }
  }
  return words;
}

}  // namespace velmora::DC
