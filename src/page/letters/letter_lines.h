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

// For each letter of a horizontal line, whether its box covers the whole of a space between two of the line's words.
// The recogniser may give the first letter of a word a box that runs on over the words beside it, while the spaces
// stand where its words begin and end: the place of a word is better measured without such letters.
std::vector<bool> ReachOverASpace(std::span<const LETTER> line);

}  // namespace velmora
