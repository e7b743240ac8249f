// Legal pleading paper: the column of line numbers down the margin, and the caption box of the parties.
#include <velmora/characters.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/tools/trimmed_mean.h"
#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_words.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr int kNumberLetters = 5;
constexpr int kMostPitchDispersion = 18;
constexpr int kTopWords = 6;
constexpr int kLineOneOffset = 22;  // pixels from the estimated top of line 1 to that of its number
constexpr int kColumnReach = 22;
constexpr int kTableCellRoom = 32;

// Measures of the caption box; the divisors give fractions of an inch of the resolution.
constexpr int kSeparatorReachInches = 3;   // how far right of the defendant a separating rule may stand
constexpr int kLeastSeparatorDivisor = 8;  // the least width of a separator column of signs
constexpr int kSeparatorPushDivisor = 6;   // how far a separator column may push the box's bottom down
constexpr int kTitleReachDivisor = 2;      // how far past the caption's centre a title reaches on both sides
constexpr int kSameLengthDivisor = 4;      // rules this close in length close one box
constexpr int kRuleInsetDivisor = 3;       // how far inside the ends of the rule under the caption its cells lie
constexpr int kRuleBandDivisor = 12;       // the band above the box's bottom where those cells end
constexpr int kMostTitleLetters = 2;       // a centred block needs more letters than this to be a title
constexpr int kLoneRowDepth = 1;           // a row where one block stands alone

// The caption box and what splits it; -1 where nothing was found.
struct CaptionBox {
  RECT box{};
  int separatorLeft = -1, separatorRight = -1, separatorTop = -1, separatorBottom = -1;
  int ruleLeft = -1, ruleRight = -1;
  int dashedLength = 0;  // of a dashed or dotted rule that closes the box
  bool HasRule() const { return ruleLeft >= 0; }
  bool HasSeparator() const { return separatorLeft >= 0; }
};

// The profiles of the whole page, or of the table area when the margins hold edge blocks or line numbers.
struct CaptionProfiles {
  std::vector<NGROWSTAT> rows;
  std::vector<NGCOLACC> accumulators;
  std::vector<NGCOLSTAT> events;
};

int RowOf(std::span<const NGROWSTAT> rows, int item) {
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    if (rows[i].item == item) return static_cast<int>(i);
  }
  return kNoIndex;
}

// The first plaintiff or petitioner block and the last defendant or respondent block of the page.
std::pair<int, int> FindCaptionParties(const NGTABLE& table) {
  int plaintiff = kNoIndex, defendant = kNoIndex;
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    if (table.Item(i).kind == kPlaintiffBlock && plaintiff == kNoIndex) plaintiff = i;
    if (table.Item(i).kind == kDefendantBlock) defendant = i;
  }
  return {plaintiff, defendant};
}

CaptionProfiles BuildCaptionProfiles(NGTABLE& table) {
  CaptionProfiles profiles;
  const int n = table.itemCount;
  profiles.rows.assign(n + 1, {});
  profiles.accumulators.assign(n + 1, {});
  LinkItemsBelow(table, profiles.rows);
  SortItemsByLeft(table);
  LinkItemsRight(table, profiles.accumulators);
  int density = 0;
  BuildRowProfile(table, profiles.rows, nullptr, &density);
  const int column_maximum = BuildColumnProfile(table, profiles.accumulators, profiles.events, nullptr);
  if (EstimateTableArea(table, profiles.rows, profiles.events, density, column_maximum)) {
    BuildRowProfile(table, profiles.rows, &table.tableRect, nullptr);
  }
  return profiles;
}

// The first solid rule under the defendant that spans it closes the box.
void FindBottomRule(const NGTABLE& table, const RECT& d, CaptionBox& caption) {
  for (auto line = table.hLines.rbegin(); line != table.hLines.rend(); ++line) {
    const int y = (line->y1 + line->y2) / 2;
    if (y > d.bottom && y < d.bottom + table.resolutionY && line->x1 <= d.left && line->x2 >= d.right) {
      caption.box.bottom = y, caption.ruleLeft = line->x1, caption.ruleRight = line->x2;
      return;
    }
  }
}

// An upright rule right of the parties that runs beside both of them separates the names from the case.
void FindSeparatorRule(const NGTABLE& table, const RECT& p, const RECT& d, CaptionBox& caption) {
  const int reach = std::min(d.right + kSeparatorReachInches * table.resolutionX, 2 * table.imageWidth / 3);
  for (const RECLINE& line : table.vLines) {
    const int x = (line.x1 + line.x2) / 2;
    if (x <= d.right || x >= reach || line.y1 > p.top || line.y2 < d.bottom) continue;
    caption.separatorLeft = caption.separatorRight = x;
    caption.separatorTop = line.y1, caption.separatorBottom = line.y2;
    if (line.y1 < p.top && line.y2 > d.bottom) {
      caption.box.top = line.y1;
      if (!caption.HasRule()) caption.box.bottom = line.y2;
    }
    return;
  }
}

// Without a solid rule under the defendant, a dashed or dotted one in the same band closes the box; otherwise the
// box takes in the rows of several blocks that follow within an inch, up to the first row of one block.
void CloseCaptionBelow(const NGTABLE& table, std::span<const NGROWSTAT> rows, int defendant, CaptionBox& caption) {
  const RECT& d = table.Item(defendant).rect;
  for (const RECLINE& line : table.thirdLines) {
    const int y = (line.y1 + line.y2) / 2;
    if (y > d.bottom && y < d.bottom + table.resolutionY && line.x1 <= d.right && line.x2 >= d.left) {
      caption.box.bottom = y;
      caption.dashedLength = line.x2 - line.x1;
      return;
    }
  }
  caption.box.bottom = d.bottom + 1;
  const int n = static_cast<int>(rows.size()) - 1;
  for (int i = RowOf(rows, defendant) + 1; i > 0 && i < n; ++i) {
    const NGITEM& item = table.Item(rows[i].item);
    if (rows[i].inside != 0 || item.kind == kLineNumbers) continue;
    if (item.rect.top > d.bottom + table.resolutionX || rows[i].depth == kLoneRowDepth) break;
    caption.box.bottom = std::max(caption.box.bottom, static_cast<int>(item.rect.bottom));
  }
}

// Without a separating rule, a column of signs beside the parties (such as right parentheses) separates them: of the
// blocks of one sign per line, the one with the most lines.
void FindSeparatorColumn(const NGTABLE& table, std::span<const NGCOLSTAT> events, const RECT& p, const RECT& d,
                         CaptionBox& caption) {
  int most_lines = 0;
  for (const NGCOLSTAT& event : events) {
    const NGITEM& item = table.Item(event.item);
    if (!item.IsText() || item.rect.bottom < p.top || item.rect.top > d.bottom || item.rect.left <= p.right ||
        3 * item.rect.right >= 2 * table.imageWidth || item.letterCount != item.lineCount || item.alphaCount > 0 ||
        item.digitCount > 0 || item.lineCount <= most_lines) {
      continue;
    }
    most_lines = item.lineCount;
    const int grow = std::max(0, (table.resolutionX / kLeastSeparatorDivisor - item.Width() + 1) / 2);
    caption.separatorLeft = item.rect.left - grow, caption.separatorRight = item.rect.right + grow;
    caption.separatorTop = item.rect.top, caption.separatorBottom = item.rect.bottom;
  }
  if (caption.HasSeparator() && !caption.HasRule() && caption.separatorBottom > caption.box.bottom) {
    caption.box.bottom =
        std::min(caption.separatorBottom + 1, caption.box.bottom + table.resolutionY / kSeparatorPushDivisor);
  }
}

// A block centred over the caption and reaching well past its centre on both sides: the court's title.
bool IsTitleOver(const NGTABLE& table, const NGITEM& item, const RECT& box) {
  const int reach = table.resolutionX / kTitleReachDivisor;
  const int centre = (box.left + box.right) / 2;
  return std::abs((item.rect.left + item.rect.right) / 2 - centre) <= table.resolutionX &&
         item.rect.left < centre - reach && item.rect.right > centre + reach && item.letterCount > kMostTitleLetters &&
         item.letterCount > item.lineCount;
}

// The lowest rule above the box and below the title: a solid one that spans the plaintiff, or a dashed one as long
// as the one under the box.
int FindTopRule(const NGTABLE& table, const RECT& p, const CaptionBox& caption, int title_bottom) {
  int rule = INT32_MIN;
  for (const RECLINE& line : table.hLines) {
    const int y = (line.y1 + line.y2) / 2;
    if (y < caption.box.top && y > title_bottom && line.x1 <= p.left && line.x2 >= p.right) rule = std::max(rule, y);
  }
  if (caption.dashedLength > 0) {
    for (const RECLINE& line : table.thirdLines) {
      const int y = (line.y1 + line.y2) / 2;
      if (y < caption.box.top && y > title_bottom &&
          std::abs((line.x2 - line.x1) - caption.dashedLength) <= table.resolutionX / kSameLengthDivisor) {
        rule = std::max(rule, y);
      }
    }
  }
  return rule;
}

// The box's top: over the rows above the plaintiff that hold a single block, up to the court's title, and no higher
// than a rule between them, which then is the top.
void FindCaptionTop(const NGTABLE& table, std::span<const NGROWSTAT> rows, int plaintiff, CaptionBox& caption) {
  const RECT& p = table.Item(plaintiff).rect;
  caption.box.top = (caption.HasSeparator() ? std::min(p.top, caption.separatorTop) : p.top) - 1;
  const int first = RowOf(rows, plaintiff);
  int title_bottom = INT32_MIN;
  for (int i = first - 1; i >= 0; --i) {
    const NGITEM& item = table.Item(rows[i].item);
    if (rows[i].inside == 0 && item.kind != kLineNumbers && IsTitleOver(table, item, caption.box)) {
      title_bottom = item.rect.bottom;
      break;
    }
  }
  const int rule = FindTopRule(table, p, caption, title_bottom);
  if (rule > INT32_MIN) {
    caption.box.top = rule;
    return;
  }
  for (int i = first - 1; i >= 0; --i) {
    const NGITEM& item = table.Item(rows[i].item);
    if (rows[i].inside != 0 || item.kind == kLineNumbers) continue;
    if (item.rect.bottom <= title_bottom) break;
    if (rows[i].depth <= kLoneRowDepth) caption.box.top = std::min(caption.box.top, item.rect.top - 1);
  }
}

// Finds the caption's top and bottom between the left and right that the box holds, its separator and the rule
// under it.
void LocateCaptionBox(const NGTABLE& table, std::span<const NGROWSTAT> rows, std::span<const NGCOLSTAT> events,
                      int plaintiff, int defendant, CaptionBox& caption) {
  const RECT& p = table.Item(plaintiff).rect;
  const RECT& d = table.Item(defendant).rect;
  FindBottomRule(table, d, caption);
  FindSeparatorRule(table, p, d, caption);
  if (caption.box.bottom < 0) CloseCaptionBelow(table, rows, defendant, caption);
  if (!caption.HasSeparator()) FindSeparatorColumn(table, events, p, d, caption);
  FindCaptionTop(table, rows, plaintiff, caption);
}

// Splits the names from the case: at both edges of a separator column, or along a separating rule.
void SplitAtSeparator(CTable& grid, const CaptionBox& caption) {
  const RECT& box = caption.box;
  if (!caption.HasSeparator() || caption.separatorLeft <= box.left || caption.separatorRight >= box.right) return;
  if (caption.separatorLeft < caption.separatorRight) {
    grid.SplitCells(true, caption.separatorLeft - box.left, {});
    grid.SplitCells(true, caption.separatorRight - box.left, {});
  } else {
    grid.SplitCells(true, caption.separatorLeft - box.left, {1, LS_SOLID});
  }
}

// The rule under the caption becomes the bottom border of the cells above it.
void BorderAlongBottomRule(const NGTABLE& table, CTable& grid, const CaptionBox& caption) {
  if (!caption.HasRule()) return;
  const RECT& box = caption.box;
  const int inset = table.resolutionX / kRuleInsetDivisor, band = table.resolutionX / kRuleBandDivisor;
  const int height = box.bottom - box.top;
  const RECT under{caption.ruleLeft + inset - box.left, height - band, caption.ruleRight - inset - box.left, height};
  if (Split(grid.SelectCells(under, false))) grid.SplitCells(false, height, {1, LS_SOLID});
  grid.EndSelection();
}

int NumberOf(const NGTABLE& table, const NGWORD& word) {
  std::u16string digits;
  for (int i = 0; i < std::min(word.letterCount, kNumberLetters); ++i) {
    const char16_t code = table.letters[word.firstLetter + i].code;
    if (!ChrUIsDigit(code)) break;
    digits.push_back(code);
  }
  int value = 0;
  for (const char16_t digit : digits) value = 10 * value + (digit - u'0');
  return value;
}

bool AllDigits(const NGTABLE& table, int item) {
  for (const int w : table.WordsOf(item)) {
    const NGWORD& word = table.Word(w);
    for (int i = 0; i < word.letterCount; ++i) {
      if (!ChrUIsDigit(table.letters[word.firstLetter + i].code)) return false;
    }
  }
  return true;
}

RECERR InsertTableZone(NGTABLE& table, const RECT& rect, std::unique_ptr<CTable> grid, bool line_numbers) {
  CPage& page = *table.page;
  CZone zone;
  zone.type = ZT_TABLE;
  zone.rect = rect;
  if (!page.InsertOCRZone(page.OCRZoneCount(), zone)) {
    const RECERR error = LastError();
    return Failed(error) ? error : MEM_NOMEMORY_ERR;
  }
  const int index = page.OCRZoneCount() - 1;
  page.AttachTable2OCRZone(index, grid.release());
  if (line_numbers) page.SetOCRZoneZflags(index, kZoneLineNumbers, true);
  return REC_OK;
}

}  // namespace

RECERR FindPleadingLineNumbers(NGTABLE& table) {
  int best = kNoIndex, best_run = 0, best_pitch = 0;
  CMean best_pitches;
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    NGITEM& item = table.Item(i);
    if (!item.IsText() || !item.IsNumeric() || 4 * item.rect.right > table.imageWidth) continue;
    CMean pitches;
    int run = 0, steps = 0, previous_step = 0;
    std::vector<std::pair<int, int>> seen;  // number and top of each word
    for (const int w : table.WordsOf(i)) {
      NGWORD& word = table.Word(w);
      word.number = NumberOf(table, word);
      if (!seen.empty()) {
        const int step = word.number - seen.back().first;
        if (step > 0 && step == previous_step) {
          if (run == 0) {
            run = 1;
            steps = step;
            pitches.Add((seen.back().second - seen[seen.size() - 2].second) / step);
          }
          ++run;
          steps += step;
          pitches.Add((word.rect.top - seen.back().second) / step);
        }
        previous_step = step;
      }
      seen.emplace_back(word.number, word.rect.top);
    }
    item.mergeMark = run;
    item.stepSum = steps;
    if (run <= best_run) continue;
    int dispersion = 0, used = 0;
    const int mean = pitches.GetDisp(50, 1, 0, 1, dispersion, used);
    if (dispersion < std::min(mean / 4, kMostPitchDispersion)) {
      best = i, best_run = run, best_pitch = mean, best_pitches = pitches;
    }
  }
  if (best == kNoIndex || best_pitch <= 0 || best_run <= 1 || table.Item(best).stepSum % best_run != 0) return REC_OK;
  // The top of line 1, from the first few numbers.
  int top = -1;
  CMean tops;
  int taken = 0;
  for (const int w : table.WordsOf(best)) {
    const NGWORD& word = table.Word(w);
    if (taken == 0 && word.number == 1 && word.letterCount == 1) {
      top = word.rect.top;
      break;
    }
    tops.Add(word.rect.top - (word.number - 1) * best_pitch);
    if (++taken >= kTopWords) break;
  }
  const bool line_one_found = top >= 0;
  if (!line_one_found) top = tops.Get(0, 1, 33, 1) - kLineOneOffset;
  if (top < 0) return REC_OK;
  NGITEM& column = table.Item(best);
  column.kind = kLineNumbers;
  column.rect.top = top;
  if (!AllDigits(table, best) && (column.align & kAlignRight)) column.rect.right = column.avgRight;
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    NGITEM& item = table.Item(i);
    if (i == best || !item.IsText() || !item.IsNumeric() || 4 * item.rect.right > table.imageWidth) continue;
    if (!AllDigits(table, i) || item.lineCount != item.wordCount) continue;
    NGITEM& numbers = table.Item(best);
    if (item.rect.left > numbers.rect.right + kColumnReach || item.rect.right < numbers.rect.left - kColumnReach) {
      continue;
    }
    item.kind = kLineNumbers;
    numbers.rect.left = std::min(numbers.rect.left, item.rect.left);
    numbers.rect.right = std::max(numbers.rect.right, item.rect.right);
    // The number 1 fixes the column's top: what stands above it, such as a page number, only widens the column.
    if (!line_one_found && item.rect.top < numbers.rect.top) {
      numbers.rect.top = item.rect.top;
    } else {
      numbers.rect.bottom = std::max(numbers.rect.bottom, item.rect.bottom);
    }
  }
  const RECT rect = table.Item(best).rect;
  if (best_pitches.Count() > 2 || 10 * (rect.bottom - rect.top) >= 6 * table.imageHeight) {
    auto grid = ImgNewTable({rect.right - rect.left, rect.bottom - rect.top}, {table.resolutionX, table.resolutionY},
                            kTableCellRoom);
    return InsertTableZone(table, rect, std::move(grid), true);
  }
  return REC_OK;
}

RECERR BuildCaptionTable(NGTABLE& table) {
  const auto [plaintiff, defendant] = FindCaptionParties(table);
  if (plaintiff == kNoIndex || defendant == kNoIndex) return REC_OK;
  const CaptionProfiles profiles = BuildCaptionProfiles(table);
  CaptionBox caption;
  caption.box = {table.tableRect.left, -1, table.tableRect.right, -1};
  LocateCaptionBox(table, profiles.rows, profiles.events, plaintiff, defendant, caption);
  const RECT& box = caption.box;
  if (box.right <= box.left || box.bottom <= box.top) return REC_OK;
  auto grid =
      ImgNewTable({box.right - box.left, box.bottom - box.top}, {table.resolutionX, table.resolutionY}, kTableCellRoom);
  SplitAtSeparator(*grid, caption);
  BorderAlongBottomRule(table, *grid, caption);
  return InsertTableZone(table, box, std::move(grid), false);
}

}  // namespace velmora
