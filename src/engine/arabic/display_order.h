// The Arabic module hands its letters over in reading order, right to left; the rules that repair them measure gaps
// between a letter and the one to its right, so they work on each line in display order, left to right. One turn
// takes a line from either order to the other: the line is reversed, and the runs of left-to-right text inside it
// (Latin words, numbers) are turned back. The letter that closes the line stays last.
#pragma once

namespace velmora {

class CLetterCont;

// Whether a character is written right to left.
bool IsRightToLeftCode(char16_t code);

// Turns every line that holds right-to-left letters; afterwards each letter followed by a space carries the word-end
// flag and no other letter does.
void TurnRightToLeftLines(CLetterCont& letters);

// Puts the letters of every line that holds right-to-left letters in the order of their places from the left, the
// closing letter last; a line that mixes directions is sorted word by word, and each word's letters among themselves.
// The engine's order of such a line need not be the reading order; the places always give the display order.
void SortRightToLeftLinesByPlace(CLetterCont& letters);

// Puts the lines into display order while it lives, and into reading order when it ends.
class DisplayOrderScope {
 public:
  explicit DisplayOrderScope(CLetterCont& letters) : letters_(letters) { SortRightToLeftLinesByPlace(letters_); }
  ~DisplayOrderScope() { TurnRightToLeftLines(letters_); }
  DisplayOrderScope(const DisplayOrderScope&) = delete;
  DisplayOrderScope& operator=(const DisplayOrderScope&) = delete;

 private:
  CLetterCont& letters_;
};

}  // namespace velmora
