// The model from which ALTO and hOCR are written: a page as blocks of lines of words, tables and pictures.
#pragma once

#include <velmora/image_types.h>
#include <velmora/zones.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "output/letter_runs.h"
#include "support/error.h"

namespace velmora {
class CLetterCont;
class CPage;
}  // namespace velmora

namespace velmora::cpc {

struct WordRec {
  LetterRun letters;
  LetterRun hyphen;  // of a word that is broken across lines
  LetterRun spaces;  // those that follow the word
  int language = LETTER_NO_LANGUAGE;
};

struct LineRec {
  std::vector<WordRec> words;
  std::optional<RECT> rect;  // around the words' own letters; nothing for a line of spaces
};

// The text of a zone or of a table cell.
struct TextBlock {
  RECT rect{};
  ZONETYPE type = ZT_FLOW;
  int language = LETTER_NO_LANGUAGE;
  std::vector<LineRec> lines;
};

struct CoutImage {
  RECT rect;
};

struct CoutTable {
  struct Cell {
    int index;
    std::variant<TextBlock, CoutImage> content;
  };
  RECT rect{};
  std::vector<Cell> cells;
};

struct CoutElem {
  int zone;
  std::variant<TextBlock, CoutTable, CoutImage> content;
};

// All in the coordinates of the image `ii`. The words refer to the content's own letters, so it stays where it is
// built. What each step could not build is left out, and the rest is kept for writing.
class PageContent {
 public:
  PageContent(const CPage& page, IMAGEINDEX ii);
  PageContent(const PageContent&) = delete;
  PageContent& operator=(const PageContent&) = delete;

  const CLetterCont& store;        // holds the letters' alternatives
  std::vector<CoutElem> elements;  // in reading order
  std::vector<RECT> rule_lines;    // around their end points
  std::vector<RECT> frames;
  std::optional<RECT> print_space;

  // The text blocks and tables from the letters; the first failure.
  RECERR TraversePageLetters();
  // Pictures, picture cells, rule lines and frames; the last failure.
  RECERR QueryGraphcalElements();

 private:
  TextBlock& BlockOf(const LETTER& letter);
  std::vector<CoutElem>::iterator ElementOf(int zone);
  void AddPictureCells(int zone);

  const CPage& page_;
  const IMAGEINDEX ii_;
  std::vector<LETTER> letters_;
};

// With leaders spelled out.
std::u16string WordPartText(LetterRun part);

// The box of the word itself: its letters and the hyphen of a word broken at the line's end. The spaces after it stay
// outside, so that the gap between two words is seen as the gap it is.
RECT WordBox(const WordRec& word);

// The word's box grown by the spaces after it: all that is written of the word in its line.
RECT WordBoxWithSpaces(const WordRec& word);

// The line's rectangle grown by the boxes of its words that have letters, with their spaces and hyphens, so that a
// reader finds every part written of them inside their line. The line's rectangle is set.
RECT LineBox(const LineRec& line);

}  // namespace velmora::cpc
