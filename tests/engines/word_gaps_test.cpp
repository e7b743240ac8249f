// Word spaces that the recogniser missed, put back where the ink shows them.
#include "engines/reader/word_gaps.h"

#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reader/blobs.h"
#include "page/page.h"
#include "tests/engines/solid_blob.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::reader {
namespace {

constexpr int kLetterWidth = 16, kLetterGap = 2, kWordGap = 12, kNarrowGap = 8, kLetterHeight = 20;
// Gaps that stand a little more and a little less than three word spaces apart.
constexpr int kFarGap = 40, kLooseGap = 32;

// The symbols' text, a space before each that starts a word.
std::u16string TextOf(std::span<const Symbol> symbols) {
  std::u16string text;
  for (const Symbol& symbol : symbols) text += std::u16string(symbol.starts_word && !text.empty(), u' ') + symbol.code;
  return text;
}

// A line of letters as the recogniser read it, each boxed on its own blob. In `drawn`, a space is a word space drawn
// and read; '_' one drawn and not read; '-' a narrower gap, not read; '+' a narrower gap, read as a space; '~' a word
// gap between the letters that a stroke of ink bridges, not read; '>' a gap of kFarGap and '<' one of kLooseGap, both
// read as spaces.
struct DrawnLine {
  explicit DrawnLine(std::u16string_view drawn) {
    line.size = kLetterHeight;
    int x = 0;
    bool read_space = true;
    for (const char16_t code : drawn) {
      if (code == u'>' || code == u'<') {
        x += (code == u'>' ? kFarGap : kLooseGap) - kLetterGap;
        read_space = true;
        continue;
      }
      if (code == u' ' || code == u'_' || code == u'-' || code == u'+' || code == u'~') {
        x += (code == u'-' || code == u'+' ? kNarrowGap : kWordGap) - kLetterGap;
        if (code == u'~') line.Add(SolidBlob({x - kWordGap, 12, x + 1, 14}));
        read_space = read_space || code == u' ' || code == u'+';
        continue;
      }
      const RECT box = {x, 0, x + kLetterWidth, kLetterHeight};
      line.Add(SolidBlob(box));
      symbols.push_back({.code = code, .starts_word = read_space, .box = box});
      read_space = false;
      x = box.right + kLetterGap;
    }
  }

  std::u16string Text() const { return TextOf(symbols); }

  TextLine line;
  std::vector<Symbol> symbols;
};

TEST(WordGaps, AGapAsWideAsTheLinesSpacesStartsAWord) {
  const struct {
    std::u16string_view drawn, read;
  } cases[] = {
      {u"мы_и что бы", u"мы и что бы"},     // a short word run into the next
      {u"ab cd ef_gh", u"ab cd ef gh"},     // in Latin letters
      {u"ab cd ef-gh", u"ab cd efgh"},      // a gap too narrow for a space
      {u"ab cd ef~gh", u"ab cd efgh"},      // the letters' boxes stand apart, their ink does not
      {u"ab cd e_f_g_h", u"ab cd efgh"},    // letters spaced out for emphasis
      {u"ab cd e_f_g_h,", u"ab cd efgh,"},  // with a mark after them
      {u"ab cd и_о_том", u"ab cd и о том"},
      {u"ab cd и_о?", u"ab cd и о?"},  // two short words run into the next
      {u"ab cd мы_и_о том", u"ab cd мы и о том"},
      {u"ab cd T_he", u"ab cd The"},            // the arm of a capital broken off
      {u"ab cd Р_осстата", u"ab cd Росстата"},  // the bowl of a Cyrillic Р
      {u"ab cd н_а", u"ab cd на"},              // a hairline broken off after a letter that is no word
      {u"ab cd в_ам", u"ab cd в ам"},           // a Cyrillic letter that is a word of its own
      {u"ab cd I_sat", u"ab cd I sat"},         // a capital with no arm is a word of its own
      {u"ab cd A_man", u"ab cd A man"},
      {u"ab cd Ox_y", u"ab cd Ox y"},                   // a capital that does not stand alone
      {u"ab_cd", u"abcd"},                              // no spaces read, so no usual width
      {u"ab cd 1_2", u"ab cd 12"},                      // the side bearings of a 1
      {u"ab cd ef_,g", u"ab cd ef,g"},                  // a mark, not a letter
      {u"一二 三四 五六_七八", u"一二 三四 五六七八"},  // a script written without spaces
  };
  for (const auto& [drawn, read] : cases) {
    DrawnLine drawn_line(drawn);
    ReadWideGapsAsSpaces(drawn_line.line, drawn_line.symbols);
    EXPECT_EQ(drawn_line.Text(), read) << std::string(drawn.begin(), drawn.end());
  }
}

// Each case's line as drawn, `rule` applied to it, reads as the case says.
struct DrawnCase {
  std::u16string_view drawn, read;
};

template <typename Rule>
void ExpectEachRead(std::span<const DrawnCase> cases, Rule rule) {
  for (const auto& [drawn, read] : cases) {
    DrawnLine drawn_line(drawn);
    rule(drawn_line);
    EXPECT_EQ(drawn_line.Text(), read) << std::string(drawn.begin(), drawn.end());
  }
}

TEST(WordGaps, AWordSpaceAfterAStopSetCloseToItsLetterIsRead) {
  const DrawnCase cases[] = {
      {u"ab cd b._u._t.", u"ab cd b. u. t."},  // a word spelt out letter by letter
      {u"b. u. t._o.", u"b. u. t. o."},        // the spaces read after stops give the line's usual space
      {u"ab cd x,_y", u"ab cd x, y"},          // after a comma
      {u"ab cd e.-g.", u"ab cd e.g."},         // a gap too narrow for a space
      {u"ab cd b.~u.", u"ab cd b.u."},         // the boxes stand apart, the ink does not
      {u"ab cd U_._S_.", u"ab cd U.S."},       // the stop as far from its letter as from the next
      {u"ab cd 3._14", u"ab cd 3.14"},         // a number
      {u"ab cd t._0._n.", u"ab cd t. 0. n."},  // letters read as figures
      {u"b._u._t.", u"b. u. t."},              // no spaces read: the letters' size gives the narrowest
      {u"No._8", u"No. 8"},                    // a table cell of one number
      {u"Mills 79,_252", u"Mills 79, 252"},    // page numbers after a comma, no usual width needed
      {u"Mills 79,_252,_3", u"Mills 79, 252, 3"},
      {u"Mills 79,-252", u"Mills 79, 252"},     // a narrower space, still half a figure wide
      {u"Mills 1,000", u"Mills 1,000"},         // the comma that groups a number's figures
      {u"Mills 1-,-000", u"Mills 1,000"},       // in a typewriter's cell, as far from the figures on both sides
      {u"Mills 1,_266.10", u"Mills 1,266.10"},  // or close before it: an amount with decimals
      {u"Mills 79,~252", u"Mills 79,252"},      // the boxes stand apart, the ink does not
      {u"Mills 79;_252", u"Mills 79;252"},      // only a comma parts the numbers of a list
  };
  ExpectEachRead(cases,
                 [](DrawnLine& drawn_line) { ReadSpacesAfterMarksClosingWords(drawn_line.line, drawn_line.symbols); });
}

TEST(WordGaps, TheGroupsOfALargeNumberReadAsOneStandApart) {
  const DrawnCase cases[] = {
      {u"Kent 14-918", u"Kent 14 918"},                // a thin space in a table cell, with no word space to measure
      {u"Kent 14_918_204", u"Kent 14 918 204"},        // a full space between each two groups
      {u"ab cd ef 14_918 gh", u"ab cd ef 14 918 gh"},  // in prose
      {u"Kent 2-918", u"Kent 2 918"},                  // a lone figure before the group
      {u"Kent 14918", u"Kent 14918"},                  // one number
      {u"Kent 1_796", u"Kent 1796"},                   // a 1's side bearings may stand as wide
      {u"Kent 24-91", u"Kent 2491"},                   // no group of three after the gap
      {u"Kent 12_34_567", u"Kent 1234567"},            // the groups before the last are no groups of three
      {u"Kent 3.14_159", u"Kent 3.14159"},             // decimals
      {u"Kent 37~371", u"Kent 37371"},                 // a grouping comma left unread keeps its ink in the gap
      {u"Kent 14-918-2", u"Kent 149182"},              // every gap of the number as wide
  };
  ExpectEachRead(cases,
                 [](DrawnLine& drawn_line) { ReadSpacesBetweenFigureGroups(drawn_line.line, drawn_line.symbols); });
}

// Figures of one width set a one in the middle of its cell, its ink narrower than the other figures' and its gaps as
// wide as a thin space: "95 970 116" read as one number, its groups set off by thin spaces, and "2119", whose gaps
// beside its ones are all alike, as the recogniser read them. Figures of their own widths set a narrow one as close
// as the others, and the thin space before it stays as wide.
TEST(WordGaps, TheGroupsOfANumberWithOnesInTheirCellsStandApart) {
  constexpr int kOneWidth = 6, kThinSpace = kNarrowGap - kLetterGap;
  const struct {
    std::u16string_view figures, read;
    bool figures_of_one_width = true;
  } cases[] = {
      {u"95-970-116", u"ab cd 95 970 116"},
      {u"4-137", u"ab cd 4 137"},
      {u"2119", u"ab cd 2119"},
      {u"21-19", u"ab cd 2119"},
      {u"33-144-762", u"ab cd 33 144 762", false},
      {u"2119", u"ab cd 2119", false},
  };
  for (const auto& [figures, read, figures_of_one_width] : cases) {
    DrawnLine drawn_line(u"ab cd");
    int x = drawn_line.symbols.back().box.right + kWordGap;
    bool starts_word = true;
    for (const char16_t code : figures) {
      if (code == u'-') {
        x += kThinSpace;
        continue;
      }
      // The cell of the figure, and its ink within it.
      const int cell = code == u'1' && !figures_of_one_width ? kOneWidth : kLetterWidth;
      RECT box = {x, 0, x + cell, kLetterHeight};
      if (code == u'1') box.left += (cell - kOneWidth) / 2, box.right = box.left + kOneWidth;
      drawn_line.line.Add(SolidBlob(box));
      drawn_line.symbols.push_back({.code = code, .starts_word = starts_word, .box = box});
      starts_word = false;
      x += cell + kLetterGap;
    }
    ReadSpacesBetweenFigureGroups(drawn_line.line, drawn_line.symbols);
    EXPECT_EQ(drawn_line.Text(), read) << std::string(figures.begin(), figures.end()) << " " << figures_of_one_width;
  }
}

// A percent or degree sign set a space or a thin space after its figure starts a word; one set solid, as English sets
// it, stays on its number, and so does one whose gap the ink bridges.
TEST(WordGaps, ASignSetApartFromItsFigureStartsAWord) {
  const DrawnCase cases[] = {
      {u"ab cd 12_%", u"ab cd 12 %"},  // a full space
      {u"ab cd 12-%", u"ab cd 12 %"},  // a thin space
      {u"ab cd 12%", u"ab cd 12%"},    // set solid
      {u"ab cd 12~%", u"ab cd 12%"},   // the boxes stand apart, the ink does not
      {u"ab cd 7_°C", u"ab cd 7 °C"},
      {u"ab cd 7°C", u"ab cd 7°C"},
      {u"ab cd x_%", u"ab cd x%"},  // a sign after a letter is no figure's
      {u"7-%", u"7 %"},             // no word spaces or letters to tell the bearings: a figure's share
      {u"7%", u"7%"},
  };
  ExpectEachRead(cases,
                 [](DrawnLine& drawn_line) { ReadSpacesBeforeSignsAfterFigures(drawn_line.line, drawn_line.symbols); });
}

// The minus sign, read as a dash with a space after it narrower than the one before, joins its number as a hyphen; a
// dash set between word spaces before a number stays.
TEST(WordGaps, ADashReadBeforeANumberIsItsMinusSign) {
  const DrawnCase cases[] = {
      {u"ab cd ef>—+7", u"ab cd ef -7"},       // the minus sign's wide side bearings read as a space
      {u"ab cd ef>–+7", u"ab cd ef -7"},       // read as an en dash
      {u"ab cd ef —7", u"ab cd ef -7"},        // read on its number
      {u"ab cd ef>\u2212+7", u"ab cd ef -7"},  // read as the minus sign
      {u"ab cd ef — 7", u"ab cd ef — 7"},      // a dash between word spaces
      {u"ab cd ef>—>7", u"ab cd ef — 7"},     {u"ab cd ef>—+x", u"ab cd ef — x"},  // before a letter
      {u"ab cd ef—7", u"ab cd ef—7"},                                              // on the word before, as in a range
      {u"—7 ab cd ef", u"-7 ab cd ef"},    // opening the line, a number carried over with its sign
      {u"— 7 ab cd ef", u"— 7 ab cd ef"},  // opening the line, a word space after it
  };
  ExpectEachRead(cases, [](DrawnLine& drawn_line) { ReadDashesBeforeNumbersAsMinusSigns(drawn_line.symbols); });
  // An em dash is twice as wide as a figure.
  DrawnLine drawn_line(u"ab cd 12 ef —7");
  drawn_line.symbols[drawn_line.symbols.size() - 2].box.left -= 20;
  ReadDashesBeforeNumbersAsMinusSigns(drawn_line.symbols);
  EXPECT_EQ(drawn_line.Text(), u"ab cd 12 ef —7");
}

TEST(WordGaps, LettersSpacedOutForEmphasisReadAsTheirWords) {
  const DrawnCase cases[] = {
      {u"ab cd ef gh n-e+v-e+r t+o", u"ab cd ef gh never to"},  // spaces read between letters spaced out
      {u"T+H+E S+E+C+O+N+D", u"THE SECOND"},                    // a heading spaced out whole
      {u"ab cd a b c d", u"ab cd a b c d"},                     // a row of short words, spaced alike
      {u"ab cd x+y", u"ab cd x y"},                             // too few letters to tell
      {u"ab cd 1+2+3+4 5", u"ab cd 1 2 3 4 5"},                 // figures
  };
  ExpectEachRead(cases,
                 [](DrawnLine& drawn_line) { ReadLettersSpacedOutAsTheirWords(drawn_line.line, drawn_line.symbols); });
}

TEST(WordGaps, ADashBetweenThinSpacesJoinsItsWords) {
  const DrawnCase cases[] = {
      {u"ab>cd>ef>gh+—+ij", u"ab cd ef gh—ij"},    // the thin spaces of old books
      {u"ab>cd>ef>gh+–+ij", u"ab cd ef gh–ij"},    // beside an en dash
      {u"ab>cd>ef>gh-—+ij", u"ab cd ef gh—ij"},    // one read as a space
      {u"ab>cd>ef>gh>—>ij", u"ab cd ef gh — ij"},  // full word spaces
      {u"ab cd ef gh+—+ij", u"ab cd ef gh — ij"},  // as wide as the line's spaces, nearly
      {u"gh+—+ij", u"gh — ij"},                    // no word spaces read, so no usual width
  };
  ExpectEachRead(cases, [](DrawnLine& drawn_line) { JoinDashesSetOffByThinSpaces(drawn_line.symbols); });
}

TEST(WordGaps, AHyphenOrApostropheSetOffByAThinGapJoinsTheWordAfter) {
  // '=' draws a hyphen, as '-' draws a narrow gap.
  const DrawnCase cases[] = {
      {u"ab>cd>ef>gh=+ij", u"ab cd ef gh-ij"},     // the wide side bearing of a hyphen read as a space
      {u"ab>cd>ef>d’+Af", u"ab cd ef d’Af"},       // of an elision's apostrophe
      {u"ab>cd>ef>l'+Or", u"ab cd ef l'Or"},       // in the straight form
      {u"ab>cd>ef>gh=>ij", u"ab cd ef gh- ij"},    // a full word space after it, as in "pre- and post-war"
      {u"ab>cd>ef>gh+=+ij", u"ab cd ef gh - ij"},  // a hyphen standing as a dash between words
      {u"ab>cd>ef>12=+34", u"ab cd ef 12- 34"},    // figures
      {u"gh=+ij", u"gh- ij"},                      // no word spaces read, so no usual width
  };
  ExpectEachRead(cases, [](DrawnLine& drawn_line) {
    for (Symbol& symbol : drawn_line.symbols)
      if (symbol.code == u'=') symbol.code = u'-';
    JoinWordsReadApartAfterAnInnerMark(drawn_line.symbols);
  });
}

TEST(WordGaps, AQuoteSetCloserThanAWordSpaceJoinsItsWord) {
  const struct {
    std::u16string_view drawn, read;
  } cases[] = {
      {u"ab cd ef “+The", u"ab cd ef “The"},    // the thin space that books set after an opening quote
      {u"ab cd ef ‘+Tis", u"ab cd ef ‘Tis"},    // a single one
      {u"ab „+cd ef gh", u"ab „cd ef gh"},      // a low one
      {u"ab “+cd ef gh", u"ab “cd ef gh"},      // within the line
      {u"“+ab cd ef", u"“ab cd ef"},            // at its start
      {u"ab cd ef,—“+The", u"ab cd ef,—“The"},  // after a dash
      {u"ab cd ef “ The", u"ab cd ef “ The"},   // set apart by a full word space
      {u"ab cd ef “+‘ab", u"ab cd ef “ ‘ab"},   // before another mark
      {u"“+ab", u"“ ab"},                       // no word spaces read, so no usual width
      {u"ab cd ef+” gh", u"ab cd ef” gh"},      // the thin space that books set before a closing quote
      {u"ab cd ef!+” gh", u"ab cd ef!” gh"},    // after the mark that ends the sentence
      {u"ab cd ef+’", u"ab cd ef’"},            // at the end of the line
      {u"ab cd ef ” gh", u"ab cd ef ” gh"},     // set apart by a full word space
      {u"ab cd ef ” +The", u"ab cd ef ” The"},  // and before a word
      {u"ab cd ef+’Tis", u"ab cd ef ’Tis"},     // an apostrophe that begins a word
      {u"ab+”", u"ab ”"},                       // no word spaces read
  };
  for (const auto& [drawn, read] : cases) {
    DrawnLine drawn_line(drawn);
    JoinOpeningQuotesToTheirWords(drawn_line.symbols);
    JoinClosingQuotesToTheirWords(drawn_line.symbols);
    EXPECT_EQ(drawn_line.Text(), read) << std::string(drawn.begin(), drawn.end());
  }
}

TEST(WordGaps, MarksAloneFarBeyondTheLastWordAreDropped) {
  const struct {
    std::u16string_view drawn, read;
  } cases[] = {
      {u"ab cd ef>'", u"ab cd ef"},      // a speck in the margin read as a quote
      {u"ab cd ef>.,", u"ab cd ef"},     // or as marks
      {u"ab cd ef.”>|", u"ab cd ef.”"},  // or as an upright stroke
      {u"ab cd ef<'", u"ab cd ef '"},    // a loose space, not a margin
      {u"ab cd ef '", u"ab cd ef '"},    // a mark set after a word space
      {u"ab cd ef>g", u"ab cd ef g"},    // a letter
      {u"ab cd ef>'g", u"ab cd ef 'g"},  // a mark that begins a word
      {u"ab cd>' ef", u"ab cd ' ef"},    // within the line
      {u"abcd>'", u"abcd '"},            // no word spaces read, so no usual width
  };
  for (const auto& [drawn, read] : cases) {
    DrawnLine drawn_line(drawn);
    DropStrayMarksAtTheEnd(drawn_line.symbols);
    EXPECT_EQ(drawn_line.Text(), read) << std::string(drawn.begin(), drawn.end());
  }
}

// A line read with stops among its letters, each letter 16 pixels wide and each stop 4, 2 pixels apart or as many as
// the number in brackets before a symbol says; a space is a word space read.
std::vector<Symbol> ReadWithStops(std::u16string_view read) {
  std::vector<Symbol> symbols;
  int x = 0, gap = kLetterGap;
  bool space = true;
  for (size_t i = 0; i < read.size(); ++i) {
    if (read[i] == u' ') {
      space = true;
      gap = kWordGap;
    } else if (read[i] == u'[') {
      const size_t end = read.find(u']', i);
      gap = std::stoi(std::string(read.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                  read.begin() + static_cast<std::ptrdiff_t>(end)));
      i = end;
    } else {
      const int width = read[i] == u'.' || read[i] == u':' ? 4 : kLetterWidth;
      const RECT box = {x + gap, 0, x + gap + width, kLetterHeight};
      symbols.push_back({.code = read[i], .starts_word = space, .box = box});
      x = box.right;
      gap = kLetterGap;
      space = false;
    }
  }
  return symbols;
}

TEST(WordGaps, AStopInTheMiddleOfItsCellDoesNotPartAWord) {
  const struct {
    std::u16string_view read, text;
  } cases[] = {
      {u"ab cd amsfndoc[10]. [11]tex", u"ab cd amsfndoc.tex"},  // a file name in a typewriter face
      {u"ab cd http[10]: [10]/ab", u"ab cd http:/ab"},          // an address
      {u"ab cd modes [10].[11]pdf", u"ab cd modes.pdf"},        // a space read before the stop
      {u"ab cd ef [32].[10]gh", u"ab cd ef .gh"},               // a space drawn there
      {u"ab cd ef [14].[3]gh", u"ab cd ef .gh"},                // in a proportional face
      {u"ab cd ( [10].[10]gh", u"ab cd ( .gh"},                 // after a mark
      {u"ab cd 12 [10].[10]34", u"ab cd 12 .34"},               // decimals in a column
      {u"ab cd ef[3]. [14]The", u"ab cd ef. The"},              // a sentence's end in a proportional face
      {u"ab cd ef[10]. [11]The", u"ab cd ef. The"},             // one whose stop stands off its letter
      {u"ab cd 1[10]. [11]The", u"ab cd 1. The"},               // a list's number, whose 1 stands off its stop
      {u"ab cd EF[10]. [11]The", u"ab cd EF. The"},             // a sentence that ends in capitals
      {u"ab cd J[10]. [11]Smith", u"ab cd J. Smith"},           // an initial
      {u"ab cd EF[10]. [11]GH", u"ab cd EF.GH"},                // a file name in capitals
      {u"ab cd ef [10]. [10]The", u"ab cd ef . The"},           // read as a word of its own
      {u"ab cd ef[10]. [32]gh", u"ab cd ef. gh"},               // a space in a typewriter face
      {u"ab cd ef[14]: [22]gh", u"ab cd ef: gh"},               // a colon of a sans face, standing off its letter
      {u"ab cd ef[10]: [12]gh", u"ab cd ef: gh"},               // one that an old book sets off its word
      {u"ab cd ef[10].[10].[10]. [10]gh", u"ab cd ef... gh"},   // an ellipsis
      {u"ab cd ef[10]. [10](gh", u"ab cd ef. (gh"},             // a bracket that opens
      {u"ab cd 66[40]. [36]0", u"ab cd 66. 0"},    // leader dots read as figures and stops, farther apart than a cell
      {u"ab cd ef [10]. [10]gh", u"ab cd ef.gh"},  // read as a word of its own among proportional words
      {u"ab cd ef [5]. [5]gh", u"ab cd ef . gh"},  // a speck in a word gap
      // A dot in a word gap of a loose line, whose spaces justification widened to two and a half: it spans that gap.
      {u"ab [30]cd [30]ef[13]. [13]gh [30]ij", u"ab cd ef. gh ij"},
      {u"ab [30]cd [30]ef [13].[13]gh [30]ij", u"ab cd ef .gh ij"},
      {u"ab [30]cd [30]ef [13]. [13]gh [30]ij", u"ab cd ef . gh ij"},
      // A loose line of a typewriter face, whose letters and stop step by one cell of 20 pixels.
      {u"ab [40]cd [40]e[4]f[4]g[10]. [10]h[4]i [40]jk", u"ab cd efg.hi jk"},
      {u"ab cd ef [14]. [14]gh", u"ab cd ef . gh"},  // a stop set apart by word spaces
      {u"ab[10]. [10]cd", u"ab. cd"},                // no word spaces read, so no usual widths
      // An ordinal's stop after a narrow figure of a face with figures of one width, a word space before the next
      // word; the stop of a file name after a figure, closer to the letters after it than a word space, joins them.
      {u"ab cd 1910[18]. [14]gh", u"ab cd 1910. gh"},
      {u"ab cd 1910[18]. [12]gh", u"ab cd 1910. gh"},
      {u"ab cd file2[10]. [11]txt", u"ab cd file2.txt"},
      {u"ab cd No[10]. [11]58", u"ab cd No. 58"},  // a capitalised abbreviation before a number
      {u"ab cd no[10]. [11]58", u"ab cd no.58"},   // a name of small letters goes on
      {u"ab cd N2[10]. [11]58", u"ab cd N2.58"},   // and so does a version
  };
  for (const auto& [read, text] : cases) {
    std::vector<Symbol> symbols = ReadWithStops(read);
    JoinWordsReadApartAtAStop(symbols);
    EXPECT_EQ(TextOf(symbols), text) << std::string(read.begin(), read.end());
  }
}

// The numbers of a list in a sans face, drawn at 150 dpi: the 1 stands on side bearings so wide that the space after
// its stop is hardly wider than the gap before it, as in the cell of a typewriter face, and the number keeps its space.
TEST(WordGaps, AListsNumberKeepsItsSpaceInPrint) {
  const test::StartedLibrary library;
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  const std::vector<std::string> lines = {"1. Introduction to the subject of this book",
                                          "2. The second part of the list. 3. Another"};
  const test::TextStyle style{.font = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", .points = 11};
  test::PagePainter painter(1240, 300, 150);
  std::string truth;
  for (size_t row = 0; row < lines.size(); ++row) {
    painter.Line(150, 150 + 45 * static_cast<int>(row), lines[row], style);
    truth += (truth.empty() ? "" : " ") + lines[row];
  }
  const auto page = test::PageWith(test::ToImage(painter.Pixels(), 1, 150));
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  EXPECT_EQ(test::RecognizedWords(*page), truth);
}

// Lines drawn in a face of wide side bearings, word by word, where '_' is a word space drawn at `share` of the font's
// own and ' ' one at its full width.
std::unique_ptr<CPage> WordsDrawn(const std::vector<std::string>& lines, double share) {
  const test::TextStyle style{.font = "/usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf", .points = 12};
  test::PagePainter painter(2200, 160 * static_cast<int>(lines.size()) + 200);
  const int space = painter.TextWidth(" ", style);
  for (size_t row = 0; row < lines.size(); ++row) {
    int x = 150;
    std::string word;
    for (const char c : lines[row] + ' ') {
      if (c != ' ' && c != '_') {
        word += c;
        continue;
      }
      painter.Line(x, 200 + 160 * static_cast<int>(row), word, style);
      x += painter.TextWidth(word, style) + static_cast<int>(c == '_' ? share * space : space);
      word.clear();
    }
  }
  auto page = test::PageOf(painter);
  test::AddUserZone(*page, {100, 80, 2100, 160 * static_cast<int>(lines.size()) + 120}, ZT_FLOW);
  return page;
}

TEST(WordGaps, QuotesSetOffByThinSpacesJoinTheirWordsInPrint) {
  const test::StartedLibrary library;
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  const std::vector<std::string> lines = {"the church kept its old name of \u201C_heathen_\u201D for the people",
                                          "who lived over the hills and \u201C_far_\u201D away from the town"};
  // Each '_' is a thin space beside a quote, which the text does not keep.
  std::string truth;
  for (std::string line : lines) {
    std::erase(line, '_');
    truth += (truth.empty() ? "" : " ") + line;
  }
  auto page = WordsDrawn(lines, 0.8);
  for (const RECOGNITIONMODULE engine : {RM_PLIXFONT_TND, RM_AUTO}) {
    kRecSetDefaultRecognitionModule(0, engine);
    EXPECT_EQ(test::RecognizedWords(*page), truth) << engine;
  }
}

// A line of words in a book face, the letters of each word spaced by `tracking` of the face's word space and the
// words by a word space and that spacing.
std::unique_ptr<CPage> LetterSpacedLineDrawn(std::string_view before, std::string_view spaced, std::string_view after,
                                             double tracking) {
  const test::TextStyle style{.font = "/usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf", .points = 12};
  test::PagePainter painter(2400, 360);
  const int space = painter.TextWidth(" ", style), extra = static_cast<int>(tracking * space);
  constexpr int kBaseline = 200;
  painter.Line(150, kBaseline, std::string(before), style);
  int x = 150 + painter.TextWidth(std::string(before) + " ", style) + extra;
  for (const char c : spaced) {
    const std::string letter(1, c);
    if (c != ' ') painter.Line(x, kBaseline, letter, style);
    x += painter.TextWidth(letter, style) + extra;
  }
  painter.Line(x + space, kBaseline, std::string(after), style);
  auto page = test::PageOf(painter);
  test::AddUserZone(*page, {100, 80, 2300, 300}, ZT_FLOW);
  return page;
}

TEST(WordGaps, SpacedLinesAndDashesReadAsTheirWordsInPrint) {
  const test::StartedLibrary library;
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  // A word spelt out letter by letter, a stop and a word space after each letter.
  const std::string spelt = "and she read out the card: w. a. i. t. f. u. r. t. h. e. r. and no more";
  // An em dash between thin spaces ('_'), which the text closes, and one between word spaces, which it keeps.
  const std::vector<std::string> dashes = {"he had left his own garb_\u2014_the straight dress that had the",
                                           "curious figures \u2014 and took the staff that was made of two"};
  const std::string dashes_read =
      "he had left his own garb\u2014the straight dress that had the curious figures \u2014 and took the staff that "
      "was made of two";
  for (const RECOGNITIONMODULE engine : {RM_PLIXFONT_TND, RM_AUTO}) {
    kRecSetDefaultRecognitionModule(0, engine);
    EXPECT_EQ(test::RecognizedWords(*WordsDrawn({spelt}, 1.0)), spelt) << engine;
    EXPECT_EQ(test::RecognizedWords(*WordsDrawn(dashes, 0.4)), dashes_read) << engine;
    EXPECT_EQ(test::RecognizedWords(*LetterSpacedLineDrawn("the old man said the words were", "never to be forgotten",
                                                           "and then he stopped", 0.9)),
              "the old man said the words were never to be forgotten and then he stopped")
        << engine;
  }
}

TEST(WordGaps, ASpaceNarrowedBySideBearingsIsReadInPrint) {
  const test::StartedLibrary library;
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  const std::vector<std::string> lines = {"The ships lay At_sea for many weeks while the men kept watch",
                                          "and it_is said that they went in_a hurry to_a new harbour"};
  std::string truth;
  for (const std::string& line : lines) truth += (truth.empty() ? "" : " ") + line;
  std::ranges::replace(truth, '_', ' ');
  for (const double share : {0.65, 0.7}) {
    auto page = WordsDrawn(lines, share);
    for (const RECOGNITIONMODULE engine : {RM_PLIXFONT_TND, RM_AUTO}) {
      kRecSetDefaultRecognitionModule(0, engine);
      EXPECT_EQ(test::RecognizedWords(*page), truth) << share << " " << engine;
    }
  }
}

TEST(WordGaps, ASpeckInTheMarginAfterALineIsNotReadAsAQuote) {
  const test::StartedLibrary library;
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  const std::vector<std::string> lines = {"The same facts, indeed, may be stated of the dress",
                                          "and fashion of the day as the books of the time tell"};
  const test::TextStyle style{.points = 12};
  test::PagePainter painter(2000, 600);
  std::string truth;
  for (size_t row = 0; row < lines.size(); ++row) {
    const RECT text = painter.Line(150, 250 + 70 * static_cast<int>(row), lines[row], style);
    truth += (truth.empty() ? "" : " ") + lines[row];
    // A thin upright speck at the height of a quote, two of the line's heights beyond its last word: closer than the
    // gap at which the line is cut in two.
    if (row == 0)
      painter.Fill({text.right + 2 * Height(text), text.top + 2, text.right + 2 * Height(text) + 3, text.top + 13});
  }
  auto page = test::PageOf(painter);
  test::AddUserZone(*page, {100, 150, 1900, 400}, ZT_FLOW);
  for (const RECOGNITIONMODULE engine : {RM_PLIXFONT_TND, RM_AUTO}) {
    kRecSetDefaultRecognitionModule(0, engine);
    EXPECT_EQ(test::RecognizedWords(*page), truth) << engine;
  }
}

// A loose line set wholly in a typewriter face, its spaces widened by justification to two and a half: a file name's
// stop stands in its cell, no wider than a space there, and the name stays whole.
TEST(WordGaps, AStopInTheCellOfALooseTypewriterLineKeepsItsWordWholeInPrint) {
  const test::StartedLibrary library;
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  const std::vector<std::string> lines = {"The file config.ps holds 3.14 and the map psfonts.map is",
                                          "read by latex.fmt at 2.71 before ulogo.fd is loaded here"};
  constexpr int kDpi = 200;
  constexpr double kSpaces = 2.5;
  const test::TextStyle style{.font = "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf", .points = 11};
  test::PagePainter painter(kDpi * 17 / 2, kDpi * 2, kDpi);
  const int space = painter.TextWidth(" ", style);
  std::string truth;
  for (size_t row = 0; row < lines.size(); ++row) {
    int x = kDpi / 2;
    std::istringstream words(lines[row]);
    for (std::string word; words >> word;) {
      painter.Line(x, kDpi / 2 + kDpi / 4 * static_cast<int>(row), word, style);
      x += painter.TextWidth(word, style) + static_cast<int>(kSpaces * space);
    }
    truth += (truth.empty() ? "" : " ") + lines[row];
  }
  const auto page = test::PageWith(test::ToImage(painter.Pixels(), 1, kDpi));
  for (const RECOGNITIONMODULE engine : {RM_PLIXFONT_TND, RM_AUTO}) {
    kRecSetDefaultRecognitionModule(0, engine);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    EXPECT_EQ(test::RecognizedWords(*page), truth) << engine;
  }
}

// Lines of a manual in a serif face, with file names set in a typewriter face among its words: each '|' switches
// between the faces. The typewriter face stands each stop in the middle of its cell, as far from the letter before it
// as from the letter after it.
TEST(WordGaps, AStopInATypewriterFaceKeepsItsWordWholeInPrint) {
  const std::string typewriter = "/usr/share/texmf/fonts/opentype/public/lm/lmmono10-regular.otf";
  if (!std::ifstream(typewriter)) GTEST_SKIP() << typewriter << " is not installed";
  const std::vector<std::string> lines = {
      "|amsfndoc.ins|, the source file for the appendixes to this guide, holds them. The",
      "|amsfonts.faq|, a file of questions, and |amsfonts.bug|, a chronicle of fixes. Both",
      "are read before |config.ps| or |latex.fmt| is. See |https://tug.org/begin.html| for more.",
      "The list |modes.pdf| and the map |psfonts.map| are at hand, as |ulogo.fd| is.",
  };
  const test::TextStyle serif{.font = "/usr/share/fonts/opentype/urw-base35/P052-Roman.otf", .points = 10};
  const test::TextStyle mono{.font = typewriter, .points = 10};
  test::PagePainter painter(2550, 200 + 70 * static_cast<int>(lines.size()));
  std::string truth;
  for (size_t row = 0; row < lines.size(); ++row) {
    int x = 150;
    bool in_typewriter = false;
    for (size_t start = 0; start <= lines[row].size();) {
      const size_t end = std::min(lines[row].find('|', start), lines[row].size());
      const std::string piece = lines[row].substr(start, end - start);
      const test::TextStyle& style = in_typewriter ? mono : serif;
      if (!piece.empty()) painter.Line(x, 150 + 70 * static_cast<int>(row), piece, style);
      x += painter.TextWidth(piece, style);
      in_typewriter = !in_typewriter;
      start = end + 1;
    }
    std::string text = lines[row];
    std::erase(text, '|');
    truth += (truth.empty() ? "" : " ") + text;
  }
  auto page = test::PageOf(painter);
  test::AddUserZone(*page, {100, 60, 2450, 140 + 70 * static_cast<int>(lines.size())}, ZT_FLOW);
  const test::StartedLibrary library;
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  for (const RECOGNITIONMODULE engine : {RM_PLIXFONT_TND, RM_AUTO}) {
    kRecSetDefaultRecognitionModule(0, engine);
    EXPECT_EQ(test::RecognizedWords(*page), truth) << engine;
  }
}

// Paragraphs drawn a line to a line in faces that the tests install, read with their language, and the words that a
// misplaced word break spoiled: two short words run into the next, and the 1s of a sans face, whose side bearings
// leave gaps as wide as a space beside them.
TEST(WordGaps, ShortWordsAndDigitsKeepTheirSpacesInPrint) {
  const struct {
    const char* font;
    LANGUAGES language;
    std::vector<std::string> lines;
    std::vector<std::string> words;
  } cases[] = {
      {"/usr/share/fonts/truetype/paratype/PTZ55F.ttf",
       LANG_RUS,
       {"В субботу, 17 мая 2003 года, мы поехали на дачу под Тверью.",
        "Дорога заняла почти три часа: на выезде из Москвы была пробка,",
        "а потом начался сильный дождь. Отец включил радио и пел старые",
        "песни, мама читала газету, а младший брат считал грузовики.",
        "На даче нас встретила бабушка с пирогами и горячим чаем. Вечером",
        "мы сидели у печки и слушали её рассказы о войне, о голодных зимах",
        "и о том, как в 1961 году она впервые увидела море. «Жизнь длинная,"},
       {"и о том,", "в 1961 году"}},
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
       LANG_LIT,
       {"2015 m. liepos 11 d., šeštadienį, išvažiavome traukiniu iš Vilniaus į",
        "Klaipėdą. Kelionė truko beveik keturias valandas, o vagone buvo daug",
        "studentų ir turistų. Senelė pasakojo apie savo vaikystę kaime, apie",
        "žydinčius sodus ir ilgas, šaltas žiemas. Vakare vaikščiojome iki 21:30."},
       {"liepos 11 d.,", "iki 21:30."}},
  };
  const test::StartedLibrary library;
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  for (const auto& [font, language, lines, words] : cases) {
    if (!std::ifstream(font)) {
      ADD_FAILURE() << font << " is not installed";
      continue;
    }
    const test::TextStyle style{.font = font, .points = 11.5};
    constexpr int kPitch = 77, kMargin = 240;
    test::PagePainter painter(2550, 2 * kMargin + kPitch * static_cast<int>(lines.size()));
    for (size_t row = 0; row < lines.size(); ++row)
      painter.Line(kMargin, kMargin + kPitch * static_cast<int>(row) + 40, lines[row], style);
    auto page = test::PageOf(painter);
    LANG_ENA languages = {};
    languages[language] = 1;
    ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
    const std::string read = test::RecognizedWords(*page);
    for (const std::string& word : words) EXPECT_NE(read.find(word), std::string::npos) << word << " in " << read;
  }
}

}  // namespace
}  // namespace velmora::reader
