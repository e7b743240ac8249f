// The text lines of a run of letters, as the line-end flags mark them.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

struct LETTER;

namespace velmora {

struct LetterLine {
  size_t first = 0;
  size_t end = 0;  // one past the line's last letter
};

// The lines of letters[first, end): each runs to a letter with the line-end flag, or to `end`.
std::vector<LetterLine> LinesOfLetters(std::span<const LETTER> letters, size_t first, size_t end);
inline std::vector<LetterLine> LinesOfLetters(std::span<const LETTER> letters) {
  return LinesOfLetters(letters, 0, letters.size());
}

}  // namespace velmora
