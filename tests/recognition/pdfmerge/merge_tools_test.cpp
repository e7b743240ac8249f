// The tools of the merge on small fixtures: finishing passes over merged letters, word bounds and web addresses,
// and the right-to-left order.
#include <gmock/gmock.h>

#include <functional>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "recognition/pdfmerge/kashida.h"
#include "recognition/pdfmerge/merge_model.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/parse_context.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/text.h"
#include "support/unicode.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/spell_expert.h"
#include "vote/results/vote_result.h"

namespace velmora::test {
namespace {

LETTER At(char16_t code, int left, int width = 10) {
  LETTER letter = MakeLetter(code);
  SetBox(letter, {left, 40, left + width, 60});
  letter.baseLine = 60;
  letter.textSize = 20;
  return letter;
}

std::u16string Codes(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters) text += letter.code;
  return text;
}

TEST(MergeCleanup, SpaceRunsFoldIntoOneReachingTheNextLetter) {
  CLetterCont letters;
  letters.AddLetter(At(u'a', 0));
  letters.AddLetter(At(u' ', 12, 5));
  letters.AddLetter(At(u' ', 20, 5));
  letters.AddLetter(At(u' ', 28, 5));
  letters.AddLetter(At(u'b', 50));
  SetLayout(letters.Last(), POS_LINE_END);
  NormalizeLineSpaces(letters);
  ASSERT_EQ(Codes(letters), u"a b");
  EXPECT_EQ(letters[1].spaceCount, 3);
  EXPECT_EQ(letters[1].left + letters[1].width, 50);
  EXPECT_TRUE(EndsWord(letters[0]));
}

TEST(MergeCleanup, LinesOfSpacesGoAndAHyphenEndsItsLine) {
  CLetterCont letters;
  for (int i = 0; i < 3; ++i) letters.AddLetter(At(u' ', 12 * i, 5));
  SetLayout(letters.Last(), POS_LINE_END);
  for (const char16_t c : std::u16string_view(u"co-")) letters.AddLetter(At(c, 12 * letters.Count()));
  letters.AddLetter(At(u' ', 100, 5));
  SetLayout(letters.Last(), POS_LINE_END);
  NormalizeLineSpaces(letters);
  EXPECT_EQ(Codes(letters), u"co-");
  EXPECT_TRUE(EndsLine(letters.Last()));
}

TEST(MergeCleanup, SmallCapitalsAreMadeWholeForAWord) {
  CLetterCont letters;
  letters.AddLetter(At(u'P', 0));
  letters.AddLetter(At(u'd', 12));
  letters.AddLetter(At(u'f', 24));
  SetStyle(letters[1], STY_SMALLCAPS);
  SetStyle(letters[2], STY_SMALLCAPS);
  SetLayout(letters.Last(), POS_WORD_END | POS_LINE_END);
  FixSmallCapitals(letters);
  EXPECT_TRUE(HasStyle(letters[0], STY_SMALLCAPS));
  EXPECT_TRUE(HasInfo(letters[0], CHARINFO_PDF_SMALLCAPS));
  // A word in which only one letter is small loses the mark.
  CLetterCont mixed;
  mixed.AddLetter(At(u'a', 0));
  mixed.AddLetter(At(u'b', 12));
  mixed.AddLetter(At(u'c', 24));
  SetStyle(mixed[1], STY_SMALLCAPS);
  SetInfo(mixed[1], CHARINFO_PDF_SMALLCAPS);
  FixSmallCapitals(mixed);
  EXPECT_FALSE(HasStyle(mixed[1], STY_SMALLCAPS));
}

TEST(MergeCleanup, CapitalsOfSmallLettersGoBackWhenTheirWordLosesTheMarks) {
  // A small-capitals word of the text layer, "Zażółć", whose "a" and "ó" the merge took as the capitals read while
  // "ż", "ł" and "ć" were misread and kept: the word is not whole, loses its marks, and must not stay in mixed case.
  // A word of capitals alone keeps its letters when it loses the marks.
  struct Case {
    std::u16string_view text, marked, expected;
  };
  for (const Case& c : {Case{u"ZAżÓłć", u"-+-+--", u"Zażółć"}, Case{u"ZAŻÓŁĆ", u"-+++++", u"ZAŻÓŁĆ"}}) {
    SCOPED_TRACE(std::string(c.marked.begin(), c.marked.end()));
    CLetterCont word;
    for (size_t i = 0; i < c.text.size(); ++i) {
      word.AddLetter(At(c.text[i], 12 * static_cast<int>(i)));
      if (c.marked[i] == u'+') {
        SetStyle(word.Last(), STY_SMALLCAPS);
        SetInfo(word.Last(), CHARINFO_PDF_SMALLCAPS);
      }
    }
    SetLayout(word.Last(), POS_WORD_END | POS_LINE_END);
    FixSmallCapitals(word);
    EXPECT_EQ(Codes(word), c.expected);
    for (int i = 0; i < word.Count(); ++i) EXPECT_FALSE(HasStyle(word[i], STY_SMALLCAPS));
  }
}

TEST(MergeCleanup, LettersAreClippedToTheirZoneAndLinesEndWithSpaces) {
  StartedLibrary library;
  CPage page;
  page.Attach(II_OCR, ToImage(Picture(200, 100)));
  CZone zone;
  zone.rect = {0, 0, 100, 50};
  page.InsertOCRZone(0, zone);
  CLetterCont letters;
  letters.AddLetter(At(u'a', 10));
  letters.AddLetter(At(u'b', 95));  // half outside
  SetLayout(letters.Last(), POS_LINE_END);
  ClipLettersToZones(letters, page);
  EXPECT_EQ(Right(letters[1]), 100);
  EXPECT_EQ(Bottom(letters[0]), 50);
  SetLineAndZoneEnds(letters, page);
  ASSERT_EQ(Codes(letters), u"ab ");
  EXPECT_TRUE(EndsLine(letters.Last()) && EndsZone(letters.Last()));
}

TEST(PdfParse, AWordInReverseOrderForgetsTheSpacesAfterItsOldAndNewLastLetters) {
  // "bca" in content order, read "abc": the PDF's word end after "a" and after "c" spoke of other neighbours, the one
  // after "b" still speaks of "c".
  StartedLibrary library;
  CPage page;
  CLetterCont parsed;
  parsed.AddLetter(At(u'b', 30, 20));
  parsed.AddLetter(At(u'c', 50, 20));
  parsed.AddLetter(At(u'a', 10, 20));
  SetLayout(parsed.Last(), POS_LINE_END);
  parsed.CreateExts();
  Letters letters = parsed.Detach();
  const ParseContext context{parsed, page, nullptr, {}, CurrentMergeMode()};
  for (const LETTER& letter : letters) context.Ext(letter).extFlags = kExtPdfWordEnd;
  BuildPdfLines(context, letters);
  ASSERT_EQ(letters.size(), 3u);
  EXPECT_EQ(std::u16string({letters[0].code, letters[1].code, letters[2].code}), u"abc");
  EXPECT_EQ(context.Ext(letters[0]).extFlags & kExtSpaceAfter, 0u);
  EXPECT_EQ(context.Ext(letters[1]).extFlags & kExtSpaceAfter, kExtPdfWordEnd);
  EXPECT_EQ(context.Ext(letters[2]).extFlags & kExtSpaceAfter, 0u);
  EXPECT_TRUE(EndsLine(letters[2]));
}

TEST(PdfParse, OnlyAZoneOfSeveralLinesLosesTheWidthOfTheSpacesThatEndThem) {
  CPage page;
  CLetterCont parsed;
  const ParseContext context{parsed, page, nullptr, {}, MergeMode{}};
  const auto line = [](int top, uint16_t zone) {
    Letters letters;
    for (const LETTER& letter : {At(u'a', 0), At(u'b', 12), At(u' ', 24, 5)}) {
      LETTER& placed = letters.emplace_back(letter);
      placed.top = static_cast<uint16_t>(top);
      placed.baseLine = static_cast<uint16_t>(top + 20);
      placed.zone = zone;
      placed.spaceCount = 1;
    }
    SetLayout(letters.back(), POS_LINE_END);
    return letters;
  };
  Letters one = line(40, 0);
  JoinPdfLines(context, one);
  EXPECT_EQ(one[2].width, 5);
  EXPECT_EQ(one[2].spaceCount, 1);

  Letters two = line(40, 0);
  std::ranges::copy(line(100, 0), std::back_inserter(two));
  JoinPdfLines(context, two);
  ASSERT_EQ(two.size(), 6u);
  EXPECT_TRUE(EndsLine(two[2]));
  EXPECT_EQ(two[2].width, 0);
  EXPECT_EQ(two[5].spaceCount, 0);
}

TEST(PdfParse, DashesOnARuleBecomeOneSpaceButALetterAloneStays) {
  // The letters 12 pixels apart, the rule under those from `first` to `last`, reaching `beyond` pixels further on
  // either side, at the height `rule_top` of the letters' boxes (from 40 to 70, the base line at 60).
  struct Case {
    std::u16string_view text;
    int first, last, beyond;
    std::u16string_view parsed;
    int spaces;  // of the space that the rule's letters become, 0 when none
    int rule_top = 50;
  };
  // A dash alone between words whose rule is no longer than the dash is its own stroke, unlike one joined to other
  // glyphs, and so is a run of underscores whose rule ends where the run does; one whose box only touches a rule
  // below its base line, as a tight row's rule under a table cell, is no dash on a rule.
  for (const Case& c : {Case{u"\u7B2C\u4E00\u7AE0", 1, 1, 0, u"\u7B2C\u4E00\u7AE0", 0},
                        Case{u"\u30E9\u30FC\u30E1\u30F3", 1, 1, 0, u"\u30E9\u30FC\u30E1\u30F3", 0},
                        Case{u"a.b", 1, 1, 0, u"a.b", 0}, Case{u"a-b", 1, 1, 20, u"a b", 1},
                        Case{u"a \u2014 b", 2, 2, 0, u"a \u2014 b", 0}, Case{u"a\u2212\u2192", 1, 1, 0, u"a \u2192", 1},
                        Case{u"a\u2014b", 1, 1, 20, u"a\u2014b", 0, 61}, Case{u"a\u2014b", 1, 1, 20, u"a b", 1, 55},
                        Case{u"x___y", 1, 3, 20, u"x y", 3}, Case{u"x___y", 1, 3, 0, u"x___y", 0}}) {
    CPage page;
    CLetterCont parsed;
    for (size_t i = 0; i < c.text.size(); ++i) {
      LETTER letter = At(c.text[i], 12 * static_cast<int>(i));
      letter.height = 30;  // down to the descenders, 10 below the base line
      letter.zone = 0;
      parsed.AddLetter(letter);
    }
    SetLayout(parsed.Last(), POS_LINE_END);
    parsed.CreateExts();
    Letters letters = parsed.Detach();
    const RECT rule{12 * c.first + 1 - c.beyond, c.rule_top, 12 * c.last + 9 + c.beyond, c.rule_top + 1};
    const ParseContext context{parsed, page, nullptr, std::span(&rule, 1), MergeMode{}};
    MergeRuleLineDashes(context, letters);
    DropRemovedLetters(context, letters, false);
    std::u16string text;
    for (const LETTER& letter : letters) text += letter.code;
    EXPECT_EQ(text, c.parsed);
    if (c.spaces == 0) continue;
    ASSERT_EQ(letters.size(), 3u);
    EXPECT_EQ(letters[1].spaceCount, c.spaces) << ToUtf8(c.text);
    EXPECT_EQ(Right(letters[1]), 12 * c.last + 10);
  }
}

CVoteRes Result(std::u16string_view text) {
  static CLetterCont store;
  CVoteRes res;
  int left = 0;
  for (const char16_t c : text) {
    LETTER letter = At(c, left);
    left += 12;
    res.Append(letter, store, 0, 0);
  }
  return res;
}

// A leader's dots stand apart, one pitch from each other: each dot that ends a word gets its space, and two dots
// whose word end the merge lost between them (the last two before a page number) are parted too, as are dots run
// together as a word of their own between the leader's spaced dots. Dots set close without word ends, as an ellipsis,
// stay together, also where one ends a title before its leader or stands alone between words.
TEST(MergeCleanup, LeaderDotsGetTheirSpaces) {
  struct Case {
    std::u16string_view text;
    std::u16string_view word_ends;  // 'w' under each object that ends a word
    std::u16string_view expected;
  };
  for (const Case& c :
       {Case{u"x.....9", u"wwww ww", u"x . . . . . 9"}, Case{u"x.....9", u"wwwwwww", u"x . . . . . 9"},
        Case{u"so...", u"     ", u"so..."}, Case{u"x..9", u"w w ", u"x..9"},
        Case{u"x . .. 9", u"w    w  ", u"x . . . 9"}, Case{u"x . ... . 9", u"w     w   ", u"x . . . . . 9"},
        Case{u"pkg... . . 5", u"     w     ", u"pkg... . . 5"}, Case{u"a ... b", u"w   w  ", u"a ... b"}}) {
    CVoteRes res = Result(c.text);
    for (size_t i = 0; i < c.word_ends.size(); ++i) {
      if (c.word_ends[i] == u'w') res[static_cast<int>(i)].letter.layout |= POS_WORD_END;
    }
    res[res.GetCount() - 1].letter.layout |= POS_LINE_END;
    SpaceLeaderDots(res);
    EXPECT_EQ(res.GetRunText(0, res.GetCount()), c.expected) << ToUtf8(c.text) << " " << ToUtf8(c.word_ends);
  }
}

TEST(MergeWords, WordBoundsFollowWordEndsAndScripts) {
  CVoteRes res = Result(u"ab cd");
  int position = 3;
  // Without a word end before the space, the space lies inside the word.
  EXPECT_EQ(rec_word_bounds(res, &position), 0);
  res[1].letter.layout |= POS_WORD_END;
  position = 3;
  EXPECT_EQ(rec_word_bounds(res, &position), 3);
  EXPECT_EQ(position, 5);
  CVoteRes mixed = Result(u"ab\u0434\u0435");
  position = 0;
  EXPECT_EQ(rec_word_bounds(mixed, &position), 0);
  EXPECT_EQ(position, 2);
  CVoteRes ideographs = Result(u"\u4E00\u4E8C");
  position = 0;
  EXPECT_EQ(rec_word_bounds(ideographs, &position), 0);
  EXPECT_EQ(position, 1);
}

// Two PDF letters touch within a word when the gap between them along their line is small beside their size across
// it. A line turned a quarter runs along the page's rows: there the gap lies between the letters' rows, and the letters
// share their columns ("Margin" of a margin note read upward, whose "i" and "n" stand a unit apart).
TEST(MergeWords, LettersTouchByTheGapAlongTheirLine) {
  struct Case {
    uint16_t direction;
    int gap;  // between the two letters along the line, in units of a line 70 high
    bool touching;
  };
  const Case cases[] = {
      {0, 1, true},
      {0, 20, false},
      {POS_DIR_UPWARD, 1, true},
      {POS_DIR_UPWARD, 20, false},
      {POS_DIR_DOWNWARD, 1, true},
      {POS_DIR_DOWNWARD, 20, false},
  };
  for (const Case& c : cases) {
    CLetterCont store;
    CVoteRes pdf;
    constexpr int kAcross = 70;
    constexpr int kAlong = 30;
    for (int i = 0; i < 2; ++i) {
      LETTER letter = MakeLetter(i == 0 ? u'i' : u'n');
      const int start = 500 + i * (kAlong + c.gap);
      if (c.direction == 0) {
        SetBox(letter, {start, 100, start + kAlong, 100 + kAcross});
      } else {
        // upward, the second letter stands above the first; downward, below it
        const int top = c.direction == POS_DIR_UPWARD ? 1000 - start : start;
        SetBox(letter, {100, top, 100 + kAcross, top + kAlong});
      }
      letter.layout = static_cast<uint16_t>(letter.layout | c.direction);
      pdf.Append(letter, store, 0, 0);
    }
    EXPECT_EQ(TouchingInWord(pdf, 0), c.touching) << c.direction << " " << c.gap;
  }
}

// A word ends before the space that follows its word end, and that space comes back as a word of its own; a space
// that ends a line closes the word or the run of spaces before it. Over the PDF, content runs and overlapping
// letters part words only in the modes that ask for it.
TEST(MergeWords, WordBoundsOfSpacesRunsAndOverlaps) {
  CLetterCont store;
  const auto line = [&](std::u16string_view text, uint32_t word_ends, uint32_t line_ends) {
    CVoteRes res;
    for (size_t i = 0; i < text.size(); ++i) {
      LETTER letter = At(text[i], static_cast<int>(12 * i));
      if (word_ends & (1u << i)) SetLayout(letter, POS_WORD_END);
      if (line_ends & (1u << i)) SetLayout(letter, POS_LINE_END);
      LETTEREXT& ext = store.CreateExt(letter);
      ext.runIndex = i == 0 ? 1 : 2;
      if (i == 0) ext.extFlags |= kExtOverlapsNext;
      res.Append(letter, store, 0, 0);
    }
    return res;
  };
  struct Case {
    std::u16string_view text;
    uint32_t word_ends;
    uint32_t line_ends;
    int start;
    int mode;  // -1 for the word bounds over any result
    int first;
    int end;
  };
  const Case cases[] = {
      {u"ab cd", 0b10, 0, 0, -1, 0, 2},
      {u"ab cd", 0b10, 0, 2, -1, 2, 3},
      {u"ab  ", 0, 0b1000, 0, -1, 0, 4},
      {u"a  b", 0b1, 0b100, 1, -1, 1, 3},
      {u"ab", 0, 0, 0, kPdfWordsPlain, 0, 2},
      {u"ab", 0, 0, 1, kPdfWordsSameRun, 1, 2},
      {u"ab", 0, 0, 0, kPdfWordsOverlapEnd, 0, 1},
      {u"a  b", 0, 0, 2, kPdfWordsPlain, 1, 3},
      {u"a  b", 0, 0b10, 2, kPdfWordsPlain, 2, 3},
  };
  for (const Case& c : cases) {
    const CVoteRes res = line(c.text, c.word_ends, c.line_ends);
    int position = c.start;
    const int first = c.mode < 0 ? rec_word_bounds(res, &position) : pdf_word_bounds(res, &position, c.mode);
    EXPECT_EQ(first, c.first) << ToUtf8(c.text) << " from " << c.start << " mode " << c.mode;
    EXPECT_EQ(position, c.end) << ToUtf8(c.text) << " from " << c.start << " mode " << c.mode;
  }
  const CVoteRes res = line(u"ab", 0, 0);
  int beyond = 5;
  EXPECT_EQ(pdf_word_bounds(res, &beyond, kPdfWordsPlain), 2);
}

TEST(MergeWords, WebAddressesAndAcronyms) {
  struct Case {
    std::u16string_view text;
    bool address;
  };
  const Case cases[] = {
      {u"(example.com).", true},
      {u"example.c", false},
      {u"example.Co", false},
      {u"someone@example.de", true},
      {u"http://", true},
      {u"http://example.org:80/path", true},
      {u"http://example.org:8a/path", false},
      {u"mailto:someone@host.info", true},
      {u"word", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_web_address(c.text), c.address) << ToUtf8(c.text);
  EXPECT_TRUE(hasAcronymAt(u"mySQLserver", 2));
  EXPECT_TRUE(hasAcronymAt(u"mySQLserver", 3));
  EXPECT_FALSE(hasAcronymAt(u"mySQLserver", 5));
}

TEST(MergeWords, GoodWordsAreFoundAlsoWithATrailingMark) {
  GOODWORDS::good_words lists;
  const std::u16string word = u"page";
  lists.List(4).words.push_back(word.data());
  EXPECT_TRUE(is_good_word(lists, u"page"));
  EXPECT_TRUE(is_good_word(lists, u"page."));
  EXPECT_FALSE(is_good_word(lists, u"pages"));
  EXPECT_FALSE(is_good_word(lists, u"p"));
  EXPECT_FALSE(is_good_word(lists, std::u16string(26, u'a')));
}

TEST(MergeRightToLeft, SortAndRestoreGiveTheLogicalOrderBack) {
  // Hebrew letters in logical order, their boxes running from right to left, a space between two words.
  CLetterCont logical;
  const std::u16string_view word = u"\u05D0\u05D1 \u05D2";
  int right = 200;
  for (const char16_t c : word) {
    LETTER letter = At(c, right - 10);
    SetLayout(letter, POS_RTL);
    logical.AddLetter(letter);
    right -= 12;
  }
  SetLayout(logical[1], POS_WORD_END);
  CLetterCont sorted;
  sort_RTL_to_LTR(sorted, logical);
  EXPECT_EQ(Codes(sorted), u"\u05D2 \u05D1\u05D0");
  EXPECT_TRUE(EndsLine(logical.Last()));
  EXPECT_TRUE(EndsLine(sorted.Last()));
  StartedLibrary library;
  CPage page;
  RestoreLogicalOrder(sorted, page);
  EXPECT_EQ(Codes(sorted), word);
  EXPECT_TRUE(EndsLine(sorted.Last()));
}

// On a Hebrew or Arabic page, a line of Latin text, a table row of Latin cells or a Chinese line reads from left to
// right: its closing full stop, its brackets and its wide gaps between cells stay where they stand.
TEST(MergeRightToLeft, LinesWithoutRightToLeftTextKeepTheirOrder) {
  StartedLibrary library;
  CPage page;
  for (const std::u16string_view text :
       {u"Total: 5. ", u"See (below). ", u"Item    Qty    Price ", u"\u4ECA\u5929\u3002 "}) {
    CLetterCont line;
    int left = 20;
    for (const char16_t c : text) {
      line.AddLetter(At(c, left, c == u' ' ? 30 : 10));
      left += c == u' ' ? 32 : 12;
    }
    SetLayout(line.Last(), POS_LINE_END);
    CLetterCont sorted;
    sort_RTL_to_LTR(sorted, line);
    EXPECT_EQ(Codes(sorted), text);
    RestoreLogicalOrder(sorted, page);
    EXPECT_EQ(Codes(sorted), text);
    EXPECT_TRUE(EndsLine(sorted.Last()));
  }
}

TEST(MergeRightToLeft, MirroredCharactersOfRightToLeftLettersAreSwapped) {
  CLetterCont logical;
  LETTER open = At(u'(', 100);
  SetLayout(open, POS_RTL);
  logical.AddLetter(open);
  CLetterCont sorted;
  sort_RTL_to_LTR(sorted, logical);
  EXPECT_EQ(sorted[0].code, u')');
}

// The text layer's lines `shown` from left to right, lines parted by "|", each letter 12 pixels on from the one
// before and right-to-left letters so marked, put back into reading order.
std::u16string InReadingOrder(std::u16string_view shown, CPage& page) {
  CLetterCont letters;
  int left = 20;
  for (const char16_t code : shown) {
    if (code == u'|') {
      SetLayout(letters.Last(), POS_LINE_END);
      left = 20;
      continue;
    }
    LETTER letter = At(code, left);
    if (IsRightToLeftCharacter(code)) SetLayout(letter, POS_RTL);
    letters.AddLetter(letter);
    left += 12;
  }
  SetLayout(letters.Last(), POS_LINE_END);
  RestoreLogicalOrder(letters, page);
  return Codes(letters);
}

// Some producers state at each bracket glyph of right-to-left text the code of its shape, others the character meant:
// the brackets of the page's lines, once in reading order, open before they close either way. A line whose lone
// bracket does not tell follows the page's other lines. A number inside right-to-left text reads from left to right, in
// Arabic-Indic digits as in European ones, whatever mark its digits came with.
TEST(MergeRightToLeft, BracketsOpenBeforeTheyCloseWhicheverCodesTheTextLayerStates) {
  StartedLibrary library;
  CPage page;
  struct Case {
    std::u16string_view shown;    // the lines as the text layer states them, from left to right
    std::u16string_view logical;  // the lines in reading order
  };
  const Case cases[] = {
      {u"\u05D3 (\u05D1\u05D0) \u05D2|\u05D2 ( \u05D1\u05D0",
       u"\u05D2 (\u05D0\u05D1) \u05D3\u05D0\u05D1 ) \u05D2"},  // shapes
      {u"\u05D3 )\u05D1\u05D0( \u05D2|\u05D2 ( \u05D1\u05D0",
       u"\u05D2 (\u05D0\u05D1) \u05D3\u05D0\u05D1 ( \u05D2"},  // characters meant
      {u"\u05D3 ]\u05D1\u05D0[ \u05D2", u"\u05D2 [\u05D0\u05D1] \u05D3"},
      {u"٢٠٢٤ سرام ٢٣ يف", u"في ٢٣ مارس ٢٠٢٤"},  // numbers, Arabic-Indic and European
      {u"١٢٫٥ وحن", u"نحو ١٢٫٥"},
      {u"450 وحن", u"نحو 450"},
  };
  for (const Case& c : cases) EXPECT_EQ(InReadingOrder(c.shown, page), c.logical) << ToUtf8(c.shown);
}

// A text layer's line whose opening bracket only recognition saw, beside a line whose brackets tell the kind of codes
// that the text layer states. Recognition's letters, marked right to left, are sorted left to right with their brackets
// of that kind; the merged line, the text layer's letters and recognition's bracket, reads as recognition read it.
TEST(MergeRightToLeft, ABracketThatOnlyRecognitionSawOpensWhicheverCodesTheTextLayerStates) {
  StartedLibrary library;
  CPage page;
  struct Case {
    std::u16string_view telling;  // a line of the text layer from left to right
    std::u16string_view closing;  // the text layer's line without its opening bracket, from left to right
  };
  const Case cases[] = {
      {u"\u05D3 (\u05D1\u05D0) \u05D2", u"(\u05D1\u05D0"},  // shapes
      {u"\u05D3 )\u05D1\u05D0( \u05D2", u")\u05D1\u05D0"},  // characters meant
  };
  const std::u16string_view read = u"(\u05D0\u05D1)";  // in reading order
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.telling));
    const auto line_of = [](std::u16string_view shown, CLetterCont& letters) {
      int left = 20;
      for (const char16_t code : shown) {
        LETTER letter = At(code, left);
        if (IsRightToLeftCharacter(code)) SetLayout(letter, POS_RTL);
        letters.AddLetter(letter);
        left += 12;
      }
      SetLayout(letters.Last(), POS_LINE_END);
    };
    CLetterCont text_layer;
    line_of(c.telling, text_layer);
    line_of(c.closing, text_layer);
    CLetterCont recognised;
    int right = 20 + 12 * static_cast<int>(read.size());
    for (const char16_t code : read) {
      right -= 12;
      LETTER letter = At(code, right);
      SetLayout(letter, POS_RTL);
      recognised.AddLetter(letter);
    }
    CLetterCont sorted;
    sort_RTL_to_LTR(sorted, recognised, StatesBracketShapes(text_layer, page));
    CLetterCont merged;
    merged.CopyFrom(text_layer);
    ClearLayout(merged.Last(), POS_LINE_END);
    LETTER opening = sorted.Last();
    SetLayout(opening, POS_LINE_END);
    merged.AddLetter(opening);
    RestoreLogicalOrder(merged, page);
    const std::u16string codes = Codes(merged);
    EXPECT_EQ(std::u16string_view(codes).substr(codes.size() - read.size()), read);
  }
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// PDF objects with tatweels among Arabic letters, synchronised with a reading that has no tatweels.
class Kashidas : public testing::Test {
 protected:
  // `pdf` and `rec` as texts of one line, one object per unit, 12 pixels apart; 'T' stands for a tatweel.
  void Build(std::u16string_view pdf, std::u16string_view rec) {
    for (size_t i = 0; i < pdf.size(); ++i) {
      const char16_t code = pdf[i] == u'T' ? char16_t{0x0640} : pdf[i];
      LETTER letter = At(code, static_cast<int>(12 * i));
      pdf_.Append(letter, store_, 0, 0);
      if (pdf[i] == u'T') tatweel_.occ.push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < rec.size(); ++i) {
      if (rec[i] == u'.') continue;  // nothing read here
      rec_.Append(At(rec[i], static_cast<int>(12 * i)), store_, 0, 0);
    }
    sync_.Syncronize(&pdf_, &rec_);
  }

  ch_cdms Runs(KashidaPolicy policy) {
    ch_cdms runs;
    handle_kashidas(runs, tatweel_, policy, pdf_, *sync_.GetLinksA(), rec_.GetCount());
    return runs;
  }

  StartedLibrary library_;
  CLetterCont store_;
  CVoteRes pdf_;
  CVoteRes rec_;
  CVoteSync sync_;
  ccodp tatweel_;
};

TEST_F(Kashidas, RunsOfNeighboursAndWhatStaysOfThem) {
  Build(u"abTTc dTe", u"ab..c d.e");
  std::ranges::reverse(tatweel_.occ);  // the sort must not care
  ch_cdms runs = Runs(ARA_ABREV_TATWEEL);
  ASSERT_EQ(runs.items.size(), 2u);
  EXPECT_EQ(runs.items[0].first, 2);
  EXPECT_EQ(runs.items[0].end, 4);
  EXPECT_EQ(runs.items[1].first, 7);
  EXPECT_EQ(runs.items[1].end, 8);
  // Inside words nothing stays under the default policy; one stays under ARA_1KASHIDA.
  EXPECT_EQ(runs.items[0].kept_to, runs.items[0].kept_from);
  EXPECT_EQ(runs.items[0].replacement, nullptr);
  const ch_cdms one = Runs(ARA_1KASHIDA);
  EXPECT_EQ(one.items[0].kept_to, one.items[0].first + 1);
  EXPECT_EQ(one.items[0].replacement, &TatweelString());
  EXPECT_TRUE(Runs(ARA_TATWEELS).items.empty());
}

TEST_F(Kashidas, UnlinkedRunsAtThePageEndsGetEmptyRanges) {
  Build(u"TTab TT", u"..ab ..");
  const ch_cdms runs = Runs(ARA_ABREV_TATWEEL);
  ASSERT_EQ(runs.items.size(), 2u);
  EXPECT_EQ(runs.items[0].linked_from, 0);
  EXPECT_EQ(runs.items[0].linked_to, 0);
  EXPECT_EQ(runs.items[1].linked_from, rec_.GetCount());
  EXPECT_EQ(runs.items[1].linked_to, rec_.GetCount());
  // At a word's start and after a space one tatweel stays.
  EXPECT_NE(runs.items[0].replacement, nullptr);
  EXPECT_NE(runs.items[1].replacement, nullptr);
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// A line of the PDF and its recognition, their letters 12 pixels apart.
struct TwoReadings {
  // Recognition leaves out the letters that `seen` refuses; `mark` may change a PDF letter before it is added.
  void Read(std::u16string_view text, const std::function<bool(char16_t)>& seen,
            const std::function<void(size_t, LETTER&)>& mark) {
    for (size_t i = 0; i < text.size(); ++i) {
      LETTER letter = At(text[i], static_cast<int>(12 * i));
      if (seen(text[i])) rec.Append(letter, store, 0, 0);
      mark(i, letter);
      pdf.Append(letter, store, 0, 0);
    }
  }

  CLetterCont store;
  CVoteRes pdf;
  CVoteRes rec;
};

// The PDF ends words where it sets no space object, and recognition reads the letters alike but runs the words
// together: each of the PDF's word ends becomes a space in its own place, however many one agreed run holds.
TEST(FullMerge, PdfWordEndsInAnAgreedRunEachPartTheirOwnWord) {
  StartedLibrary library;
  TwoReadings readings;
  readings.Read(
      u"onetwothree", [](char16_t) { return true; },
      [&](size_t i, LETTER& letter) {
        if (i != 2 && i != 5) return;
        SetLayout(letter, POS_WORD_END);
        readings.store.CreateExt(letter).extFlags |= kExtPdfWordEnd;
      });
  CVoteRes& pdf = readings.pdf;
  CVoteRes& rec = readings.rec;
  CVoteSync sync;
  sync.Syncronize(&pdf, &rec);
  CVoteRes out;
  mergeFullWords(out, sync, {SURE_SPC});
  std::u16string text;
  for (int i = 0; i < out.GetCount(); ++i) text += out.GetObjText(i);
  EXPECT_EQ(text, u"one two three");
}

// Recognition runs two PDF words together: the check of the second PDF word keeps to that word even though the
// recognised word that holds it starts inside the first, below the examined range.
TEST(PdfWordCheck, ARecognisedWordFromBelowTheRangeLeavesThePdfWordItsOwn) {
  StartedLibrary library;
  TwoReadings readings;
  readings.Read(
      u"ab cd", [](char16_t code) { return code != u' '; }, [](size_t, LETTER&) {});
  CVoteRes& pdf = readings.pdf;
  CVoteRes& rec = readings.rec;
  CVoteSync sync;
  sync.Syncronize(&pdf, &rec);
  sync.Differ();
  ASSERT_EQ(sync.GetLinksB()->FirstPartner(0), 0);
  ASSERT_EQ(sync.GetLinksA()->FirstPartner(3), 2);
  GOODWORDS::good_words lists;
  CVSpellExpert speller(pdf, false);
  int a_start = -1;
  int a_end = -1;
  int b_start = 0;
  int b_end = rec.GetCount();
  constexpr int kSecondWord = 3;
  check_pdf_word(sync, lists, speller, a_start, kSecondWord, a_end, pdf.GetCount(), b_start, b_end, 2);
  EXPECT_EQ(a_start, kSecondWord);
  EXPECT_EQ(a_end, pdf.GetCount());
  EXPECT_EQ(b_start, 2);
  EXPECT_EQ(b_end, 4);
}

}  // namespace
}  // namespace velmora::test
