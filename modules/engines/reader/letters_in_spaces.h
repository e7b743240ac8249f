// Letters that the recogniser left out of a line, standing in the white that it took for a word space.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engines/reader/line_image.h"
#include "engines/reader/lines.h"
#include "engines/reader/recognizer.h"

namespace velmora::reader {

// Reads a stretch of the line again, framed as the line is.
using ReadStretchAgain = std::function<std::vector<Symbol>(const Stretch& stretch)>;

// Whether any of the symbols, boxed on their ink, stands for the words that a reading of the line is for.
bool KeepsAny(const TextLine& line, std::span<const Symbol> symbols);

// Shown a long line, the recogniser now and then leaves out a narrow letter at the start of a word, as the "l’" of
// "de l’Orient" in a face whose l is a bare stem: its ink then stands in the white between two words that SnapToInk
// boxed, under no symbol's box. Where a blob of letter size stands there with a whole letter's look, print rather than
// a speck or a piece of a broken letter (on the baseline, and as high as the ascent or a small letter standing a word
// space from both words), the two words are read again with the white between them, framed as the line is and, where
// that reading adds nothing, by their own ink. A reading that is the two words as first read with a few symbols more
// between them, at least one a letter or a figure, takes their place, with the word breaks that the recogniser read;
// where it read the two as one word, they stay apart where they stood apart before. Where neither reading adds a
// letter, but a lost blob stands on the baseline and up past the line's middle as no mark does, the first mark added
// that is like a stem and has an l or an I among its alternatives is read as that letter: the "’'" read for "l’".
// Two words of which neither is kept (`KeepsAny`) are not read again. Gives whether words were read again so; the
// symbols then need boxing again.
bool ReadLettersLeftInSpaces(const TextLine& line, std::vector<Symbol>& symbols, const ReadStretchAgain& read);

}  // namespace velmora::reader
