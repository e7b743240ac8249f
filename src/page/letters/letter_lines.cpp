#include "page/letters/letter_lines.h"

#include <algorithm>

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
  std::vector<bool> reach(line.size(), false);
  for (const LETTER& space : line) {
    // The spaces of a vertical line stand above its words, across the line's whole width.
    if (!IsSpace(space) || space.width == 0 || IsVertical(space)) continue;
    for (size_t i = 0; i < line.size(); ++i) {
      const LETTER& letter = line[i];
      if (!IsSpace(letter) && letter.left <= space.left && Right(letter) >= Right(space)) reach[i] = true;
    }
  }
  return reach;
}

}  // namespace velmora
