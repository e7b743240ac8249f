// Lines that mix right-to-left and left-to-right runs.
#include <algorithm>

#include "page/letters/letter_store.h"

namespace velmora {
namespace {

constexpr int kMinSpaceWidth = 3;

void SpanColumns(LETTER& space, int left, int right) {
  space.left = LetterCoordinate(left);
  space.width = LetterCoordinate(std::max(right - left, kMinSpaceWidth));
}

// The left edge of what stands to the right of a right-to-left space: the letter before it, or the start of the
// left-to-right run before it.
int RightLimit(std::span<const LETTER> line, size_t space) {
  size_t start = space - 1;
  if (!IsRightToLeft(line[start])) {
    while (start > 0 && !IsRightToLeft(line[start - 1])) --start;
  }
  return line[start].left;
}

// The right edge of what stands to its left: the letter after it, or the end of the left-to-right run after it.
int LeftLimit(std::span<const LETTER> line, size_t space) {
  size_t end = space + 1;
  if (!IsRightToLeft(line[end])) {
    while (end + 1 < line.size() && !IsRightToLeft(line[end + 1])) ++end;
  }
  return Right(line[end]);
}

void PlaceInnerSpace(std::span<LETTER> line, size_t index) {
  LETTER& space = line[index];
  if (!IsRightToLeft(space)) {
    SpanColumns(space, Right(line[index - 1]), line[index + 1].left);
  } else if (EndsLine(space)) {
    space.left = LetterCoordinate(RightLimit(line, index));
  } else if (space.width == 0) {
    space.left = LetterCoordinate((LeftLimit(line, index) + RightLimit(line, index)) / 2);
  } else {
    SpanColumns(space, LeftLimit(line, index), RightLimit(line, index));
  }
}

bool IsNeutral(const LETTER& letter) { return IsSpace(letter) || letter.code == CODE_HYPHEN; }

// The end of the run against the line's direction that begins at `first`. A neutral letter belongs to it only when the
// run goes on behind it.
size_t EndOfOppositeRun(std::span<const LETTER> letters, size_t first, bool line_is_rtl) {
  const auto opposite = [&](size_t i) { return i < letters.size() && HasLayout(letters[i], POS_RTL) != line_is_rtl; };
  size_t end = first + 1;
  while (end < letters.size() && !EndsLine(letters[end - 1])) {
    if (IsNeutral(letters[end])) {
      if (EndsLine(letters[end]) || !opposite(end + 1)) break;
      end += 2;
    } else {
      if (!opposite(end)) break;
      ++end;
    }
  }
  return end;
}

// The ends of word and line keep their places.
void ReverseRun(std::span<LETTER> run, bool run_is_rtl) {
  constexpr unsigned kEnds = POS_LINE_END | POS_WORD_END;
  const unsigned first_ends = run.front().layout & kEnds, last_ends = run.back().layout & kEnds;
  std::ranges::reverse(run);
  for (LETTER& letter : run) SetLayout(letter, POS_RTL, run_is_rtl);
  ClearLayout(run.front(), kEnds);
  SetLayout(run.front(), first_ends);
  ClearLayout(run.back(), kEnds);
  SetLayout(run.back(), last_ends);
}

}  // namespace

void CLetterCont::CalculateRectOfBiDiSpaces() {
  if (Count() < 2) return;
  const size_t last = letters_.size() - 1;
  for (size_t i = 1; i < last; ++i) {
    if (IsSpace(letters_[i])) PlaceInnerSpace(letters_, i);
  }
  if (IsSpace(Last()) && EndsLine(Last())) Last().left = LetterCoordinate(RightLimit(letters_, last));
}

bool order_ltr2rtl_line(std::span<LETTER> letters, bool to_right_to_left) {
  bool reversed = false;
  for (size_t i = 0; i < letters.size();) {
    if (IsNeutral(letters[i])) SetLayout(letters[i], POS_RTL, to_right_to_left);
    const bool opposite = HasLayout(letters[i], POS_RTL) != to_right_to_left;
    const size_t end = opposite ? EndOfOppositeRun(letters, i, to_right_to_left) : i + 1;
    if (end - i > 1) {
      ReverseRun(letters.subspan(i, end - i), !to_right_to_left);
      reversed = true;
    }
    i = end;
  }
  return reversed;
}

}  // namespace velmora
