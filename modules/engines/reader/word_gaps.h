// Word spaces that the recogniser missed, told by the gaps in the ink.
#pragma once

#include <span>
#include <vector>

#include "engines/reader/lines.h"
#include "engines/reader/recognizer.h"

namespace velmora::reader {

// The recogniser decides where words break from the picture it is shown, scaled to its own height, and at some sizes
// it runs a short word into the next although the gap between them is as wide as the line's other word spaces: "ичто"
// for "и что" in an italic face. A gap between two letters or digits of an alphabet written with spaces (Latin,
// Cyrillic, Greek), boxed by SnapToInk, starts a word where it is at least nearly as wide as the median of the spaces
// read in the line and wide beside the line's letters, where every other gap of the word read is either as wide, as
// in "иотом" for "и о том", or less than half as wide (letters spaced out for emphasis stand as far apart as words, and
// a word whose gaps between letters are all that wide is left whole), where it leaves no capital alone, and where the
// line's ink, all its blobs, leaves the columns between them as wide a gap: the boxes of letters that touch or that
// SnapToInk shared out may stand apart where the ink does not. The side bearing of a letter such as the t of "At sea"
// narrows the ink gap of its space: a gap nearer the line's median word space than its median letter gap also starts
// a word where it is more than three times as wide as every other gap of the word read. A gap between two digits is
// left as the recogniser read it.
void ReadWideGapsAsSpaces(const TextLine& line, std::span<Symbol> symbols);

// A line spelt out letter by letter, "b. u. t. o. n. e.", sets a word space after each stop, and the recogniser runs
// the letters together as one word, "t.o.n.e", where its gaps tell nothing: every gap between two letters holds a
// stop. A stop, a comma, a colon or a semicolon set close after a letter, followed by a letter several times as far
// off and at least nearly as far as the line's usual space before a word, or as a share of its letter size on a line
// that reads too few spaces to give a usual one, is followed by a space; a stop set as far
// from its letters on both sides, as in letters spaced out for emphasis or a typewriter's cell, is not, and neither
// is the stop of "e.g." or of a number. A comma between figures, as in a list of page numbers "86, 191", is followed
// by a space where the figure after it stands farther off than two figures of one number stand apart, and than the
// figure before it, by a good share of a figure's width, and at least nearly as far as the line's usual space where
// one was read: the comma that groups the figures of "1,000" stands no farther from them than they stand from each
// other, and in a typewriter's cell as far from the figure before it as from the one after.
void ReadSpacesAfterMarksClosingWords(const TextLine& line, std::span<Symbol> symbols);
// Tables and prose group the figures of a large number by threes with a thin or a full space, "14 918", and the
// recogniser reads the groups as one number, "14918", which the gaps between figures leave alone: the gaps beside a 1
// can be as wide as a word space. A run of more than three figures read as one, after no decimal point or grouping
// mark, is read as groups where every gap that parts the last three figures, and each three before them, from the
// rest is at least twice as wide as every other gap of the run and a good share of a figure's width, in the line's
// ink as well as between the boxes; a table cell holds too few words to give a usual word space, so the figures' own
// gaps and widths tell. Where the figures are all of one width, a 1 stands in the middle of its cell with wide gaps
// on both sides: its gaps are measured from its cell, so that they outweigh no thin space ("95 970 116"). A grouping
// comma that was not read leaves its ink in the gap, and no space is read there. A lone 1 before three figures, as in
// the year "1796", keeps its reading: the 1's side bearings stand as wide as a space.
void ReadSpacesBetweenFigureGroups(const TextLine& line, std::span<Symbol> symbols);
// The recogniser reads a percent or degree sign set a space or a thin space after its figure as part of the number,
// "12%" for "12 %", as the gaps between the number's figures tell it to. A sign read on a figure starts a word where
// the gap between them, in the boxes and in the line's ink, is wider than the line's usual gap between two figures of
// a number by a good share of a figure's width; a sign set solid after its figure, "12%", stands as close as those.
void ReadSpacesBeforeSignsAfterFigures(const TextLine& line, std::span<Symbol> symbols);

// Letters spaced out for emphasis, "n e v e r  t o  b e", stand as far apart as the words of plain text, and the
// recogniser reads spaces between some of them. In a run of four letters or more, each a good share of the line's
// letter size and several of its usual letter gaps from the one before, where the gaps fall in two kinds, the words of
// the run stand apart by the wider kind, half as wide again as the usual gap between its letters; a space read in a
// gap of the narrower kind is no space. A run of letters whose gaps are all alike, as "a b c d",
// is a row of short words and keeps its spaces.
void ReadLettersSpacedOutAsTheirWords(const TextLine& line, std::span<Symbol> symbols);

// Old books set an em or en dash between thin spaces, "garb — the", and a transcription closes them, "garb—the". A dash
// read with a space on either side joins the words beside it where both its gaps fall clearly short of the line's
// usual word space; a dash set between full word spaces, "winter — the", keeps them.
void JoinDashesSetOffByThinSpaces(std::span<Symbol> symbols);

// The hyphen of a compound and the apostrophe of an elision stand close to the letter before them, but a face whose
// hyphen or apostrophe has wide side bearings leaves a gap after it that the recogniser reads as a space, "chief-
// justice", "d' Affaires". Such a mark read between two letters, close to the one before and with a space read after
// it, joins the word after it where that gap falls clearly short of the line's usual word space; a hyphen that stands
// a full word space from the word after, as in "pre- and post-war", keeps its space, and so does an apostrophe after a
// word of more than one letter, "the boys' books", whose space the mark's own width narrows.
void JoinWordsReadApartAfterAnInnerMark(std::span<Symbol> symbols);

// A minus sign is a bar as wide as a figure on wide side bearings, and the recogniser reads it as an em dash, often
// with a space after it: "—7" or "— 350" for "−7" and "−350". A dash read after a space before a figure, on it or
// after a gap that falls clearly short of the line's usual word space and of the space before the dash, and no wider
// than a figure and a half, is a minus sign, written as a hyphen on its number: a dash set between two words or
// numbers with a space on each side, "10 – 12", keeps its spaces, and an em dash is twice a figure's width. A dash
// that opens the line, where a number with its sign is carried over ("—12 °C dans la vallée"), has the line's usual
// word space before it.
void ReadDashesBeforeNumbersAsMinusSigns(std::span<Symbol> symbols);

// The recogniser often reads an opening quotation mark as a word of its own, "“ The" for "“The". An opening quote read
// as a word before the word it opens joins that word where the gap between their boxes falls clearly short of the
// line's usual word space, as the thin space that books set there does; a quote set apart by a full word space keeps
// its space, and a closing quote before a word is left alone. A quote that follows a dash with no space, as in
// "said,—“Go", opens its word as one after a space does.
void JoinOpeningQuotesToTheirWords(std::span<Symbol> symbols);

// Old books set a thin space before a closing quotation mark as well, "heathen ”", and the recogniser reads the quote
// as a word of its own. A closing quote read alone as a word after a letter, a digit or a mark that ends a word joins
// that word where the gap between their boxes falls clearly short of the line's usual word space.
void JoinClosingQuotesToTheirWords(std::span<Symbol> symbols);

// In a typewriter face every character stands in a cell of one width, and a full stop or a colon, a dot in the middle
// of its cell, leaves gaps beside it as wide as a word space of a proportional face: the recogniser reads the file
// names "amsfndoc.tex" and "modes.pdf" as "amsfndoc. tex" and "modes .pdf", and such names stand among the
// proportional words of a line, so its usual word space tells nothing. The dot's place tells: a proportional face sets
// a stop close to its letters, and a space beside it leaves a gap several times as wide as the gap on its other side,
// while a stop in the middle of its cell stands several letter gaps from the letters on both sides, and about as far
// from either. A space read on one side of a stop or a colon that stands so, and not on its other side, is no space;
// one after it is kept before a mark that opens a bracket or a quotation, and one before it unless a letter or digit
// precedes it and a letter follows, as in a file name: the figures of a column of decimals keep theirs. Where spaces
// were read on both sides, as in "modes . pdf", both go where each gap is narrower than the line's usual word space.
// Either way the two gaps with the stop span a good deal more than the line's usual word space: a speck in the gap
// between two words, or a stop that the justification of a loose line set off in it, spans only that gap. In a loose
// line of a typewriter face, whose spaces are widened too, the stop's cell shows in the pitch instead: the letters of
// the words beside it and the stop step by one cell. Dots in a
// row, as of an ellipsis or a leader, keep the spaces read between them, and so do a stop between a small letter and
// a capital or before a capitalised word, which ends a sentence ("PURPOSE. You", "J. Smith"), a colon between
// two words, and the stop of a capitalised abbreviation before a figure ("No. 58").
void JoinWordsReadApartAtAStop(std::span<Symbol> symbols);

// A speck in the margin at a line's end, a little closer to the text than the gap at which the line is cut, is read
// with the line, and the recogniser makes a quote, a stop or a comma of it. A mark that the text sets after a space
// stands a word space from its word: a last word of marks alone that stands several times the line's usual word space
// from the word before it is no part of the text, and is dropped.
void DropStrayMarksAtTheEnd(std::vector<Symbol>& symbols);

}  // namespace velmora::reader
