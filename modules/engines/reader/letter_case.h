// Capitals and small letters that differ only in size.
#pragma once

#include <span>
#include <vector>

#include "engines/reader/blobs.h"
#include "engines/reader/recognizer.h"

namespace velmora::reader {

// Some capitals are their small letters drawn larger (c, o, s, x, Greek kappa, most of Cyrillic). The recogniser tells
// them apart by their size within the picture it is shown, and the white framed around a line misleads it: it reads
// the kappa of "και" as a capital, and in a face of large x-height the capital of a sentence's first word as small. The
// ink tells: a small letter's top stands level with that of the x-height letters beside it, a capital's well above.
// Such a letter, boxed by SnapToInk, takes the other case where a plain x-height letter of the same word shows it of
// that case's height and the recogniser had that case among its candidates. In a word without x-height letters, as a
// roman numeral or a part number, its tallest capital whose small letter has another shape measures it: level with it,
// a letter read small is a capital. A euro sign read for the "e" of a hexadecimal number stands as low as its small
// letters, and is the "e". Elsewhere the reading stands. Heights are those of the letters' bodies: the circumflex of an
// ô read as a plain o, where the page enables no accent, stands as high as a capital, and the o is small all the same.
// Small capitals after a word's capital, which stand as low as its small letters, are written small: "RuBENs" is
// "Rubens". A word without small letters of its own, as "RUBENS" or the "TIGER" of a lead-in in small capitals, is
// measured on those of the words beside it on the line. A zero that stands as low as the small letters in a word of
// letters or an elision, "0’" for the "o’" of "Moll o’ the Wisp", is the small o where the recogniser had it among its
// candidates; a lining zero stands as high as a capital, and a zero alone or beside other figures stays a figure. A P
// whose top stands level with the small letters of its word and whose tail reaches below their feet is the p.
void SettleCaseByHeight(std::span<Symbol> symbols);

// The heights of the page's print over all its readings: of its small letters that reach the x-height and of its
// capitals, each measured on letters whose shape tells their case. A letter alone on its line, as the label of a
// diagram set apart from the others, has nothing beside it to show its case, and the page's print shows it.
class PrintHeightsOfPage {
 public:
  void Add(std::span<const Symbol> symbols);
  // The median heights, or 0 where too few letters were counted to measure them.
  int XHeight() const;
  int CapitalHeight() const;

 private:
  static int Median(std::vector<int> heights, size_t fewest);

  std::vector<int> x_heights_;
  std::vector<int> capital_heights_;
};

// A letter of `symbols` read small whose capital differs from it only in size, where the line holds no other letter
// that shows the case of its print, is the capital where it stands nearer to the height of the page's capitals, of
// `heights`, than to that of its small letters, and the recogniser had the capital among its candidates. A capital
// standing as low as the small letters may be a small capital, as of "O.S.", and stays.
void SettleLoneLettersByPage(std::span<Symbol> symbols, const PrintHeightsOfPage& heights);

// A t of a face whose t stands little taller than its small letters, scanned at a low resolution, barely clears the
// x-height, and the recogniser reads it as a c ("che" for "the"). A c read with the t among its candidates whose top
// stands clearly above that of a plain x-height letter of its word is the t.
void ReadLowTsReadAsC(std::span<Symbol> symbols);

// Whether the rows of ink of `ink` within `box`, a mark's, taper from a head into a slanting tail as a comma's do: the
// widest row stands in the upper half of the ink, the lowest row is a thin tip, and that tip leaves the middle of the
// head sideways. The tail of a thin comma broken by the threshold keeps no more than a pixel or two below its head,
// where the halves of its box weigh its head hardly heavier than a full stop's; the slant of its rows still shows it. A
// full stop, round or square, worn or not, is widest across its middle and ends in a row under that middle.
bool TapersIntoATail(const RECT& box, std::span<const Blob> ink);

// Whether the two letters are a capital and its small letter whose shapes differ only in size, as C and c.
bool AreCaseTwins(char16_t one, char16_t other);

// A full stop is a dot on the baseline, a comma the same dot with a tail below it, and the recogniser shown the line
// scaled to its own height takes the one for the other in narrow bold faces and in light ones. Each becomes the other
// where its ink, boxed by SnapToInk, ends as the other's would beside an x-height letter of its word, and the
// recogniser had the other among its candidates. The short comma of a light or small face, whose tail is short beside
// the x-height but a good part of the mark and makes it taller than wide, is told by its ink alone. A word of figures
// stands its mark on those figures that rest on the baseline in lining and old-style forms alike ("1." of a list). A
// round mark that sinks below the baseline is a full stop of worn type only where its ink, the line's `ink`, is as
// heavy in its lower half as in its upper one: the squat comma of a face with a heavy round head hangs its tail from
// it. A comma that ends a number and rests on the baseline with such ink is a full stop, whatever the recogniser
// thought. Where the line was read from a scan enlarged by `enlargement`, a mark shows its shape only where it spans
// more pixels of the scan than a dot of small print does.
void SettleFullStopsByTail(std::span<Symbol> symbols, std::span<const Blob> ink = {}, double enlargement = 1);

// The commas of a page, each measured in x-heights of its word, over all the page's readings. A worn full stop, which
// SettleFullStopsByTail marks where the recogniser read a comma, is told from the head of a real comma by the page's
// own commas, which stand far taller.
class CommasOfPage {
 public:
  void Add(std::span<const Symbol> symbols);
  // The height of the page's commas in x-heights, the median of those counted, or 0 where too few were counted to
  // measure it.
  double Height() const;
  // The weight of the heads of the page's commas that sink below the baseline, the ink of the upper half of each box
  // over that of its lower half, the median of those counted, or 0 where too few were counted; where too few commas
  // were read as such, the marks read as full stops that taper into a tail count too.
  double HeadWeight() const;

 private:
  static double Median(std::vector<double> measures);

  std::vector<double> heights_;
  std::vector<double> head_weights_;
  // The head weights of the marks read as full stops before a small letter whose rows taper into a tail.
  std::vector<double> tapering_weights_;
};

// Whether a word that opens with the letters `first` and `second` opens as a sentence does, with a capital and a small
// letter: a comma is followed by a small letter far more often, and by a capital mostly before the pronoun "I" or a
// name.
bool OpensASentence(char16_t first, char16_t second);

// Reads as full stops the worn full stops of `symbols`, read as commas, that stand far shorter than the page's commas
// of `comma_height`, in x-heights, where a sentence opens after them: in the word after, or for the last word of
// `symbols` where `sentence_after` tells so (the line after it opens one). With no height, none. A worn full stop too
// small to show a shape is read so only where the page's commas show theirs.
void ReadWornFullStops(std::span<Symbol> symbols, double comma_height, bool sentence_after);

// Reads as commas the marks of `symbols` read as full stops at the end of a word that sink below the baseline and
// whose ink hangs from a head nearly as heavy as the page's commas do, of `comma_head_weight`, or tapers from a head
// into a tip off to one side, where the word after them opens with a small letter: the short comma of a light face,
// thinned, keeps no more than a stub of its tail, and the recogniser takes it for a full stop. The page's commas show
// how heavy their heads are, where they are heavier than an even dot. A full stop of a scan sinks as unevenly at times,
// but before a capital or at the line's end, where a sentence may open, or after an abbreviation; a mark that stands
// no taller than a worn full stop beside the page's commas of `comma_height`, in x-heights, stays a full stop.
void ReadCommasReadAsFullStops(std::span<Symbol> symbols, double comma_head_weight, double comma_height = 0);

}  // namespace velmora::reader
