// The Arabic module hands its letters over in reading order, right to left; the rules that repair them measure gaps
// between a letter and the one to its right, so they work on each line in display order, left to right. The same
// turn takes a line from either order to the other: the line is reversed, and the runs of left-to-right text inside
// it (Latin words, numbers) are turned back. The letter that closes the line stays last.
#pragma once

namespace velmora {

class CLetterCont;

// Whether a character is written right to left.
bool IsRightToLeftCode(char16_t code);

// Turns every line that holds right-to-left letters; afterwards each letter followed by a space carries the word-end
// flag and no other letter does.
void TurnRightToLeftLines(CLetterCont& letters);

// Turns the lines into display order while it lives, and back into reading order when it ends.
class DisplayOrderScope {
 public:
  explicit DisplayOrderScope(CLetterCont& letters) : letters_(letters) { TurnRightToLeftLines(letters_); }
  ~DisplayOrderScope() { TurnRightToLeftLines(letters_); }
  DisplayOrderScope(const DisplayOrderScope&) = delete;
  DisplayOrderScope& operator=(const DisplayOrderScope&) = delete;

 private:
  CLetterCont& letters_;
};

}  // namespace velmora
