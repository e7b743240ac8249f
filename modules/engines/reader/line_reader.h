#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engines/reader/known_words.h"
#include "engines/reader/lines.h"
#include "engines/reader/recognizer.h"

namespace velmora::reader {

// What may be written in a zone.
struct Alphabet {
  bool Allows(char16_t code) const;

  std::string languages;              // as RecognizeLine takes them
  int scripts = 0;                    // the script groups of those languages, SCRIPT_LATIN and the others
  std::string latin_languages;        // those of them written in Latin letters
  std::string twin_script_languages;  // those written in Cyrillic or Greek letters
  std::u16string characters;          // sorted; empty allows all
  KnownWord known;                    // whether those Cyrillic or Greek languages' dictionaries know a word
  KnownWord known_in_latin;           // whether the dictionaries of its Latin languages know a word
};

// Writes every symbol in a form that the alphabet allows: a letter of polytonic Greek in its monotonic form, a fancy
// quotation mark or dash in its plain one. A symbol that has none is rejected, and the answer is false.
bool FitToAlphabet(std::vector<Symbol>& symbols, const Alphabet& alphabet);

// Drops the quotation marks, full stops, commas, colons, semicolons and brackets that the recogniser read in the white
// framed around a stretch of a line, before its first ink or after its last, where there are none: it reads a quote
// there most often at the start of a line in a heavy or slanted face, and a stop or comma now and then at either end of
// a line of small bilevel print. A mark that is printed has its ink inside the stretch. `ink` is the box of the
// stretch's ink on the page.
void DropMarksBesideInk(std::vector<Symbol>& symbols, const RECT& ink);

// Drops a mark that the recogniser read at the first or last letter of a stretch, at the letter's own column and within
// its blob, where no ink stands for it: "(102.93" or "‘Dundee" in the entries of a table's cells at 200 dpi.
void DropMarksWithoutInkAtEnds(std::vector<Symbol>& symbols, const Stretch& stretch, const TextLine& line);

// A T of worn type may lose the serif at the left end of its bar, and the recogniser reads the piece, standing just
// before the letter at its top, as an opening quotation mark: "‘The" for "The". A quotation mark is set apart from its
// word, and its ink does not reach within about a tenth of an x-height of the T's bar: such a mark that begins a word
// of a T is dropped, unless it is a double quote as wide as two marks or, in a narrow face, on the ink of two strokes,
// or a single stroke's mark before an elided word ("’Twas", "’Tis"), whose apostrophe stands as close to its T.
// `x_height` is the line's, in pixels; the symbols' boxes are on the page.
// A piece a little farther off is dropped where `ink`, the line's blobs, shows it heavy at the top, hanging as a serif
// does from its bar, where a quotation mark has its weight at the foot.
void DropSerifsReadAsQuotes(std::vector<Symbol>& symbols, int x_height, std::span<const Blob> ink = {});

// The recogniser now and then reads the two strokes of one double quotation mark as two quotes, a double one and a
// single or double one turned the same way: "me.””" or "indeed,”’" for "me.”" and "indeed,”". Two such quotes within
// a word stand for the double one where their boxes hold the ink of no more than one mark: `ink` is the line's blobs,
// and the symbols' boxes are on the page. So do a quote and an asterisk or a question mark read on the other stroke of
// a quote with heavy heads, "“*I" or "find.’?", where that mark stands no taller than the quote.
void JoinQuotesReadOnOneMark(std::vector<Symbol>& symbols, std::span<const Blob> ink);

// Shown a Chinese or Japanese character of level strokes, such as 二 or 三, after the wide white between two cells of
// a table row, the recogniser now and then reads a quotation mark on the strokes of that character or of the one
// before it ("三月五日”二楼" for "三月五日 二楼"), or on the strokes of the left half of a character that it cut in two
// ("”数学" for "数学"). Such a mark has no ink of its own: each blob under its box reaches into the box of the Han
// character or kana beside it, or stands inside the outline of a blob that does, where a printed quote is strokes
// apart. Those marks are dropped; true when one was, and the symbols left are then boxed again, so that they and the
// white between the cells are seen where they are. `ink` is the line's blobs, and the symbols' boxes are on the page.
bool DropQuotesReadOnAsianCharacters(std::vector<Symbol>& symbols, std::span<const Blob> ink);

// Shown the capital that opens a table's cell at 200 dpi, the recogniser now and then reads an opening quote before it
// that the page lacks, "‘Surrey" for "Surrey", and aligned with the ink the mark keeps the letter's left columns: a
// slice of the letter's own blob, reaching as low as the letter's lower half, where a quotation mark hangs at the top
// of the letters, and a printed quote that touches its letter keeps its own few rows. A quote so read before a letter
// of its word, all of whose ink lies in blobs that reach into the letter's box, is dropped, and the letter takes its
// columns back. `ink` is the line's blobs, and the symbols' boxes are on the page.
void DropQuotesCutFromTheirLetters(std::vector<Symbol>& symbols, std::span<const Blob> ink);

// A figure that stands alone at the end of a head, as a page number does, is as tall as the line's letters, and the
// recogniser, unsure of it, now and then makes a mark of it: "?" for a worn 7. The reading of a stretch at an end of
// the line, `read`, that is one mark whose ink is at least `letter_size` high and whose likeliest other reading is a
// figure that the zone's alphabet holds, is that figure.
void ReadLoneFiguresReadAsMarks(std::span<Symbol> read, const RECT& ink, int letter_size, const Alphabet& alphabet);

// An old-style 1 stands no higher than an x, with serifs at its foot, and the recogniser reads it as a capital I or a
// small l beside the figures that it reads. In a reading of figures and such letters alone, where the zone's alphabet
// holds a 1, those letters are ones.
void ReadOldStyleOnesAmongFigures(std::span<Symbol> read, const Alphabet& alphabet);

// Old books print a double quotation mark as two single ones set close, "‘‘Why", and the recogniser now and then reads
// only one of them and leaves the other stroke to no letter: "‘Why". A single quote beside a stroke of its own size
// that no symbol's box takes in is the double one, over both, where the zone's alphabet holds it. A closing quote set
// tight after a comma is read so too, "man,’" for "man,”", the comma's box taking in the quote's first stroke: a stroke
// in the upper half of a comma's or a full stop's box is not that mark's, and the mark keeps its own ink. A single
// quote whose own box holds two alike strokes hanging over the small letters, and nothing else, is the double one too.
// `ink` is the line's blobs; the symbols' boxes are on the page.
void ReadDoubleQuotesReadAsSingle(std::span<Symbol> symbols, std::span<const Blob> ink, const Alphabet& alphabet);

// The recogniser now and then leaves out the apostrophe of a possessive or a contraction that another word of the line
// reads, "Documents license" for "Document's license" beside "the author's name": a face whose apostrophe stands
// close over the letters reads it with them in one word and not in the other. The one stroke between two letters of a
// word that no symbol's box takes in, hanging over the small letters as a quote does, that is a print of an
// apostrophe read inside a word of the line, of its size and as high, is that apostrophe, in the form it was read in
// there, where the zone's alphabet holds it. `ink` is the line's blobs; the symbols' boxes are on the page.
void ReadApostrophesLeftOutOfWords(std::vector<Symbol>& symbols, std::span<const Blob> ink, const Alphabet& alphabet);

// An elision that follows an opening double quote, "“’Tis", is set close against it, and the recogniser reads the three
// strokes as the double quote alone, "“Tis". The stroke that no symbol's box takes in, between the quote and the
// letter after it, of the height of the quote and level with it, is the apostrophe, or a single opening quote where
// its heavier half is the lower one, where the zone's alphabet holds it. So is such a stroke that the box of the letter
// took in at its left, apart from the letter's own ink, which the letter keeps. `ink` is the line's blobs; the
// symbols' boxes are on the page.
void ReadApostrophesAfterOpeningDoubleQuotes(std::vector<Symbol>& symbols, std::span<const Blob> ink,
                                             const Alphabet& alphabet);

// The recogniser now and then leaves out a single quote or an apostrophe set close beside a dash or a comma,
// "river—twas" for "river—’twas", "stay, he" for "stay,’ he": its stroke stands under no symbol, alone between two.
// A stroke so left that is a print of a quote read elsewhere on the line, of its size and as high, is that quote,
// turned as its heavier half shows, where the zone's alphabet holds it, and so is its head alone after a question or
// exclamation mark, where worn print lost the quote's tail ("in!’ the"); on a line that reads no single quote, before a
// small letter that runs on from it, one that hangs over the small letters as a quote does. So is such a stroke that
// the box of the small letter after it took in, at its left before the letter's own ink ("—’twas" read "—twas"), the
// letter keeping its own ink, and one that the letter's box holds alone where the box of the letter after it holds
// that letter's ink beside its own, the letters boxed one place off. Where English is read, the apostrophe that opens
// an elided word after a space ("it ’twas", "’Tis") is such a stroke nearer the word than the one before, boxed in
// any of those ways, and where the t touches the letter after it the two share out their one blob. So is the opening
// quote of a word after a closing one (".’ ‘Her"), a print of the line's quotes that stands nearer to its capital than
// to the closing quote, left alone or taken into the capital's box. `ink` is the line's blobs; the symbols' boxes are
// on the page.
void ReadSingleQuotesLeftOut(std::vector<Symbol>& symbols, std::span<const Blob> ink, const Alphabet& alphabet);

// A single quote after a question mark or before a figure, "back?’", "’71", is now and then read as the double one.
// A double quote whose box holds one stroke alone, with no stroke of its size beside it that no symbol takes, and of
// which the recogniser thought the single quote a likely reading, is that single quote, where the zone's alphabet
// holds it. So is one on the two pieces of a stroke that binarizing broke, one over the other, as the thin tail of an
// apostrophe breaks off its head at 200 dpi ("”Twas" for "’Twas"), turned as its heavier half shows. `ink` is the
// line's blobs; the symbols' boxes are on the page.
void ReadSingleQuotesReadAsDouble(std::span<Symbol> symbols, std::span<const Blob> ink, const Alphabet& alphabet);

// The apostrophe that opens an elided word of English ("’Twas", "’tis") is read now and then as a double quote or an
// asterisk in small print, before a capital above all, and in italic as an opening single quote. Such a mark set close
// before the word, whose box holds one stroke alone, narrow and hanging over the small letters as a quote does, is the
// apostrophe, where the zone's alphabet holds it; so is a degree sign so read. At 200 dpi and in gray the apostrophe
// touches the bar of the T, and the mark's box holds the left columns of their one blob: those columns, narrow and
// hanging, are the stroke. `ink` is the line's blobs; the symbols' boxes are on the page.
void ReadApostrophesOfElidedWords(std::span<Symbol> symbols, std::span<const Blob> ink, const Alphabet& alphabet);

// The quotation marks and apostrophes of a page, counted by their form.
struct FormsOfQuotes {
  int curved = 0;
  int straight = 0;
  void Add(std::span<const Symbol> symbols);
  // A page prints its quotes and apostrophes in one form, but the recogniser reads the same apostrophe straight in
  // one word and curved in another, by the letters around it: "wasn't" beside "Clare’s". A page that reads more of
  // its marks curved than straight sets them curved.
  bool Curved() const { return curved > straight; }
};
// Each straight apostrophe inside a word that the recogniser also took for a curved one is read curved.
void ReadApostrophesInWordsCurved(std::span<Symbol> symbols);

// The form of a page's apostrophes as their ink shows it. A curved apostrophe is the comma's shape raised, as wide as
// the page's commas; a straight one is a single upright stroke, about half as wide. The recogniser, shown a mark of a
// few pixels, reads the one for the other by the letters around it, more often straight: of the curved apostrophes of
// a page in a sans face at 200 dpi it read nine in ten straight. The widths of the marks, boxed by SnapToInk, of the
// apostrophes inside words and of the commas that end them, over all the page's readings, tell the form where enough
// of both are measured; a page whose apostrophes are of a width in between them is left to what the recogniser read.
// A page sets its double quotes in the form of its apostrophes, and the recogniser tells the two strokes of a double
// quote apart well: where most of the page's double quotes were read in the other form, the few pixels of the
// apostrophes mislead, as the straight ones of a face with wedges as wide as its commas.
class ApostrophesOfPage {
 public:
  enum class Form { kUnknown, kCurved, kStraight };
  void Add(std::span<const Symbol> symbols);
  Form FormByInk() const;

 private:
  static double MiddleMean(std::vector<int> widths);
  static double MiddleMean(std::vector<double> measures);
  // How far apart the slants of the page's apostrophes and commas stand, where enough of both are measured.
  std::optional<double> SlantApart() const;
  // Whether the page's commas' tails turn aside far enough to show their shape.
  bool CommasLean() const;

  std::vector<int> apostrophe_widths_;
  std::vector<int> comma_widths_;
  std::vector<int> apostrophe_heights_, comma_heights_;
  std::vector<double> apostrophe_slants_;
  std::vector<double> comma_slants_;
  int curved_double_quotes_ = 0, straight_double_quotes_ = 0;
};
// Sets the slant of each apostrophe inside a word and each comma that ends one, on the line's `ink`.
void MeasureSlantsOfApostrophes(std::span<Symbol> symbols, std::span<const Blob> ink);
// Writes each apostrophe inside a word in the page's form, curved or straight, where the alphabet allows it.
void WriteApostrophesInWordsInForm(std::span<Symbol> symbols, ApostrophesOfPage::Form form, const Alphabet& alphabet);

// An opening double quote set apart from its word, its two strokes level with the capitals' tops, is read at times as
// an asterisk: "* Long" for "“ Long". An asterisk is one star of ink; a mark read as one that opens a word, whose ink
// is two strokes side by side as a double quote's, and of which the recogniser thought the opening double quote
// likeliest after it, is that quote, where the zone's alphabet holds it. `ink` is the line's blobs; the symbols' boxes
// are on the page.
void ReadOpeningQuotesReadAsAsterisks(std::span<Symbol> symbols, std::span<const Blob> ink, const Alphabet& alphabet);

// The data of some languages that open a quotation with a low double quote ("„Ügyeljünk" in Hungarian, "„Við" in
// Icelandic) reads the mark as a comma, or in a sans face as an "s" that begins a word, and the stroke that stands
// apart after it as a full stop or a comma. A symbol so read before a letter, whose box holds the ink of two strokes
// side by side below the middle of the small letters, is the quote, and opens a word.
void ReadLowQuotesReadAsCommas(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// The recogniser now and then reads two ones set close as one, "1 Willow" for "11 Willow": the gap between their
// strokes is too narrow for it to see two. The capitals I of a roman numeral in italic, whose serifs nearly meet, it
// reads so too: "Plate I." for "Plate II.". A one or a capital I whose box holds a row of alike prints as high as a
// figure of the line, or beside whose print stand such prints that no symbol's box takes in, no farther off than the
// figures of a number stand, is that many of it, each on its print. The symbols' boxes are on the page.
void ReadRepeatedOnesReadAsOne(const TextLine& line, std::vector<Symbol>& symbols);

// The serifs of the I's that end a roman numeral, set close in a face of wide serifs, join them into one print, and
// the recogniser reads fewer of them than it holds: "XII." for "XIII.". The stems stand apart between the serifs:
// where most rows of that band, right of the letter before the I's, cross more stems than I's were read, up to three,
// each stem is an I. The symbols' boxes are on the page.
void ReadStemsJoinedBySerifs(const TextLine& line, std::vector<Symbol>& symbols);

// The last I of a roman numeral and the full stop after it make the shape of an L to the recogniser: "Plate VIL" for
// "Plate VII.". An L of a numeral whose box holds a stem and a stop apart at its foot is the I and its stop; one whose
// box holds a stem alone, printed as another I of the numeral, is that I ("IL." for "II."), and so is one whose foot
// reaches as far left of its stem as right of it, as the serifs of a wide face do ("VIL." for "VI.", "PART L" for
// "PART I."). The symbols' boxes are on the page.
void ReadStemsOfRomanNumeralsReadAsL(const TextLine& line, std::vector<Symbol>& symbols);

// A roman numeral after a word of capitals, as a plate's title is set ("PLATE II."), is read with a small l for one of
// its I's ("PLATE Il."). A small l stands higher than the capitals in most faces; one that stands as high as an I of
// its word, among letters that all make numerals, is that I. So is the mark of a list's item numbered in roman
// capitals, which opens its line closed by a stop or a parenthesis, its item's text farther off than a word space:
// "Ill." for "III.". A word in small letters, or after one, is left as read, and so is a line's first word that no
// item's text follows apart: no numeral is made of the word "Ill".
void ReadSmallLsOfRomanNumeralsAsI(std::vector<Symbol>& symbols);

// Old-style figures stand at the height of small letters, and the 3, 5, 7 and 9 reach below the baseline as a tail
// does: beside them, a zero standing on the baseline looks raised, and the recogniser reads "3°" for the "30" of a
// page number. A degree sign after a figure of its word whose lower half reaches down to the line's baseline is a
// zero, where the zone's alphabet holds one. The symbols' boxes are on the page.
void ReadZerosOnTheBaseline(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet);

// The recogniser often reads the small ring of a degree sign as an asterisk, a double quote or a percent sign: "-7*C"
// and "-7 \"C" for "-7 °C". Such a mark after a figure, alone or on it, and on a capital C or F that ends the word
// is a degree sign where it stands at the top of the figures, its foot well above the baseline: an asterisk or a quote
// after a number is never followed by the letter of a scale.
void ReadDegreeSignsBeforeScales(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet);

// A degree sign with no scale after it, the "45°" of an angle, the recogniser reads as a double quote or an asterisk
// too: "45”", "45*". A double quote is two strokes and an asterisk a star of arms, where the degree sign is one small
// ring. Such a mark on a figure that ends its word, at the top of the figures with its foot well above the baseline,
// whose box holds one blob of ink closing in white, is a degree sign, where the zone's alphabet holds it.
void ReadDegreeSignsByTheirRing(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet);

// The recogniser now and then leaves the small ring of a degree sign out, "−7 C" for "−7 °C", or the box of the
// scale's letter, snapped to the ink beside it, takes the ring in. A blob that closes in white between a figure and
// the C or F of a scale that ends the word, at the top of the figures with its foot well above the baseline, which no
// other symbol's box takes in, is the degree sign, where the zone's alphabet holds it; the letter keeps its own ink.
// The symbols' boxes are on the page.
void ReadDegreeSignsLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// A capital I alone between words, the pronoun or a roman numeral one, is a plain stroke from the baseline to the
// height of the capitals in a sans face, and the recogniser shown it without letters beside it reads the vertical bar.
// The bar reaches below the baseline, as low as the descenders: a bar read alone whose foot stands on the line's
// baseline is the capital, where the zone's alphabet holds one. The symbols' boxes are on the page.
void ReadLoneBarsOnTheBaseline(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet);

// Worn print breaks a small letter into pieces, and the recogniser reads what is left of a lone "a" as a quotation mark
// or a guillemet ("and «", "Haskeuy, “ village"). Quotes hang at the top of the letters, and a guillemet stands
// within the x-height, clear of the baseline: a mark read as a word alone whose ink stands on the baseline and reaches
// the x-height is a small letter, the first that the recogniser considered for it, where the zone's alphabet holds
// it. Its box must hold all the ink in the white between its neighbours, each piece whole: a box placed on a stem
// broken off the letter before, beside the mark's own ink, is no letter's. A mark for which the recogniser considered
// no small letter keeps its reading. The symbols' boxes are on the page.
void ReadLoneMarksAtTheXHeightAsLetters(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet);

// Greek closes a clause with the ano teleia, a lone dot raised to the height of the small letters, which the Greek data
// reads as a colon ("Στουτγάρδης:" for "Στουτγάρδης·", "17%:" for "17%·"). A colon that closes a word of Greek
// letters, a number or a percentage and whose column holds one piece of ink, standing clear above the baseline, is the
// ano teleia, where the zone's alphabet holds the middle dot that writes it. The symbols' boxes are on the page.
void ReadRaisedDotsAsAnoTeleia(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet);

// Greek asks its questions with the mark of the semicolon ("Δημοκρατίας;"), which the Greek data now and then reads
// as a colon. A colon that closes a word of Greek letters and whose column holds two pieces of ink, the lower one a
// comma's, taller than wide and hanging below the baseline, is that mark, where the zone's alphabet holds it. The
// symbols' boxes are on the page.
void ReadQuestionMarksReadAsColons(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet);

// Blurred or worn, the hook of a question mark reads as a two ("Cole (2)"). A two is one stroke; a question mark is a
// hook over a dot, apart from it, on the baseline and under the hook. Such a two, no figure of a number, is the mark,
// where the zone's alphabet holds it. The symbols' boxes are on the page.
void ReadQuestionMarksReadAsTwos(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet);

// The recogniser reads a hyphen of small print now and then as a tilde, and two hyphens run together ("--") as one;
// its ink is a flat bar all the same, where a tilde's wave rises and falls over three rows at the least. A tilde whose
// ink is that flat is its likeliest dash, or a hyphen. The symbols' boxes are on the page.
void ReadFlatTildesAsDashes(const TextLine& line, std::span<Symbol> symbols);

// Old-style figures rise to the x-height and the 3, 4, 5, 7 and 9 hang below the baseline, so that the point of an
// amount stands at the middle of the figures' ink, where a hyphen does, and the recogniser reads "933-71" for
// "933.71". A hyphen between two figures of one word whose ink is no wider than a point's, about as wide as it is
// high, is that point, where the zone's alphabet holds one. The symbols' boxes are on the page.
void ReadPointsReadAsHyphens(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet);

// A serifed capital I after an opening quotation mark, "“It", is read now and then as a T: the serifs at its top look
// like a bar. A T stands on its stem, where the I stands on serifs as wide as those at its top: a narrow T whose ink
// spans about as wide at its foot as at its top is the I. `ink` is the line's blobs; the symbols' boxes are on the
// page.
// Writes a Romanian s or t with a comma below, or with a cedilla, as its mark shows it: a cedilla hangs from the
// letter's foot, or stands below it as a hook about as wide as it is high; a comma stands apart, narrow, or tapering
// into its tail. A mark apart and wide is left as read. Each letter records how its mark stands. `ink` is the line's
// blobs; the symbols' boxes are on the page.
void ReadCommasBelowAndCedillasByTheirInk(std::span<Symbol> symbols, std::span<const Blob> ink,
                                          const Alphabet& alphabet);

// The marks under the Romanian s and t of every reading of a page. At 150 dpi the comma below runs into its letter now
// and then, and hangs from its foot as a cedilla does; the marks that stand apart show which of the two the page
// prints.
class MarksBelowOfPage {
 public:
  void Add(std::span<const Symbol> symbols);
  // Whether the page prints commas below: enough of its marks stand clear of their letters as commas, and few of
  // another shape.
  bool PrintsCommas() const;

 private:
  int commas_clear_ = 0;
  int others_clear_ = 0;
};

// On a page that prints commas below, a letter read with a cedilla whose mark hangs from its foot is the letter with
// the comma run into it.
void ReadCommasRunIntoTheirLetters(std::span<Symbol> symbols);
void ReadSerifedIsReadAsT(std::span<Symbol> symbols, std::span<const Blob> ink);

// A capital I standing alone as a word between words of letters, "weather.” I do not", is read now and then as the
// figure one. A one's flag reaches left of its stem at the top and nothing reaches right of it, where the serifs at
// the top of an I reach to both sides: a lone one before a word of letters, and after no figure, whose top reaches
// right of its stem at least half as far as left is the I, where the zone's alphabet holds it. `ink` is the line's
// blobs; the symbols' boxes are on the page.
void ReadCapitalIsReadAsOne(std::span<Symbol> symbols, std::span<const Blob> ink, const Alphabet& alphabet);

// The recogniser reads a row of dashes set close ("--") now and then as one dash, a tilde or a figure, and boxes it
// over them all: the white between them is too narrow for it to see two. A symbol whose box holds the ink of two or
// three bars that make a row of dashes of the line's print, and no other symbol's, is a dash on each; the pieces of a
// dash that the scan broke stand too close for a row.
void ReadRowsOfDashesReadAsOne(const TextLine& line, std::vector<Symbol>& symbols);

// A dash whose bar thins toward one end, as the em dashes of an old book worn or lightly inked do, is read as a hyphen
// and a dash ("exclaims-—", ":-—" for "exclaims—", ":—"): the recogniser takes the thin end for a mark of its own.
// Two dashes of different lengths read side by side in one word, on the ink of one bar and of no other piece, are
// that one dash, the longer; so are they on the pieces of a bar that a scan broke, level with each other and closer
// than the dashes of a row stand. The symbols' boxes are on the page.
void JoinDashesReadOnOneBar(const TextLine& line, std::vector<Symbol>& symbols);

// The recogniser reads the two stems of "ll" set close, as in "I'll", now and then as one "l", and boxes it over both.
// An "l" whose box holds the ink of two stems apart, each of the letter's height, and no other ink, is two. `ink` is
// the line's blobs; the symbols' boxes are on the page.
void ReadDoubledStemsReadAsOne(std::vector<Symbol>& symbols, std::span<const Blob> ink);

// A zero slashed or dotted inside, as typewriter faces and those of program listings draw it, looks to the recogniser
// like an at sign, and it reads "<@0112233" for "<00112233" or "@x@03C" for "0x003C" though it names the zero as its
// likeliest other reading. An at sign of which that is so is a zero where a figure of its word stands beside it, or
// where it opens a number ("0x3C", "0.5"), and where the zone's alphabet holds a zero; an at sign after a figure and
// before a letter is that of an address, "user2@example.org", and stays.
void ReadZerosReadAsAtSigns(std::span<Symbol> symbols, const Alphabet& alphabet);

// A ring bullet before a list item, a small open loop up among the letters, is read as the round marks and letters it
// looks like ("o", "°", "©", "¢", "0"); its ink tells it, as an "o" sits on the baseline and fills the x-height. It is
// read where the zone allows bullets.
void ReadListRingsByTheirInk(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// In the picture of a short cell of a table, the recogniser now and then leaves out the decimal point of a number and
// reads "4.1" as "41". A solid dot on the baseline between the ink of two figures of one word, which no other symbol's
// box takes in, is the point; a comma reaching below the baseline there is the thousands separator. Where the zone's
// alphabet holds it. The figures' boxes give the separator back. The symbols' boxes are on the page.
void ReadSeparatorsLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// At a line's end the recogniser now and then leaves out the mark after the last word, though the line keeps its ink:
// the full stop ("seen by Dr" for "seen by Dr." before the name on the next line), or the closing quote after a
// sentence's last mark ("‘Come in!" for "‘Come in!’"). The ink past the reading, set after the last symbol about as
// close as a word's letters stand, is that mark, where the zone's alphabet holds it: after a letter or a figure, one
// piece resting on the baseline, shaped as a stop or, with a tail below the baseline, as a comma; within the letter's
// columns a stop only under a letter over which faces kern one ("r.", "T."). After a stop, a comma, a question or an
// exclamation mark, one stroke or two level and close that hang over the small letters, no lower than the mark
// before, taller than wide: a closing single or double quote. The symbols' boxes are on the page.
void ReadMarksLeftOutAtTheLineEnd(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// The 4 of old-style figures hangs below the baseline with its arm's tip out to the left, and the recogniser now and
// then reads a point or a comma before it that the page lacks: "624" as "62.4", "8.54" as "8.5.4". Aligned with the
// ink, such a mark finds none of its own, or keeps a sliver of the figure beside it; so does a point read in the thin
// space between the groups of a number ("64.095 808" for "64 095 808"), which keeps a piece of the 4's arm. A point
// or comma read between two figures of one word whose box is empty, or smaller than the smallest dot both ways, or
// shaped as no dot, and within the ink of a figure beside it, is no mark where no blob between the two figures is
// shaped as a point or a comma. The symbols' boxes are on the page.
void DropPointsWithoutInkBetweenFigures(const TextLine& line, std::vector<Symbol>& symbols);

// Shown the number of a list's item alone, as its own stretch of the line or its own cell, the recogniser now and then
// leaves out the stop after it and reads "1." as "1", and "I." of a list numbered in roman capitals as "I". A solid dot
// on the baseline close after the last figure of a line's first word of a few figures, or of a numeral of a few I's,
// V's and X's, which no other symbol's box takes in, is that stop, where the zone's alphabet holds it. The figure's
// box gives the dot back. The symbols' boxes are on the page.
void ReadStopsOfListNumbersLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// A list's mark "(c)" or "(a)" that opens a line before a word, read as a copyright or an at sign with or without one
// of its parentheses, is read as the mark, its parentheses set at the sign's sides. A sign alone is the mark only where
// it reaches below the baseline as parentheses do. The symbols' boxes are on the page.
void ReadListMarksReadAsSigns(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// After an abbreviation that ends a word before a comma ("ff.,", "etc.,"), the recogniser now and then reads the stop
// and the comma as one of them: in small print their two dots look like one mark. A solid dot on the baseline and a
// comma close after it, the ink of a stop or a comma read after a letter and of nothing else beside it that no other
// symbol's box takes in, are both read, where the zone's alphabet holds them. The symbols' boxes are on the page.
void ReadStopsBeforeCommasLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// The ano teleia of a face that sets it no larger than a full stop stands alone over the baseline, where the line
// finder leaves it out with the specks. On a line of Greek, a solid dot of a point's size among the line's specks,
// raised from the baseline to no higher than the small letters, set after a word's last letter, figure or percent sign
// and nearer to it than to the next word, is read as the ano teleia after it ("το 2021· η", "το 17%· σήμερα"), where
// the zone's alphabet holds the middle dot. The symbols' boxes are on the page.
void ReadAnoTeleiaLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// A face that kerns a closing quote over the full stop or the comma before it ("spring.”" in Libertine) sets the stop
// under the quote's overhang, and the recogniser, shown the two together, reads the quote alone. A stop or a comma on
// the baseline between a letter's ink and the right edge of the closing quote after it, which no other symbol's box
// takes in, is read before the quote, where the zone's alphabet holds it. The symbols' boxes are on the page.
void ReadStopsUnderClosingQuotesLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// A closing quote kerned close after a full stop or a comma in small print, "always.’ “As", is now and then left out,
// and the stop that the recogniser read is boxed on the quote's ink, the stop's own dot left to no symbol or to the
// box of the letter whose arm overhangs it, or boxed with the quote. A stop or comma read after a letter whose box
// holds one or two narrow strokes hanging over the small letters as a quote does, with the dot of that stop on the
// baseline between the letter and them or in its own box, is that stop and a closing quote, single or double by its
// strokes, where the zone's alphabet holds it and no quote is read right after the stop; the letter gives back the dot.
// The symbols' boxes are on the page.
void ReadClosingQuotesReadAsTheirStops(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// A face that kerns a closing quote over the comma before it ("will,”" in Libertine) sets the two as a question mark's
// hook and dot are set, and the recogniser reads "will?". A question mark read after a letter on the ink of a comma
// below the baseline and of marks wholly above the small letters' middle is that comma and a closing quote, single or
// double by its strokes, where the zone's alphabet holds them: a question mark's dot stands on the baseline, and its
// hook reaches down towards it. The symbols' boxes are on the page.
void ReadCommasAndQuotesReadAsQuestionMarks(const TextLine& line, std::vector<Symbol>& symbols,
                                            const Alphabet& alphabet);

// So a closing quote kerned over the full stop or comma before it, in small print and on gray scans, reads as one mark
// of the two pieces: a colon or an exclamation mark of a stop and a single quote ("mill:" for "mill.’"), a semicolon
// or a brace of a comma and one ("dark;" and "dark}" for "dark,’"), a question mark of a stop and one. A colon's,
// semicolon's, question mark's or exclamation mark's mark read after a letter, or a brace, whose box holds the ink of a
// stop or comma on the baseline and one or two strokes rising over the small letters with their foot above their
// middle, and no other ink, is that stop or comma and a closing quote, single or double by its strokes, where the
// zone's alphabet holds them: a colon's upper dot stands no higher than the small letters, and the stroke of an
// exclamation mark or the hook of a question mark reaches down towards its dot. The symbols' boxes are on the page.
void ReadStopsAndQuotesReadAsOneMark(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// Shown a number at the start of a line or a cell, the recogniser now and then leaves out the minus before it, and
// reads "-802.31" as "802.31", or reads the minus as a tilde. A bar at a dash's height just before the first figure of
// a word, which no symbol's box takes in or which a tilde's box holds alone, is the minus, where the zone's alphabet
// holds it. So is such a bar that the figure's own box took in, snapped to the ink beside it, at its left end and
// clear of the figure's ink ("à −12 °C" read "à 12 °C" in gray at 150 dpi): the figure keeps its own ink. The
// symbols' boxes are on the page.
void ReadMinusSignsLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// Old books set the hyphen of a compound close after an f, under the overhang of its crossbar ("self-defence",
// "mischief-makers"), and the recogniser reads the word without it: "selfdefence". A bar of the line's dashes in the
// f's box, boxed by SnapToInk, or between it and the next letter of its word, standing on its rows to the right of the
// f's ink and to the left of the next letter's, which no other symbol's box takes in, is the hyphen, where the zone's
// alphabet holds one, and where the recogniser read a word space in its place ("self defence") and it stands close to
// both letters, the two words are one; so is such a bar close after an f that ends a line, the hyphen of a compound
// broken there.
void ReadHyphensLeftOutOfCompounds(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet);

// With the data of a Cyrillic or Greek language beside a Latin one, the recogniser reads a word with the former first
// and keeps that reading where it is sure of it, and tries the Latin data where it is not. Either reading may take the
// letters of a word for their twins in the other script, with confidence: the Russian data reads "Х1" for the "X1" of
// "ThinkPad X1 Carbon", the English data "Ha" for "На". A word whose letters are all such twins takes the script of
// the words around it in its line:
// - a word of Cyrillic or Greek twins between Latin words, or beside one at the start or end of the line when it holds
//   a digit, as the names of models do, is Latin;
// - a word of Latin twins with small letters between words of the other script, or beside one at the start or end of
//   the line when it is a capital followed by small letters or a lone capital ("Η", "В"), is of that script.
//   Capitals alone are an abbreviation, "OPEC" or "HP", and stay Latin (but see WriteCapitalsOfTheScriptAround).
// Other words beside a word of the other script at a line's start or end may be of either language: "На Windows",
// "iPhone с".
void WriteTwinsInTheScriptAround(std::vector<Symbol>& symbols, const Alphabet& alphabet);

// Latin capitals alone whose letters all have twins, three or more of them between words of a Cyrillic or Greek script
// and beside small letters, are that script's own abbreviation where its dictionaries know their twins ("του ΟΗΕ
// και"), or where the Latin dictionaries know them neither in capitals, as they know a Latin abbreviation ("MIT"), nor
// in small letters, as they know a word ("Η ΕΡΤ θα"). They are told once the words around them are written in their
// scripts, and after the small letters read as capitals are written small ("к BAM в" is "к вам в").
void WriteCapitalsOfTheScriptAround(std::vector<Symbol>& symbols, const Alphabet& alphabet);

// The capitals that stay Latin there are abbreviations only where they stand as high as capitals: the recogniser also
// reads the small letters of a light Greek or Cyrillic face that have the shapes of small capitals as Latin capitals,
// "TO" for "το". A word of two or more Latin capitals between words of the other script whose letters all have small
// twins in it and rise no higher than the x-height that the line's small letters of that script give, with its letters
// boxed on the ink, is that script's small letters.
void WriteSmallTwinsReadAsCapitals(std::vector<Symbol>& symbols, const Alphabet& alphabet, const TextLine& line);

// With the data of a Cyrillic or Greek language beside a Latin one, the recogniser hands a word that the former reads
// poorly, as on a noisy page at 200 dpi, to the Latin data, which spells it in Latin letters that make no word
// ("xhelvet" for "κλείνει", "Tpitn" for "Τρίτη"), and is far less sure of them than of a Latin word of the text. A
// word of three Latin letters or more, with small letters and no figure or sign among them, read with little
// confidence between words of that script (other such guesses passed over), or alone in the stretch read, takes the
// reading that `read_alone`, the line read with that script's data alone, gives in its columns, when that is one word
// of the script with at least half as many letters, or as many for a word of three. The short words of Greek the
// English data reads more surely ("and" for "από", "Kal" for "και"); such a guess, surer than a longer one could be,
// gives way only to a word that the script's dictionary knows, as it reads a Latin word of the text, "xls",
// as surely, where the script's data makes "χις" of it.
void ReadLatinGuessesInTheScriptAround(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                       const std::function<std::vector<Symbol>()>& read_alone);

// On a line read in Vietnamese and other languages, the words of Latin-1 letters that `read_alone`, the Vietnamese
// data's reading of the line, reads as the same letters with other marks in their columns: those readings take their
// places where the word had no marks, or where they hold marks that only Vietnamese writes. The English data beside
// Vietnamese takes a syllable whose tone mark is small on the page for an English word of its letters ("Cam" for
// "Cảm"), or reads it with an accent of its own ("Dé" for "Để").
void ReadMarksOfSyllables(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                          const std::function<std::vector<Symbol>()>& read_alone);

// An e-mail address is written in Latin letters. With the data of a Cyrillic or Greek language beside a Latin one, the
// recogniser keeps the former's reading of a word where it is sure enough of it, and may spell an address in that
// script's letters: "зиррог(@зууа2-Ппе.ги" for "support@svyaz-line.ru". The stretch of a word with an "@" and letters
// of another script is read again with the Latin data alone, and where that reading holds an address there (Latin
// letters and digits joined by dots, hyphens, underscores and pluses around one "@", a dot after it), the address
// takes the word's place, with the local part that a space read before the "@" parted from it. `read_in_latin` gives
// the Latin reading of the line, asked for once, where a word first needs it.
void WriteAddressesAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                 const std::function<std::vector<Symbol>()>& read_in_latin);

// The data of some Latin languages other than English reads the "@" of an e-mail address as letters or marks, or
// leaves it out ("info eknihovna.cz", "dome(Ojelgava.lv" for "info@knihovna.cz", "dome@jelgava.lv"). In a line of a
// zone of such languages that has a domain and no "@", the symbols in the columns of an address of the English
// reading, `read_in_english`, that end in its domain and hold its local part and at most two symbols more, keep their
// letters and take the sign in place of those symbols, as one word.
void WriteAtSignsAsReadInEnglish(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                 const std::function<std::vector<Symbol>()>& read_in_english);

// Roman numerals amid Russian text are set in Latin capitals ("XIX век"), which the Russian data reads as Cyrillic
// capitals of their shape, or runs two into one ("ХИХ", "ХХ"). A word of such capitals that the dictionaries do not
// know takes the Latin reading of its columns, `read_in_latin`, where that is a Roman numeral of two letters or more
// and holds no fewer letters.
void WriteRomanNumeralsAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                     const std::function<std::vector<Symbol>()>& read_in_latin);

// The Greek and Cyrillic data read figures less well than the Latin data: where they doubt a figure they have mostly
// read it wrongly ("2.350.000" for "2.450.000", "240" for "24,0", "(9193" for "(+19%)"). A number so read, in a zone of
// Greek or Cyrillic text, takes the Latin reading of its columns, `read_in_latin`, where that is one number of which
// the Latin data is sure, with the sign of a change before it and a percent sign after it where it reads them; the
// brackets and the marks that close the number stay as the script's data read them.
void WriteDoubtfulFiguresAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                       const std::function<std::vector<Symbol>()>& read_in_latin);

// The Greek data has no percent sign, and reads one after figures as two more figures ("5,606" for "5,6%"), mostly
// with little confidence, and in some faces sure of the figures that the sign's rings look like ("3696" for "36%"). A
// number so read in a zone of Greek or Cyrillic text takes the Latin reading of its columns, `read_in_latin`, where
// that is the same figures up to a percent sign, in no more symbols; a stop, a comma or a bracket that closes the
// number stays as the script's data read it ("27%.", "17%·"), but for a stop or a comma after the figures where the
// Latin reading has none: that is the foot of the sign's lower ring ("3690." for "36%").
void WritePercentSignsAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                    const std::function<std::vector<Symbol>()>& read_in_latin);

// The data of some Latin languages reads a percent sign after a number as figures, sure of them: its two rings as two
// ("6196" for "61 %" in Hungarian) or the whole sign as one ("444" for "44 %" in Lithuanian), where the English data
// reads the sign. A number so read, in a zone of Latin languages that are not read with the English data, takes the
// English reading of its columns, `read_in_english`, where that is the figures before those read for the sign and a
// percent sign after them, set apart or not; the marks that close the number stay as first read, but for a stop or a
// comma where the English reading has none, the foot of the sign's lower ring. A sign set apart after a number and
// read as two figures ("11,3 96,") takes the English reading where that is the sign alone.
void WritePercentSignsAsReadInEnglish(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                      const std::function<std::vector<Symbol>()>& read_in_english);

// The Thai data reads some of the commas that part a number's thousands as stops ("142.000" for "142,000"). A number
// with a stop before a group of three figures, in a zone read with the Thai data and not the English, takes the English
// reading of its columns, `read_in_english`, where that differs only in commas for those stops.
void WriteGroupCommasAsReadInEnglish(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                     const std::function<std::vector<Symbol>()>& read_in_english);

// The Serbian data has no question mark, and reads one after a word as a figure or a letter of its shape ("Змај2",
// "Змајг", "Калемегдан7" for "Змај?"), or, unsure of it, as a full stop or a closing quotation mark. A word of Cyrillic
// letters that ends in such a symbol, in a zone read with the Serbian data, takes a question mark for it where
// `read_in_latin`, the Latin reading of the line, has one in its columns; a word's own last letter ("снег") the Latin
// data reads as a letter. The data may also leave the mark out
// ("Змај" for "Змај?"), most often after a word that its dictionary knows: after a word of Cyrillic letters whose gap
// to the next word is wider than the line's usual gap between words by half a letter or more, or, for the line's last
// word, whose last letter stands a letter or more short of `ink_right`, the right edge of the line's ink, a question
// mark that the Latin reading has in that gap is written there.
void WriteQuestionMarksAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet, int ink_right,
                                     const std::function<std::vector<Symbol>()>& read_in_latin);

// Greek writes an ordinal as its figure and the ending of its word ("1η", "2ος"), and the Greek data reads a one there
// as a capital or a stroke of its shape, alone or as a word of its own ("Τη", "Ίη", "Ί η", "[η" for "1η"). A word that
// opens with such a capital or stroke and goes on with an ordinal's ending alone, or that capital alone before such an
// ending, takes a one for it where `read_in_latin`, the Latin reading of the line, has a one in its columns. A word
// that the dictionaries know, as the articles "Το" and "Τη" are, stays, whatever the ink.
void WriteOrdinalOnesAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                   const std::function<std::vector<Symbol>()>& read_in_latin);

// So the recogniser may read the capitals of an abbreviation or a name that Latin text sets in capitals, "NASA" or
// "UNESCO", with the data of the other script in letters of that script that spell no word of it ("МАЗА", "ИМЕЗСО").
// A word of two or more Cyrillic or Greek capitals alone that the script's dictionaries do not know takes the reading
// of the Latin data alone in its columns, where that is one word of as many Latin capitals, some of them without a
// twin in the script: a word of the script that the Latin data reads spells it in the twins of its capitals
// ("MOCKBA"), and a word of the script set in capitals, as a title is, is one its dictionaries know. The capitals of
// an abbreviation may all have twins ("ΜΙΤ", "ΝΑΤΟ"), and the ink then tells nothing: such a word takes the Latin
// reading where the Latin dictionaries know it in capitals alone, as they know an abbreviation ("MIT", "NATO") and
// not a word ("TOTE", the twins of the Greek "ΤΟΤΕ", which they know as "tote"), it holds three letters or more and a
// word beside it is written in small letters, as in a heading set in capitals none is. The data of the script may
// also drop a capital that has no twin in it ("ВМ" for "IBM"): a Latin reading of more capitals takes the word's
// place where the Latin dictionaries know it so, as an abbreviation, in the same conditions.
void WriteCapitalsAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                const std::function<std::vector<Symbol>()>& read_in_latin);

// Both, in the picture `image` of a stretch whose ink has the box `ink` on the page, with one reading of it in the
// Latin data alone.
void ReadLatinWordsSpeltInTheScript(const LineImage& image, const RECT& ink, const Alphabet& alphabet,
                                    std::vector<Symbol>& symbols);

// Read with the data of Chinese, Japanese, Korean or Thai and of English together, the recogniser takes the syllables
// of a short Korean line for figures and Latin letters ("202414 38 152" for "2024년 3월 15일") of which it is about as
// sure as the Asian data alone is of the syllables. A word of `read` without an Asian character but with a letter or a
// figure gives way to the symbols of `alone`, the line read with the Asian data alone, that stand in its columns,
// when those hold an Asian character and nothing but Asian characters, figures and marks, and the recogniser is on
// the mean at least as sure of them, or nearly as sure against letters that the dictionaries do not know where those
// symbols hold no figure. A Latin word or a number of the text reads alike with the Asian data, and stays.
void ChooseAsianSymbols(std::vector<Symbol>& read, const std::vector<Symbol>& alone, const KnownWord& known);

// Whether `symbols` hold a word that `ChooseAsianSymbols` weighs.
bool HasLatinGuess(const std::vector<Symbol>& symbols);

// How a line's dot leaders are read. On a page that carries its own text the recognition is merged with that text,
// which spells the leaders' dots and sets the word ends beside them: there the recogniser is shown the whole line, as
// the merge weighs its spaces against the text's word ends, and a leader read apart moves or drops the space between
// an entry and its leader and the spaces inside the entry.
enum class Leaders {
  kFromInk,           // a row of dots read as full stops, the text on each side read apart from it
  kWithTheirEntries,  // the stretch shown to the recogniser whole
};

// The characters of a line, with their boxes. One that the alphabet cannot spell is rejected.
std::vector<Symbol> ReadLine(const TextLine& line, const Alphabet& alphabet, Rendering rendering,
                             const GraySource& gray, Leaders leaders = Leaders::kFromInk);

}  // namespace velmora::reader
