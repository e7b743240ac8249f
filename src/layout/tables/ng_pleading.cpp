// Legal pleading paper: the column of line numbers down the margin, and the caption box of the parties.
#include <velmora/characters.h>

#include <algorithm>
#include <cstdlib>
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
constexpr int kMostTitleLetters = 2;  // a centred block needs more letters than this to be a title

// A block centred over the caption and reaching well past it on both sides: the court's title above the caption.
bool IsTitleOver(const NGTABLE& table, const NGITEM& item, int left, int right) {
  const int rx = table.resolutionX;
  const int centre = (item.rect.left + item.rect.right) / 2;
  return std::abs(centre - (left + right) / 2) <= rx && item.rect.left < left - rx / 2 &&
         item.rect.right > right + rx / 2 && item.letterCount > kMostTitleLetters && item.letterCount > item.lineCount;
}

// The blocks that run at the top of a block, itself included: 1 where its row holds no other.
int DepthAt(const NGTABLE& table, int index) {
  const int top = table.Item(index).rect.top;
  int count = 0;
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    const RECT& other = table.Item(i).rect;
    if (table.Item(i).kind != kLineNumbers && other.top <= top && other.bottom > top) ++count;
  }
  return count;
}

// The caption's top: over the blocks above the plaintiff that have their rows to themselves, up to a title, but no
// higher than a rule line that spans the plaintiff, or a dashed line as long as the rule under the caption, between
// them.
int CaptionTop(const NGTABLE& table, const RECT& p, int top, int caption_left, int caption_right, int bottom_length) {
  int title_bottom = INT32_MIN;
  std::vector<int> above;
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    const NGITEM& item = table.Item(i);
    if (item.kind != kLineNumbers && item.rect.top < top) above.push_back(i);
  }
  std::ranges::sort(above, [&](int a, int b) { return table.Item(a).rect.top > table.Item(b).rect.top; });
  for (const int i : above) {
    if (IsTitleOver(table, table.Item(i), caption_left, caption_right)) {
      title_bottom = table.Item(i).rect.bottom;
      break;
    }
  }
  int rule = INT32_MIN;
  for (const RECLINE& line : table.hLines) {
    const int y = (line.y1 + line.y2) / 2;
    if (y < top && y > title_bottom && line.x1 <= p.left && line.x2 >= p.right) rule = std::max(rule, y);
  }
  if (bottom_length > 0) {
    for (const RECLINE& line : table.thirdLines) {
      const int y = (line.y1 + line.y2) / 2;
      if (y < top && y > title_bottom && std::abs((line.x2 - line.x1) - bottom_length) <= table.resolutionX / 4)
        rule = std::max(rule, y);
    }
  }
  for (const int i : above) {
    const RECT& r = table.Item(i).rect;
    if (r.bottom <= title_bottom || r.top <= rule) break;
    if (DepthAt(table, i) < 2) top = std::min(top, r.top - 1);
  }
  return rule > INT32_MIN ? rule : top;
}

// Without a solid rule under the defendant, a dashed or dotted one in the same band closes the caption; otherwise the
// caption takes in the rows of several blocks that follow within an inch, up to the first row of one block.
void CloseCaptionBelow(const NGTABLE& table, const RECT& d, int& bottom, int& dashed_length) {
  for (const RECLINE& line : table.thirdLines) {
    const int y = (line.y1 + line.y2) / 2;
    if (y > d.bottom && y < d.bottom + table.resolutionY && line.x1 <= d.right && line.x2 >= d.left) {
      bottom = y;
      dashed_length = line.x2 - line.x1;
      return;
    }
  }
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    const NGITEM& item = table.Item(i);
    if (item.kind == kLineNumbers || item.rect.top <= d.bottom) continue;
    if (item.rect.top > d.bottom + table.resolutionX || DepthAt(table, i) < 2) break;
    bottom = std::max(bottom, static_cast<int>(item.rect.bottom));
  }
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
  int plaintiff = kNoIndex, defendant = kNoIndex;
  for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
    if (table.Item(i).kind == kPlaintiffBlock && plaintiff == kNoIndex) plaintiff = i;
    if (table.Item(i).kind == kDefendantBlock) defendant = i;
  }
  if (plaintiff == kNoIndex || defendant == kNoIndex) return REC_OK;
  const RECT p = table.Item(plaintiff).rect;
  const RECT d = table.Item(defendant).rect;
  // The separator: an upright rule right of the parties, or else a column of signs beside them.
  int separator_left = -1, separator_right = -1, separator_top = p.top, separator_bottom = d.bottom;
  for (const RECLINE& line : table.vLines) {
    const int x = (line.x1 + line.x2) / 2;
    if (x > d.right && x < std::min(d.right + 3 * table.resolutionX, 2 * table.imageWidth / 3) && line.y1 <= p.top &&
        line.y2 >= d.bottom) {
      separator_left = separator_right = x;
      separator_top = line.y1, separator_bottom = line.y2;
    }
  }
  if (separator_left < 0) {
    int best_lines = 0;
    for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
      const NGITEM& item = table.Item(i);
      if (!item.IsText() || item.rect.bottom < p.top || item.rect.top > d.bottom || item.rect.left <= p.right ||
          3 * item.rect.right > 2 * table.imageWidth || item.letterCount != item.lineCount || item.alphaCount > 0 ||
          item.digitCount > 0 || item.lineCount <= best_lines) {
        continue;
      }
      best_lines = item.lineCount;
      const int least = table.resolutionX / 8;
      const int grow = std::max(0, (least - item.Width() + 1) / 2);
      separator_left = item.rect.left - grow, separator_right = item.rect.right + grow;
      separator_top = item.rect.top, separator_bottom = item.rect.bottom;
    }
  }
  if (separator_left < 0) return REC_OK;
  RECT box{INT32_MAX, std::min(p.top, separator_top) - 1, INT32_MIN,
           std::min(std::max(d.bottom, separator_bottom) + 1, d.bottom + table.resolutionY / 6)};
  // The first rule under the defendant closes the box.
  int rule_left = -1, rule_right = -1, bottom_length = 0;
  for (auto line = table.hLines.rbegin(); line != table.hLines.rend(); ++line) {
    const int y = (line->y1 + line->y2) / 2;
    if (y > d.bottom && y < d.bottom + table.resolutionY && line->x1 <= d.left && line->x2 >= d.right) {
      box.bottom = y, rule_left = line->x1, rule_right = line->x2, bottom_length = rule_right - rule_left;
      break;
    }
  }
  if (rule_left < 0) CloseCaptionBelow(table, d, box.bottom, bottom_length);
  auto widen = [&] {
    for (int i = table.yHead; i != kNoIndex; i = table.Item(i).nextY) {
      const NGITEM& item = table.Item(i);
      if (item.kind == kLineNumbers || item.rect.bottom < box.top || item.rect.top > box.bottom) continue;
      box.left = std::min(box.left, item.rect.left);
      box.right = std::max(box.right, item.rect.right);
    }
  };
  widen();
  if (box.right <= box.left) return REC_OK;
  box.top = CaptionTop(table, p, box.top, box.left, box.right, bottom_length);
  widen();
  if (separator_left <= box.left || separator_right >= box.right) return REC_OK;
  auto grid =
      ImgNewTable({box.right - box.left, box.bottom - box.top}, {table.resolutionX, table.resolutionY}, kTableCellRoom);
  if (separator_left < separator_right) {
    grid->SplitCells(true, separator_left - box.left, {});
    grid->SplitCells(true, separator_right - box.left, {});
  } else {
    grid->SplitCells(true, separator_left - box.left, {1, LS_SOLID});
  }
  // The rule under the caption becomes the bottom border of the cells above it.
  if (rule_left >= 0) {
    const int inset = table.resolutionX / 3, band = table.resolutionX / 12;
    const int height = box.bottom - box.top;
    if (Split(grid->SelectCells({rule_left + inset - box.left, height - band, rule_right - inset - box.left, height},
                                false))) {
      grid->SplitCells(false, height, {1, LS_SOLID});
    }
    grid->EndSelection();
  }
  return InsertTableZone(table, box, std::move(grid), false);
}

}  // namespace velmora
