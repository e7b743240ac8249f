// Readings that hold no text: what the recogniser makes of specks, smudges and stamps.
#pragma once

#include <span>
#include <vector>

#include "engines/reader/recognizer.h"
#include "image/image.h"
#include "velmora/letters.h"

namespace velmora::reader {

// A short line of which the recogniser makes nothing sure is dirt, or a piece of a picture.
bool IsDirt(std::span<const Symbol> line);

// A line that holds nothing but a lone dash is read with little confidence: shown no letters beside it, the recogniser
// takes it as readily for an underscore or an equals sign as for a dash. Where every symbol read is a dash or one of
// those, the line is the likeliest dash among them, and true is returned; otherwise the symbols are left as read.
bool ReadAsLoneDash(std::vector<Symbol>& symbols);

// Whether the recogniser read one symbol, a dash or one of the marks it takes a dash alone for: the English data shown
// a lone bar reads an equals sign, sure of it and with no dash among its readings.
bool LooksLikeADashAlone(std::span<const Symbol> symbols);

// The same for a stretch of several dashes ("--"): each symbol is its likeliest dash, and true is returned, where
// every one is a dash or looks like one and has a dash among its readings.
bool ReadAsDashes(std::vector<Symbol>& symbols);

// A row of full stops alone in a table cell ("...") is read with little confidence, and now and then as a comma, a
// middle dot or an ellipsis. Where every symbol read is one of those, each is a full stop, and true is returned;
// otherwise the symbols are left as read.
bool ReadAsStops(std::vector<Symbol>& symbols);

// A listing of code closes each brace that it opens, mostly on a line of its own, and of a brace shown alone the
// recogniser is seldom sure: taken for dirt, the closing braces of a listing were lost. The braces that a zone's
// other lines open and leave open are counted, and a line of a lone closing brace closes one of them.
class OpenBraces {
 public:
  void Add(std::span<const Symbol> line);
  // Whether the line is a lone closing brace and a brace is open; if so, that brace is closed.
  bool Closes(std::span<const Symbol> line);

 private:
  int open_ = 0;
};

// A faint stamp, a smudge or the specks around a picture read as a scatter of marks and stray letters, of which the
// recogniser is sure of hardly any. A zone that holds more than a line of dirt, no word of three letters or digits,
// and mostly marks or hopeless symbols holds no text. A page number or a heading numeral keeps its zone: its digits
// or letters are sure, or too few to judge.
class ScatterTest {
 public:
  void Add(std::span<const Symbol> line);
  bool IsScatter() const;

 private:
  int longest_word_ = 0, symbols_ = 0, scraps_ = 0;
};

// The light part of a smooth picture, a photograph or a wash, breaks into specks in the black-and-white image, and
// its lines of specks read as unsure letters ("a recs aereewrere"). Print stands on paper, so that most of a line of
// text is as light as the page's paper, on a tint as well as a lighter tint; the specks of a picture stand on its
// tones, far darker than the paper. A zone whose symbols are mostly hopeless and whose lines stand on such tones holds
// no text.
class PictureGroundTest {
 public:
  // `ground` is the level of the line's ground in the gray scan, as `GroundOf` gives it.
  void Add(std::span<const Symbol> line, int ground);
  // `paper` is the ground of the page's lines of text.
  bool IsOnAPicture(int paper) const;
  // Whether most of the zone's symbols are hopeless, wherever its lines stand.
  bool IsMostlyHopeless() const;

 private:
  int symbols_ = 0, hopeless_ = 0;
  std::vector<int> grounds_;
};

// A short line of which the recogniser doubts every symbol, without giving up on any as dirt.
bool ReadsUnsure(std::span<const Symbol> line);

// A speck or two of a wash or a picture stand alone as a line, in a zone of their own or among lines of text, and are
// taken for a letter or two that the recogniser doubts. Such a line reads unsure and stands, as a picture's zone
// does, on a tone far darker than `paper`; a page number or a short word printed on a tint reads sure.
bool IsLineOnAPicture(std::span<const Symbol> line, int ground, int paper);
// Whether a ground stands far darker than the paper, as a picture's tones do.
bool IsOnAPicturesTone(int ground, int paper);
// Whether the recogniser gave up on at least half the symbols of a line.
bool IsHalfHopeless(std::span<const Symbol> line);

// The light part of a smooth picture printed to black and white breaks into specks, with no gray left to tell their
// tone, and where the zoning found the picture's zone too small, they stand beside it as zones of their own, read as
// unsure letters ("Me; w ee e see"). Such a zone stands against a side of one of the `pictures`, no further than
// `slack` from it, over at least half its own height, or against its top or its foot over at least half its own
// width, where the zoning cut the plate's light part from its dark one; text set beside a picture, and a caption
// under it, keep a margin from it.
bool StandsAgainstAPicture(const RECT& zone, std::span<const RECT> pictures, int slack);

// The paper of a page: the ground of its lines, weighed by the symbols read sure on them, so that the many short lines
// of a picture's specks do not move it. A reading after the first reads again only the lines it doubts, and copies the
// letters of the rest: those weigh by the copied letters that are sure, or the paper would be measured on the doubtful
// lines alone, which on a page with a wash are the wash's.
class PaperOfPage {
 public:
  void Add(std::span<const Symbol> line, int ground);
  void Add(std::span<const LETTER> copied, int ground);
  // Below every level where no symbol was read sure, so that no ground stands far under it.
  int Level() const;

 private:
  std::vector<int> grounds_;
};

// The ground of an area of the gray scan `scan`, whose pixels stand `scale` to one pixel of the area's image: the level
// that a quarter of its pixels are lighter than, paper where the area holds print on paper.
int GroundOf(const CImage& scan, double scale, const RECT& area);

}  // namespace velmora::reader
