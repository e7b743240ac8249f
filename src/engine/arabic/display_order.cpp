#include "engine/arabic/display_order.h"

#include <algorithm>
#include <span>

#include "page/letters/letter.h"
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

void TurnLine(std::span<LETTER> line) {
  ReorderLine(line, [](std::span<LETTER> turned) {
    std::ranges::reverse(turned);
    for (size_t start = 0; start < turned.size();) {
      if (!IsLeftToRight(turned[start])) {
        ++start;
        continue;
      }
      // A run of left-to-right letters, with the spaces between them.
      size_t last = start;
      for (size_t end = start + 1; end < turned.size(); ++end) {
        if (IsLeftToRight(turned[end])) {
          last = end;
        } else if (!IsSpace(turned[end])) {
          break;
        }
      }
      std::reverse(turned.begin() + static_cast<ptrdiff_t>(start), turned.begin() + static_cast<ptrdiff_t>(last) + 1);
      start = last + 1;
    }
  });
}

void SortLineByPlace(std::span<LETTER> line) {
  // A line of right-to-left words alone, with their punctuation, is in reading order as the engine gives it. Its boxes
  // are the recogniser's estimates, and a joined letter's box can reach over the next word, so the places would
  // misorder it.
  if (std::ranges::none_of(line, BelongsToLeftToRightWord)) return TurnLine(line);
  ReorderLine(line, [](std::span<LETTER> sorted) {
    // Right to left as read first, so that letters at one place keep their reading order turned.
    std::ranges::reverse(sorted);
    std::ranges::stable_sort(sorted, {}, [](const LETTER& letter) { return 2 * letter.left + letter.width; });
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
