/*
 * Finds paragraph ends in two passes. CollectLines cuts the letters at line ends, closes
 * paragraphs at the ends of zones, cells, rows and pages, and summarises each regular line as a
 * Line. SetEndOfParagraphs then compares neighbouring lines, and the spacing among three in a row,
 * and marks the last letter of a line that closes a paragraph. Lines point into the caller's
 * letters, which must stay in place meanwhile.
 */
#include "recognition/post/paragraphs.h"

#include <velmora/zones.h>

#include <algorithm>
#include <vector>

#include "page/letters/letter.h"

namespace velmora {
namespace {

constexpr unsigned kUnitEnds = POS_ZONE_END | POS_PAGE_END | POS_CELL_END | POS_ROW_END;
constexpr double kLargeInitial = 1.5;
constexpr double kNoticeable = 1.25;  // of two sizes or two line spacings

int Direction(const LETTER& letter) { return letter.layout & POS_DIR_MASK; }
bool RunsDown(int direction) { return direction == POS_DIR_COLUMN || direction == POS_DIR_DOWNWARD; }
// The two downward directions count as one.
bool Compatible(int a, int b) { return a == b || (RunsDown(a) && RunsDown(b)); }

bool IsBarcode(const LETTER& letter) {
  const int module = ModuleId(letter);
  return module == RM_BAR || module == RM_RESERVED_P || module == RM_BAR_ASPOSE;
}

// A line of text that runs in one direction.
struct Line {
  LETTER *first, *last;
  int direction, base_line, size, start;
  bool large_initial;

  // Needs at least one letter. The base line is the mean over all of them.
  explicit Line(std::span<LETTER> letters)
      : first(&letters.front()), last(&letters.back()), direction(Direction(*first)) {
    int64_t base_lines = 0, sizes = 0;
    for (const LETTER& letter : letters) base_lines += letter.baseLine;
    base_line = static_cast<int>(base_lines / std::ssize(letters));

    // Neither the initial nor the space that carries the line end tells the size.
    std::span<LETTER> measured = letters.subspan(1);
    if (!measured.empty() && last->width == 0) measured = measured.first(measured.size() - 1);
    for (const LETTER& letter : measured) sizes += letter.textSize;
    size = measured.empty() ? 0 : static_cast<int>(sizes / std::ssize(measured));
    // With nothing left to measure, the first letter has to give the size.
    if (size == 0) size = first->textSize;

    large_initial = letters.size() > 1 && first->textSize > kLargeInitial * size;
    // The flag serves as an index: after a large initial the start is taken from the second
    // letter.
    const LETTER& opening = letters[large_initial];
    start = RunsDown(Direction(opening)) ? opening.top : Direction(opening) == 0 ? opening.left : Bottom(opening);
  }

  // False when a line in between was left out.
  bool Follows(const Line& before) const { return before.last + 1 == first; }
  // Positive when the line advances in reading order; for lines that run downwards the next one
  // has the smaller base line, hence the swap.
  int StepFrom(const Line& before) const {
    return RunsDown(direction) ? before.base_line - base_line : base_line - before.base_line;
  }
};

void EndParagraph(LETTER& letter) { SetLayout(letter, POS_PARA_END); }

// Lines of mixed directions and of barcodes are left out, and part the text around them.
std::vector<Line> CollectLines(std::span<LETTER> letters) {
  std::vector<Line> lines;
  bool after_gap = false;
  for (auto first = letters.begin(); first != letters.end();) {
    const auto last =
        std::find_if(first, letters.end(), [](const LETTER& l) { return HasLayout(l, POS_LINE_END | kUnitEnds); });
    // Letters after the last line end form no line.
    if (last == letters.end()) break;
    if (HasLayout(*last, kUnitEnds)) EndParagraph(*last);

    const std::span<LETTER> line(first, last + 1);
    const auto turns = [](const LETTER& a, const LETTER& b) { return !Compatible(Direction(a), Direction(b)); };
    const bool has_barcode = std::ranges::any_of(line, IsBarcode);
    const bool regular = !has_barcode && std::ranges::adjacent_find(line, turns) == line.end();
    if (regular) {
      // The letter before `first` exists, since a gap means that a line was left out just before.
      if (after_gap) EndParagraph(first[-1]);
      lines.emplace_back(line);
    } else if (!lines.empty() && (has_barcode || after_gap)) {
      EndParagraph(*lines.back().last);
    }
    after_gap = !regular;
    first = last + 1;
  }
  return lines;
}

// A negative step means that the text jumped back, as at the top of a new column. An indent must
// exceed twice the size above; sizes 10 and 13 part the lines, 10 and 12 do not.
bool StartsAnew(const Line& above, const Line& line) {
  return !Compatible(above.direction, line.direction) || line.large_initial || line.StepFrom(above) < 0 ||
         line.start > above.start + 2 * above.size || above.size > kNoticeable * line.size ||
         line.size > kNoticeable * above.size;
}

}  // namespace

void SetEndOfParagraphs(std::span<LETTER> letters) {
  if (letters.empty()) return;
  const std::vector<Line> lines = CollectLines(letters);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const Line &above = lines[i], &line = lines[i + 1];
    if (!line.Follows(above) || StartsAnew(above, line)) EndParagraph(*above.last);
    if (!line.Follows(above) || i + 2 == lines.size() || !lines[i + 2].Follows(line)) continue;

    const Line& below = lines[i + 2];
    const int step = line.StepFrom(above), next_step = below.StepFrom(line);
    if (next_step < 0) continue;
    // The line above stands alone if it opens a paragraph and the gap after it is clearly the
    // wider: steps of 30 and then 20 give 25 < 30. The mark on the line before it is already
    // settled, because the loop runs forwards.
    if (next_step * kNoticeable < step && (i == 0 || EndsParagraph(*lines[i - 1].last))) EndParagraph(*above.last);
    const bool same_direction =
        Compatible(above.direction, line.direction) && Compatible(line.direction, below.direction);
    // The reverse case: steps of 20 and then 30 end the paragraph at the middle line.
    if (same_direction && step >= 0 && step * kNoticeable < next_step) EndParagraph(*line.last);
  }
  SetLayout(letters.back(), POS_PAGE_END);
}

}  // namespace velmora
