// Sorting the blobs of a zone into lines of text.
#pragma once

#include <climits>
#include <optional>
#include <vector>

#include "engines/reader/blobs.h"

namespace velmora::reader {

struct TextLine {
  void Add(Blob blob);

  // Measured on the letters near column x, so they follow a line that slopes or bends.
  int BaselineAt(int x) const;
  int MiddleAt(int x) const;

  // How far capitals and ascenders reach above the baseline.
  int Ascent() const;

  // Whether the symbols read at column x stand for the words that the reading is for.
  bool KeepsColumn(int x) const { return x >= kept_from && x < kept_to; }

  // Frees the blobs, and with them the line's pixels, once nothing is drawn from them again. The box, the spine and
  // the size stay, and with them the baseline and the ascent that place the letters read.
  void ReleaseInk();

  std::vector<Blob> blobs;
  std::vector<RECT> spine;           // the boxes of the blobs that are surely letters, from left to right; never empty
  std::optional<Blob> drop_capital;  // not among the blobs, nor in the box
  RECT box{};
  int size = 0;  // the median height along the spine
  // The x-height of the print, where it is not `size`: 0 takes `size`.
  int x_height = 0;
  // Where the line is a piece of a longer one: the frames of that line's pictures. The piece's pictures show the same
  // rows, so that its letters are sampled as they are in the whole line.
  std::vector<RECT> frames;
  // Where the line is a piece of a longer one shown for some of its words: the columns [kept_from, kept_to) whose
  // symbols stand for them. The words beyond are shown so that the recogniser reads those within as it does in the
  // whole line; their symbols are dropped, so nothing is read again for them alone.
  int kept_from = INT_MIN;
  int kept_to = INT_MAX;
  // The round of the line finder in which the line's first letters were found: those of a zone's main print come
  // first, those of smaller print after them.
  int round = 0;
  // Found by the shape of a lone dash, or a row of dashes, in a table cell, where no letter stands.
  bool lone_dash = false;
  // Found by the shape of a row of full stops ("...") in a table cell, where nothing else stands.
  bool stops = false;
  // The dots beside the line that the line finder left out as specks, which it tells from print by where they stand
  // alone: a mark of a script that stands where no mark of another script does, as the raised stop of Greek, is told
  // among them by the reader, which knows the line's script. Their runs may be left out.
  std::vector<Blob> specks;
};

// Whether a mark stands before the start of the line as the dash or bullet of a list item does: on the line's letters,
// shaped as a dash or as a solid dot, and apart from the text by no more than a list's indent, which in small print is
// several times the height of the letters.
bool StandsAsListMark(const Blob& mark, const TextLine& line);

// Whether a list item's mark is a bullet: a solid round or square dot, standing up among the letters as no full stop
// does.
bool StandsAsBullet(const Blob& mark, const TextLine& line);

// From top to bottom. Rules, frames and stray specks are left out.
std::vector<TextLine> FindLines(std::vector<Blob> blobs);

// Gives back to a line of Cyrillic print the specks left out beside it that are the ends of the hairline bar of a "т",
// which binarizing broke off all but those: shown its stem alone, the recogniser read a "г".
void KeepEndsOfBrokenBars(TextLine& line);

// The height of the letters of a zone's blobs no lower than `smallest`: that below which half of their width lies,
// where the dots of leaders count for nothing, and in a list whose leaders lead from its entries to their numbers that
// of its small letters.
int TypicalHeight(const std::vector<Blob>& blobs, int smallest);

// Whether a mark is shaped as a dash of the line's print and stands at a dash's height over its baseline. A speck or
// a smudge is no such bar, and a rule or an underline is longer or lies on the baseline or under it.
bool IsDashOf(const Blob& mark, const TextLine& line);

// Whether a mark is shaped as a minus sign of the line's print: a bar at a dash's height, which may be stubbier and
// stand higher than a dash alone, for the figure after it tells it.
bool IsMinusOf(const Blob& mark, const TextLine& line);

// Whether the marks, from left to right, are a dash of the line's print or a row of two or three set close ("--").
bool IsRowOfDashes(std::span<const Blob* const> marks, const TextLine& line);

// The line of a table cell that holds a lone dash and nothing else, or a short row of dashes set close ("--"), as a
// timetable marks a stop where a service does not call or a ledger a nil amount. The dash is lower than any letter, so
// the line finder, which seeks letters, finds no line in it; `size` is the height of the letters of the other cells.
// Empty where the cell holds anything else, or a mark too short, too long or too thick for a dash of that print, or
// one that lies along the top or the bottom of the cell, `bounds`: what is left of a rule.
std::vector<TextLine> LineOfLoneDash(const std::vector<Blob>& blobs, int size, const RECT& bounds);

// The line of a table cell that holds a row of two or three full stops and nothing else ("..."), as a ledger marks an
// amount not given. The stops are lower than any letter, so the line finder finds no line in them; `size` is the height
// of the letters of the other cells. Empty where the cell holds anything else, marks that are no solid dots or too
// large for stops of that print, dots that stand on no one baseline or far apart, or ones along the top or the bottom
// of the cell, `bounds`.
std::vector<TextLine> LineOfStops(const std::vector<Blob>& blobs, int size, const RECT& bounds);

// The lines of a table cell that holds one sign and nothing else, as a ledger stars an entry or marks a note: the line
// finder makes a line of the sign's own size, and framed so, the sign filled the picture and read as letters ("oe" for
// "*"). Where the cell's one line is a sign shorter than the letters of the other cells, `size` high, it is framed as
// a line of those letters, hanging from the sign's top as a raised sign hangs from the capitals' height. Other lines
// are given back as they are.
std::vector<TextLine> FramedAsLoneSign(std::vector<TextLine> lines, int size);

// Whether a blob is print beside the line rather than a speck of dirt, as the line finder tells them apart: larger
// than a speck at the line's size, or a solid dot of the strokes' width on its baseline or just over one of its
// letters.
bool IsPrintFor(const Blob& blob, const TextLine& line);

// The middle one of the values, of which there must be at least one.
int Median(std::vector<int> values);

// Lines sorted from top to bottom, with those that stand less than a letter's height apart joined: the line finder
// may take the dots and the low strokes of one line of joined letters for a second line that overlaps it deeply,
// which would be read as a line of its own and give that text twice.
std::vector<TextLine> JoinRowsOfOneLine(std::vector<TextLine> lines);

// Whether a line's middle lies within the area: the margin around a zone takes in the edges of the lines beside it.
bool IsWithin(const TextLine& line, const RECT& area);

// The lines whose middle lies within the area.
std::vector<TextLine> LinesWithin(std::vector<TextLine> lines, const RECT& area);

// The lines of letters among the lines whose middle lies within the area. A row whose ink is less than half as high
// as the highest line's holds marks: the tips of the descenders of the line above that reach into the area, or the
// dots under a line's letters. Read as a line of its own, such a strip of a few rows comes out as a line of stray
// letters and digits. The ink's height tells them, not the letters' median height: the line finder measures the
// joined letters of Arabic on their low middle strokes. A row of letters of a script without capitals, as Hebrew is,
// may still be less than half as high as a line whose ascending lamed and descending final letters and points take
// it from above the letters to below them: a row as high as the letters of the area's lines, and whose own letters
// are not so much smaller, holds letters.
std::vector<TextLine> LinesOfLettersWithin(std::vector<TextLine> lines, const RECT& area);

}  // namespace velmora::reader
