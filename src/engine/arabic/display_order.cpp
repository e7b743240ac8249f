#include "engine/arabic/display_order.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <ranges>
#include <span>
#include <string>
#include <vector>

#include "page/letters/letter.h"
#include "page/letters/letter_lines.h"
#include "page/letters/letter_store.h"
#include "support/unicode.h"

namespace velmora {

bool IsRightToLeftCode(char16_t code) {
  return (code >= u'\u0590' && code <= u'\u08FF' && !(code >= u'\u0660' && code <= u'\u0669') &&
          !(code >= u'\u06F0' && code <= u'\u06F9')) ||
         (code >= u'\uFB1D' && code <= u'\uFDFF') || (code >= u'\uFE70' && code <= u'\uFEFC');
}

namespace {

// Numbers and Latin words keep their own order inside a right-to-left line.
bool IsLeftToRight(const LETTER& letter) { return !IsSpace(letter) && !IsRightToLeftCode(letter.code); }

// A letter of a Latin word or a digit of a number: what makes a line mix directions. A full stop or a comma between
// right-to-left words is read in the order of the words around it.
bool BelongsToLeftToRightWord(const LETTER& letter) {
  if (!IsLeftToRight(letter)) return false;
  const BidiClass bidi = bidiclass_uni(letter.code);
  return bidi == BidiClass::kLeftToRight || bidi == BidiClass::kEuropeanNumber || bidi == BidiClass::kArabicNumber;
}

// Reorders a line's letters but its closing space, which stays where it is; the end flags of a line that closes on a
// letter go with the place, not with the letter.
template <class Reorder>
void ReorderLine(std::span<LETTER> line, Reorder reorder) {
  std::span<LETTER> body = IsSpace(line.back()) ? line.first(line.size() - 1) : line;
  if (body.size() < 2) return;
  const uint16_t ends = body.back().layout & POS_END_MASK;
  body.back().layout &= ~POS_END_MASK;
  reorder(body);
  body.back().layout |= ends;
}

// Whether `before` and `after` enclose a run as the recogniser's data of a left-to-right script reads them: with the
// codes of their shapes, in the order of a line reversed, ")" before the run and "(" after it.
bool EnclosesAsShown(char16_t before, char16_t after) {
  constexpr std::u16string_view kClosing = u")]}";
  return kClosing.find(before) != kClosing.npos && mirror_uni(before) == after;
}

bool IsDirectionMark(char16_t code) { return code == u'\u200E' || code == u'\u200F' || code == u'\u061C'; }

// The recogniser's direction marks stand where their boxes put them once the letters are sorted by place, between the
// digits of a number too; as the strong letters that they are, they would cut the number there into runs turned one by
// one. To find the runs they count as joiners, which take the direction of the letters around them.
std::u16string MarksAsJoiners(std::u16string text) {
  constexpr char16_t kZeroWidthJoiner = u'\u200D';
  std::ranges::replace_if(text, IsDirectionMark, kZeroWidthJoiner);
  return text;
}

bool HasLatinLetter(std::u16string_view text) {
  return std::ranges::any_of(text, [](char16_t code) { return bidiclass_uni(code) == BidiClass::kLeftToRight; });
}

// Sorted by place, a direction mark that the recogniser read after a Latin word can stand between two of its letters,
// where its box put it. Left there, the mark, a strong letter of the other direction, would cut the word into two runs
// that the display order sets in reverse ("nLondo" for "London"). In the reading order of a left-to-right run, the
// marks between its first and last letters move behind its last one.
void GatherMarksAtReadingEnd(std::span<LETTER> run) {
  const auto is_mark = [](const LETTER& letter) { return IsDirectionMark(letter.code); };
  const auto first = std::ranges::find_if_not(run, is_mark);
  const auto last = std::ranges::find_if_not(std::views::reverse(run), is_mark).base();
  if (first < last) std::ranges::stable_partition(first, last, std::not_fn(is_mark));
}

// Reversed, a line in either order has the letters of its left-to-right runs backwards; the runs are those that the
// bidirectional algorithm finds in a right-to-left paragraph. A bracket or a quotation mark beside a number, or at
// either end of a line, belongs to the right-to-left text around it, and so do the spaces between a number and a
// Latin word; the full stops, commas, per cent signs and dashes within a number belong to the number. The brackets
// hold the codes of the reading order, which show mirrored where the text runs from right to left; only the
// brackets around a Latin word, which the recogniser reads with the word from the left, keep the codes that show and
// turn with the word.
void TurnLine(std::span<LETTER> line) {
  ReorderLine(line, [](std::span<LETTER> turned) {
    std::ranges::reverse(turned);
    std::u16string text;
    for (const LETTER& letter : turned) text += letter.code;
    for (const BidiRun& run : BidiRuns(MarksAsJoiners(text), true)) {
      if (run.right_to_left) continue;
      size_t start = run.start, end = start + run.length;
      // The recogniser puts a direction mark between such a bracket and the word.
      size_t before = start, after = end;
      while (before > 0 && IsDirectionMark(text[before - 1])) --before;
      while (after < text.size() && IsDirectionMark(text[after])) ++after;
      if (before > 0 && after < text.size() && EnclosesAsShown(text[before - 1], text[after]) &&
          HasLatinLetter(std::u16string_view(text).substr(start, end - start))) {
        start = before - 1, end = after + 1;
      }
      std::ranges::reverse(turned.subspan(start, end - start));
      // The marks between the brackets and the word stay where the recogniser put them.
      const auto length = static_cast<size_t>(run.length);
      GatherMarksAtReadingEnd(turned.subspan(start + end - static_cast<size_t>(run.start) - length, length));
    }
  });
}

// Right to left as read first, so that letters at one place keep their reading order turned.
void SortLettersByPlace(std::span<LETTER> letters) {
  std::ranges::reverse(letters);
  std::ranges::stable_sort(letters, {}, [](const LETTER& letter) { return 2 * letter.left + letter.width; });
}

// The letters of a word, or the spaces between two words, in the engine's order.
struct PlacedWord {
  std::span<LETTER> letters;
  int middle = 0;  // twice the middle of their places
};

// Twice the middle of the span from the leftmost left edge of the letters to the rightmost right edge.
int DoubleMiddle(std::span<const LETTER> letters) {
  int left = INT_MAX, right = INT_MIN;
  for (const LETTER& letter : letters) {
    left = std::min<int>(left, letter.left);
    right = std::max<int>(right, Right(letter));
  }
  return left + right;
}

// Sorts the words of a line by their places, each word's letters among themselves, and the spaces into the gaps from
// left to right. A letter's box is the recogniser's estimate and may reach into the word beside it, and a space stands
// at an edge of its word: sorted one by one, the letters of a number and the space beside it would mingle. False, with
// nothing changed, when the line begins or ends with a space.
bool SortWordsByPlace(std::span<LETTER> line) {
  std::vector<PlacedWord> words, gaps;
  for (size_t start = 0; start < line.size();) {
    const bool space = IsSpace(line[start]);
    size_t end = start;
    while (end < line.size() && IsSpace(line[end]) == space) ++end;
    const std::span<LETTER> run = line.subspan(start, end - start);
    if (space) {
      gaps.push_back({run, DoubleMiddle(run)});
    } else {
      words.push_back({run});
    }
    start = end;
  }
  if (gaps.size() + 1 != words.size()) return false;
  // A word's place comes from its letters whose boxes reach over no space, or from all of them when every one does.
  const std::vector<bool> reach = ReachOverASpace(line);
  for (PlacedWord& word : words) {
    const auto first = static_cast<size_t>(word.letters.data() - line.data());
    std::vector<LETTER> placed;
    for (size_t i = 0; i < word.letters.size(); ++i) {
      if (!reach[first + i]) placed.push_back(word.letters[i]);
    }
    word.middle = DoubleMiddle(placed.empty() ? word.letters : std::span<const LETTER>(placed));
  }
  const auto by_middle = [](const PlacedWord& word) { return word.middle; };
  std::ranges::stable_sort(words, {}, by_middle);
  std::ranges::stable_sort(gaps, {}, by_middle);
  std::vector<LETTER> sorted;
  sorted.reserve(line.size());
  for (size_t i = 0; i < words.size(); ++i) {
    const size_t first = sorted.size();
    sorted.insert(sorted.end(), words[i].letters.begin(), words[i].letters.end());
    SortLettersByPlace(std::span(sorted).subspan(first));
    if (i < gaps.size()) sorted.insert(sorted.end(), gaps[i].letters.begin(), gaps[i].letters.end());
  }
  std::ranges::copy(sorted, line.begin());
  return true;
}

void SortLineByPlace(std::span<LETTER> line) {
  // A line of right-to-left words alone, with their punctuation, is in reading order as the engine gives it. Its boxes
  // are the recogniser's estimates, and a joined letter's box can reach over the next word, so the places would
  // misorder it.
  if (std::ranges::none_of(line, BelongsToLeftToRightWord)) return TurnLine(line);
  ReorderLine(line, [](std::span<LETTER> sorted) {
    if (!SortWordsByPlace(sorted)) SortLettersByPlace(sorted);
  });
}

template <class Change>
void ChangeRightToLeftLines(CLetterCont& letters, Change change) {
  const std::span<LETTER> all = letters.Letters();
  for (size_t start = 0; start < all.size();) {
    size_t end = start;
    while (end + 1 < all.size() && !EndsLine(all[end])) ++end;
    const std::span<LETTER> line = all.subspan(start, end - start + 1);
    if (std::ranges::any_of(line, [](const LETTER& letter) { return IsRightToLeftCode(letter.code); })) change(line);
    start = end + 1;
  }
  for (size_t i = 0; i < all.size(); ++i) {
    if (IsSpace(all[i])) continue;
    SetLayout(all[i], POS_WORD_END, i + 1 < all.size() && IsSpace(all[i + 1]));
  }
}

}  // namespace

void TurnRightToLeftLines(CLetterCont& letters) { ChangeRightToLeftLines(letters, TurnLine); }

void SortRightToLeftLinesByPlace(CLetterCont& letters) { ChangeRightToLeftLines(letters, SortLineByPlace); }

}  // namespace velmora
