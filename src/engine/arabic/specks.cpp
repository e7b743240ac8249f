#include "engine/arabic/specks.h"

#include <algorithm>
#include <span>
#include <vector>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"

namespace velmora {
namespace {

// A speck stands no higher nor wider than an eighth of the line's letters: the full stop and the Arabic zero of a
// face are a fifth of them and more.
constexpr int kSpeckFraction = 8;
// The grade below which the Arabic module is sure of what it read; dust it reads at 13 and above, the letters of the
// page at 9 and below.
constexpr int kLeastDoubtOfASpeck = 12;

// The middle height of the line's letters that are no spaces.
int MiddleHeight(std::span<const LETTER> line) {
  std::vector<int> heights;
  for (const LETTER& letter : line) {
    if (!IsSpace(letter) && letter.height > 0) heights.push_back(letter.height);
  }
  if (heights.empty()) return 0;
  std::ranges::nth_element(heights, heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2));
  return heights[heights.size() / 2];
}

bool StandsAlone(std::span<const LETTER> line, size_t i) {
  const bool after_gap = i == 0 || IsSpace(line[i - 1]);
  const bool before_gap = i + 1 == line.size() || IsSpace(line[i + 1]);
  return after_gap && before_gap;
}

bool IsSpeck(const LETTER& letter, int middle_height) {
  return !IsSpace(letter) && Uncertainty(letter) >= kLeastDoubtOfASpeck &&
         std::max<int>(letter.width, letter.height) * kSpeckFraction <= middle_height;
}

// The indexes of the line's specks, each with the space before it, or after it when none stands before it; the line's
// end stays on a letter that is kept.
void CollectSpecks(std::span<const LETTER> line, int first, std::vector<int>& doomed) {
  const int middle_height = MiddleHeight(line);
  if (middle_height == 0) return;
  std::vector<bool> gone(line.size(), false);
  for (size_t i = 0; i < line.size(); ++i) {
    if (!StandsAlone(line, i) || !IsSpeck(line[i], middle_height)) continue;
    gone[i] = true;
    if (i > 0 && !gone[i - 1]) {
      gone[i - 1] = true;
    } else if (i + 1 < line.size()) {
      gone[i + 1] = true;
    }
  }
  if (std::ranges::all_of(gone, [](bool speck) { return speck; })) return;
  for (size_t i = 0; i < line.size(); ++i) {
    if (gone[i]) doomed.push_back(first + static_cast<int>(i));
  }
}

}  // namespace

void DropSpecksReadAsLetters(CLetterCont& letters) {
  std::vector<int> doomed;
  const std::span<const LETTER> all = letters.Letters();
  for (size_t first = 0; first < all.size();) {
    size_t end = first;
    while (end + 1 < all.size() && !EndsLine(all[end])) ++end;
    CollectSpecks(all.subspan(first, end - first + 1), static_cast<int>(first), doomed);
    first = end + 1;
  }
  constexpr unsigned kEnds = POS_END_MASK | POS_WORD_END;
  for (auto index = doomed.rbegin(); index != doomed.rend(); ++index) {
    const int i = *index;
    // The ends of line and zone that a dropped letter carries go to the letter before it.
    if (i > 0) SetLayout(letters[i - 1], letters[i].layout & kEnds);
    letters.DeleteLetter(i);
  }
}

}  // namespace velmora
