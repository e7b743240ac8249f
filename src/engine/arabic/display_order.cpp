#include "engine/arabic/display_order.h"

#include <algorithm>
#include <span>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"

namespace velmora {

bool IsRightToLeftCode(char16_t code) {
  return (code >= u'\u0590' && code <= u'\u08FF' && !(code >= u'\u0660' && code <= u'\u0669') &&
          !(code >= u'\u06F0' && code <= u'\u06F9')) ||
         (code >= u'\uFB1D' && code <= u'\uFDFF') || (code >= u'\uFE70' && code <= u'\uFEFC');
}

namespace {

// Numbers and Latin words keep their own order inside a right-to-left line.
bool IsLeftToRight(const LETTER& letter) { return !IsSpace(letter) && !IsRightToLeftCode(letter.code); }

void TurnLine(std::span<LETTER> line) {
  // A letter that closes the line and carries no character stays where it is; otherwise the end flags go with the
  // place, not with the letter.
  const bool carrier_at_end = IsSpace(line.back());
  std::span<LETTER> turned = carrier_at_end ? line.first(line.size() - 1) : line;
  if (turned.size() < 2) return;
  const uint16_t ends = turned.back().layout & POS_END_MASK;
  turned.back().layout &= ~POS_END_MASK;
  std::ranges::reverse(turned);
  for (size_t start = 0; start < turned.size();) {
    if (!IsLeftToRight(turned[start])) {
      ++start;
      continue;
    }
    // A run of left-to-right letters, with the spaces between them.
    size_t end = start + 1, last = start;
    for (; end < turned.size(); ++end) {
      if (IsLeftToRight(turned[end])) {
        last = end;
      } else if (!IsSpace(turned[end])) {
        break;
      }
    }
    std::reverse(turned.begin() + static_cast<ptrdiff_t>(start), turned.begin() + static_cast<ptrdiff_t>(last) + 1);
    start = last + 1;
  }
  turned.back().layout |= ends;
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

void SortLineByPlace(std::span<LETTER> line) {
  const bool carrier_at_end = IsSpace(line.back());
  std::span<LETTER> sorted = carrier_at_end ? line.first(line.size() - 1) : line;
  if (sorted.size() < 2) return;
  const uint16_t ends = sorted.back().layout & POS_END_MASK;
  sorted.back().layout &= ~POS_END_MASK;
  // Right to left as read first, so that letters at one place keep their reading order turned.
  std::ranges::reverse(sorted);
  std::ranges::stable_sort(sorted, {}, [](const LETTER& letter) { return 2 * letter.left + letter.width; });
  sorted.back().layout |= ends;
}

}  // namespace

void TurnRightToLeftLines(CLetterCont& letters) { ChangeRightToLeftLines(letters, TurnLine); }

void SortRightToLeftLinesByPlace(CLetterCont& letters) { ChangeRightToLeftLines(letters, SortLineByPlace); }

}  // namespace velmora
