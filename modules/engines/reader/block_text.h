// What the block recogniser read in an area, as lines of words of symbols, and the choice between two readings of the
// words of right-to-left lines and of Chinese, Japanese and Korean text. Read with the data of Hebrew and of English
// together, the recogniser takes some Hebrew words for short runs of Latin letters ("oy" for עם, "Pow" for שליד) that
// it holds about as sure as the Hebrew that the Hebrew data alone reads in the same place; such words are read again
// with that data alone and the two readings of each are weighed.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engines/reader/known_words.h"
#include "geometry/rect.h"

namespace tesseract {
class ResultIterator;
}

namespace velmora::reader {

// The ink of a column of the area read, in pieces that white rows part, from the top: each the box of its ink.
using InkPiecesOf = std::function<std::vector<RECT>(const RECT& column)>;

// Boxes are on the image shown to the recogniser.
struct BlockSymbol {
  std::string text;  // UTF-8, without white space
  RECT box{};
  float confidence = 0;  // the recogniser's percent
};

struct BlockWord {
  RECT box{};
  float confidence = 0;
  bool follows_space = false;
  bool left_to_right = false;  // its symbols come from the left
  std::string data;            // the recogniser's data that read it, "eng" or "heb"
  std::vector<BlockSymbol> symbols;
  bool word_space_in_ink = false;  // the white of the space before it parts two words of Chinese or Japanese

  std::string Text() const;
};

// How the recogniser's layout sizes a line before its network reads it: how far above the baseline its ascenders and
// its other letters reach, and how far below it its descenders, in pixels. The network is shown the line from the
// ascender line to the descender line, scaled to its own height.
struct RowModel {
  float ascent = 0;  // to the ascender line
  float x_height = 0;
  float descent = 0;
};

struct BlockLine {
  RECT box{};
  std::optional<int> baseline;  // the row in the middle of the line's baseline
  std::optional<RowModel> row;
  bool right_to_left = false;  // the line's paragraph reads from the right
  std::vector<BlockWord> words;
};

using BlockText = std::vector<BlockLine>;

// All that the iterator holds, from where it stands.
BlockText BlockTextOf(tesseract::ResultIterator& result);

// Whether a word was read by other data than `script_data` and holds a letter or a figure: the Latin reading of what
// may be a word of the script, which the English data may also take for figures ("7770"). Its place read by the
// script's data alone tells which it is: that data reads numbers as figures, and figures are no word of the script.
bool IsOtherScriptGuess(const BlockWord& word, std::span<const std::string> script_data);

// Where the recogniser found no ascenders in a block, it takes them to reach half an x-height above the other letters.
// A face whose only tall letter rises much less, as the lamed of many Hebrew faces does, is then shown to the network
// smaller than it is printed, and the network reads a shin as an ayin and a vav. Gives, for each line of such a block,
// the frame in which it is read again with its ascender line where the ink of the block's lines shows it, and
// `padding` pixels of white around; empty for a line that keeps its reading.
std::vector<RECT> FramesAtTheInksAscent(const BlockText& text, int padding);

// The frame of each line of the block with `white_per_height` of the height of its ink above and below it, and
// `padding` pixels of white at the sides.
std::vector<RECT> FramesAroundTheInk(const BlockText& text, double white_per_height, int padding);

// The recogniser's mean confidence in the symbols of the words, in its percent; 0 for none.
float MeanConfidence(const std::vector<BlockWord>& words);

// Puts in place of each guess of `read` the word of `alone`, the same area read with the right-to-left data alone,
// that stands in its place, with the figures that it reads apart from the word there, when that word is of letters of
// its script and wins: a word that the dictionaries know,
// by its letters without their points, against one that they do not, or else the surer reading, the script's own on a
// tie; unless the guess alone is a word that they know, long enough to tell, the one whose letters the recogniser is on
// the mean as sure of. A line taken for one that reads from the left whose words are then mostly of the script reads
// from the right.
// Whether a symbol is one figure; the recogniser may give a figure with a direction mark after it.
bool IsFigure(const BlockSymbol& symbol);

// In a right-to-left line the recogniser orders a number from the left, and with it the full stop or comma that ends
// it, which stands at its left: a list's number "1." came out ".1". Those marks go after the number's figures.
void PutClosingMarksAfterNumbers(BlockText& text);

// The Latin data's reading of a box of a line, the box alone on white, as words on the line's page.
using LatinReadingOf = std::function<std::vector<BlockWord>(const BlockLine& line, const RECT& box)>;

// The Arabic data has no percent sign: it reads the sign as figures, set before the number's own ("9675" for "75%"),
// and the Hebrew data reads it as figures in some faces ("3590" for "35%", "כ־1796" for "כ־17%"). The number of a
// word of a right-to-left line is read by the Latin data, which knows the sign, and takes that reading where it is a
// number and the sign, and the figures of that number are those of the word as read, less the one or two read for the
// sign at their start or their end. The number is written with its sign after it; the stops and commas read around it
// close it still, and the letters of the word before or after it stay as read (the Hebrew prefix of "כ־35%").
void ReadPercentSignsReadAsFigures(BlockText& text, const LatinReadingOf& read_in_latin);

// Arabic closes a clause with its own comma, a comma turned over, which the Arabic data reads as the Latin one
// ("القاهرة," for "القاهرة،"), and in some faces as a full stop, a colon, a semicolon or a hamza ("السورية." or
// "السوريةء" for "السورية،"). A Latin comma that ends an Arabic word of a line of Arabic text is written as the
// Arabic comma; so is such a mark that ends an Arabic word or a number there where its ink is the Arabic comma's, one
// stroke taller than wide standing on the baseline, and a hamza only where the dictionaries know the word without it
// and not with it. A comma between figures ("3,5"), a comma that hangs below the baseline after a number and the full
// stops, colons and semicolons of the text stay.
void WriteArabicCommas(BlockText& text, const KnownWord& known, const InkPiecesOf& ink_pieces);

// Some Arabic faces set the hamza over an alef low and wide, and the recogniser reads it as the madda ("وآكبر" for
// "وأكبر", "آين" for "أين"). An alef with madda in a word that the dictionaries do not know is the alef with hamza
// where they know the word so; a word known as read ("آن") stays.
void WriteArabicHamzas(BlockText& text, const KnownWord& known);

// Hebrew joins a prefix to the word or number after it with the maqaf, a dash at the top of the letters ("ב־2011"),
// which the Hebrew data reads as a hyphen. A hyphen after a Hebrew letter within a word of a right-to-left line, set
// wholly above the middle of that letter, is the maqaf; a hyphen at the middle of the letters stays.
void WriteHebrewMaqafs(BlockText& text);

// Some faces set the figure one on wide side bearings, and the recogniser parts a number of a right-to-left line at
// the white beside it, "12/1 0/201 9" for "12/10/2019", whose pieces then take the line's order from the right
// ("9 0/201 12/1"). Words of figures and the marks between them that follow each other leftwards, parted by no more
// white than stands between the figures within them, are one number, read from the left.
void JoinNumbersReadApart(BlockText& text);

// Ranges of figures are set with an en dash, "8:00–13:00", which the recogniser reads as a hyphen, and in a
// right-to-left line a hyphen between figures joins the two numbers into one, written in the wrong order
// ("13:00-8:00"), where an en dash keeps them apart. A hyphen between two figures of a right-to-left line that is about
// as wide as a figure or wider, short of an em dash, and clearly wider than the line's narrower hyphens is the en
// dash.
void WriteEnDashesBetweenFigures(BlockText& text);

// The geresh that marks a Hebrew abbreviation ("א׳", "פרופ׳") and the gershayim of an acronym ("ק״מ") and of a
// quotation are wedges at the top of the letters, one or two, that the Hebrew data reads as an asterisk. An asterisk
// beside a Hebrew letter of its word in a right-to-left line is the gershayim where its box holds two strokes, or one
// between two letters, whose strokes may touch; and the geresh where it holds one otherwise (`ink_runs` counts the
// runs of inked columns of a box).
void WriteHebrewGereshes(BlockText& text, const std::function<int(const RECT&)>& ink_runs);

void ChooseScriptWords(BlockText& read, const BlockText& alone, std::span<const std::string> script_data,
                       const KnownWord& known);

// Some Hebrew faces round the corners of the final mem, which then looks like a samekh, and the recogniser reads it as
// one ("שלוס" for "שלום", "ביוס" for "ביום"); a word so misread is no word that the dictionaries know, and loses to a
// Latin guess that they do ("DINK" for "אתכם"). A word of the script whose last letter is a samekh, that the
// dictionaries do not know and that they know with a final mem in its place, ends in a final mem; "כנס" and "סוס"
// stay. Heavy faces close the gap of a he or a tav, read then as a het ("בברכח" for "בברכה"), and shorten the base of
// a nun, read as a gimel ("סדגה" for "סדנה"): an unknown word that one such swap alone makes known takes it, while a
// word known as read ("תחיה") or made known by two different swaps stays. Heavy faces at low resolution also show the
// arms of a shin as two letters, an ayin and a vav ("מעוה" for "משה"): where no white column of the ink parts the two,
// they are the shin of a word that the dictionaries then know.
void WriteHebrewLookAlikes(BlockText& text, const KnownWord& known, const InkPiecesOf& ink_pieces);

// Whether a word of Chinese, Japanese or Korean text was read by other data than `asian_data` and holds a letter or a
// figure: the Latin reading of what may be a few of the text's own characters, as "202414" may be "2024년".
bool IsLatinGuessInAsianText(const BlockWord& word, std::span<const std::string> asian_data);

// Read with the data of an Asian language and of English together, the recogniser takes a short word of a line on
// its own, such as a form's label of two characters and a colon ("日期："), for Latin letters ("BEB:") of which it
// is about as sure as the Asian data alone is of the characters. Each such guess of `read` gives way to the words of
// `alone`, the same area read with the Asian data alone, that stand in its place, when they are Asian characters and
// the recogniser is on the mean at least as sure of them, or, against letters that the dictionaries do not know and
// where the Asian reading holds no figure, nearly as sure of their symbols. A Latin word of the text reads as Latin
// letters with the Asian data too, and stays. Guesses and marks side by side, between which the centre of a word of
// the Asian reading lies, are weighed as one guess against the words that they hold together. The guess and the Asian
// reading stand where their ink does (`ink_pieces`): the last letter of a title over a table may have a box that
// reaches far over the white beside it to a speck, and a reading may end in marks read there.
void ChooseAsianWords(BlockText& read, const BlockText& alone, std::span<const std::string> asian_data,
                      const KnownWord& known, const InkPiecesOf& ink_pieces);

}  // namespace velmora::reader
