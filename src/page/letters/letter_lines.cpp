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

}  // namespace velmora
