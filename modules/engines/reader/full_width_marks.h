// The marks of Chinese and Japanese text, which are printed in full-width cells.
#pragma once

#include <velmora/letters.h>

#include <span>

namespace velmora::reader {

// Chinese and Japanese text sets its commas, colons, brackets and the like in cells as wide as its characters, with
// the full-width codes "，", "：", "（）". The recogniser's data of these languages writes many of them with the
// ASCII codes of Latin text, and in the Traditional Chinese faces, which centre the comma in its cell, nearly every
// comma; it also reads the opening bracket of a round pair as an angle bracket, "〈星期三)" for "（星期三）". In a
// line of letters, with its spaces, each such mark next to Chinese or Japanese text takes its full-width code, a
// bracket pair takes it where either bracket stands by such text, and an angle bracket closed by a round one is
// round. Between digits and Latin words the marks stay as read: "1,000", "(a)". The data also writes some of the
// quotation marks “ and ” as the ASCII '"': one closes the quotation that a quotation mark before it opened, and
// next to such text opens one; `quoting` says whether a quotation is open where the line starts.
void WriteFullWidthMarks(std::span<LETTER> line, bool quoting);

// Chinese and Japanese set no spaces between their characters and marks, but the recogniser reads one in the white of
// a full-width mark's cell: "图书， 社区", "通知 （2026年". Whether the letter at `at` of a line is such a space, with
// Chinese or Japanese text on both sides; those beside Latin words and digits are spaces of the text, and so are those
// of a gap two characters wide and more, between the cells of a table row, and those between two characters that stand
// a third of a character apart and twice as far as the line's characters that no space parts, between the words of a
// list ("王教授 来自").
bool IsSpaceWithinAsianText(std::span<const LETTER> line, size_t at);

}  // namespace velmora::reader
