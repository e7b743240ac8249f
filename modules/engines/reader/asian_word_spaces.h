// The spaces between the words of Chinese and Japanese lines, measured on the ink.
#pragma once

#include <string_view>

#include "engines/reader/block_text.h"
#include "engines/reader/marks.h"

namespace velmora::reader {

// Whether a symbol's text begins with a Han character or kana, not a mark.
bool IsAsianCharacter(std::string_view text);

// Chinese and Japanese set their characters solid, and a list parts a name from the word after it with a space
// ("王教授 来自"), which the recogniser reads. It knows only roughly where it reads a character, though: the box of
// one symbol may reach over the character after it ("来" boxed over "来自") and that of the one before fall short, so
// that the white between two characters is not what their boxes show. Marks each word of a line that runs across the
// page whose space before it, between two characters that are not marks, shows on the ink as white columns at least a
// third of the line's height wide and twice as wide as the line's usual white between its strokes: the space parts
// words, and stays.
void MarkWordSpacesInTheInk(BlockText& text, const InkPiecesOf& ink_pieces);

}  // namespace velmora::reader
