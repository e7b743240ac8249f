// The punctuation of Chinese, Japanese and Korean lines as the recogniser reads it. Chinese and Japanese write their
// marks full-width, and Korean writes the Western ones; the recogniser's data of each script knows both forms, and
// reads the small dots and ticks on the baseline otherwise than they stand now and then: one comma as two in both
// forms ("，,"), a lone full stop as a colon, a comma as a semicolon, or in Korean a mark of the other form.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engines/reader/block_text.h"

namespace velmora::reader {

enum class MarkForm { kHalfWidth, kFullWidth };

// The one form of a mark that has a full-width twin: the half-width mark for a full-width one, the ideographic comma
// and full stop as the comma and full stop; any other character as it is.
char32_t HalfWidthOf(char32_t character);

// Whether two characters read side by side are one mark read twice, in its half- and full-width forms.
bool AreTwoFormsOfOneMark(char32_t first, char32_t second);

// Whether the first of two forms of one mark is the one that a script writes.
bool IsWrittenForm(char32_t character, MarkForm written);

// Whether the ink of a mark is as much taller than wide as a comma's, or as round or square as a full stop's.
bool IsCommaShaped(const RECT& ink);
bool IsFullStopShaped(const RECT& ink);

// A mark read twice, in its two forms side by side, is kept once in the form that the line's script writes.
void MergeMarksReadTwice(BlockText& text, MarkForm written);

// A colon or semicolon whose column shows only one small piece of ink, low on the line, is the full stop or comma that
// sits there: a comma when the piece is shaped as one, a full stop when it is round or square, and where it is too
// small to tell, the lower part of what was read. With `korean`, whose text holds no ideographic comma, the full-width
// colon and semicolon and the ideographic comma are told by their ink so too.
void ReadLoneMarksByTheirInk(BlockText& text, const InkPiecesOf& ink_pieces, bool korean);

// Shown the cells of a table of Chinese or Japanese, the recogniser now and then reads a quotation mark at the start
// of a cell, on the white before its first character and the edge of that character's strokes ("”销售", "“财务" for
// "销售", "财务"), where the rule that parts the cells stood. Such a mark has no ink of its own: its box reaches into
// the box of the character beside it, and the columns of its box beyond that character's hold no ink of the line. A
// printed quote stands on strokes of its own. Those marks are dropped.
void DropQuotesReadOnTheWhite(BlockText& text, const InkPiecesOf& ink_pieces);

// So it reads a full stop or comma, most often the ideographic one, as a word of its own on the white between two
// cells of a table row of Chinese or Japanese ("刘强。销售。周二" for "刘强 销售 周二"). A printed stop or comma
// follows its word; one read between two words, with a space on each side, where the columns of its box over the
// line's rows hold no ink, is not there, and is dropped.
void DropStopsReadOnTheWhite(BlockText& text, const InkPiecesOf& ink_pieces);

// The recogniser now and then takes the full stop after a list's number into the box of the number's last figure and
// reads the figure alone ("3 כץ" for "3. כץ" in a Hebrew list of "1.", "2." and "4."). Where two lines or more of the
// text that read from the right open with a number and its stop, such a line that opens with figures alone, whose last
// figure's box holds at its left end, within the widest of those stops, one small round or square piece of ink on the
// baseline, reads that stop after them.
void ReadListStopsInTheirNumbersBox(BlockText& text, const InkPiecesOf& ink_pieces);

}  // namespace velmora::reader
