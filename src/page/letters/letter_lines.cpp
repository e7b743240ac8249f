#include "page/letters/letter_lines.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "page/letters/letter.h"

namespace velmora {

std::vector<LetterLine> LinesOfLetters(std::span<const LETTER> letters, size_t first, size_t end) {
  std::vector<LetterLine> lines;
  while (first < end) {
    size_t last = first;
    while (last < end && !EndsLine(letters[last])) ++last;
    const size_t line_end = std::min(last + 1, end);
    lines.push_back({first, line_end});
    first = line_end;
  }
  return lines;
}

std::vector<bool> ReachOverASpace(std::span<const LETTER> line) {
  // The spaces by their left edges, each with the nearest right edge of a space that starts there or further right.
  std::vector<std::pair<int, int>> spaces;
  for (const LETTER& space : line) {
    // The spaces of a vertical line stand above its words, across the line's whole width.
    if (IsSpace(space) && space.width > 0 && !IsVertical(space)) spaces.emplace_back(space.left, Right(space));
  }
  std::ranges::sort(spaces);
  for (size_t i = spaces.size(); i-- > 1;) spaces[i - 1].second = std::min(spaces[i - 1].second, spaces[i].second);
  std::vector<bool> reach(line.size(), false);
  for (size_t i = 0; i < line.size(); ++i) {
    const LETTER& letter = line[i];
    if (IsSpace(letter)) continue;
    const auto first = std::ranges::lower_bound(spaces, std::pair<int, int>(letter.left, INT_MIN));
    reach[i] = first != spaces.end() && first->second <= Right(letter);
  }
  return reach;
}

}  // namespace velmora
