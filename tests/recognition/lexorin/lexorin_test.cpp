#include <gmock/gmock.h>

#include <velmora/characters.h>
#include <map>
#include <random>

#include "core/settings/keys/recognition.h"
#include "geometry/rect.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "recognition/lexorin/lexorin.h"
#include "recognition/lexorin/o0_page.h"
#include "spell/spell.h"
#include "support/settings/collection.h"
#include "support/text.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

constexpr int kLetterWidth = 10;
constexpr int kLetterGap = 2;
constexpr int kNarrowSpace = 3;
constexpr int kWideSpace = 30;
constexpr int kBaseLine = 100;

class Lexorin : public ::testing::Test {
 public:
  Lexorin() {
    page.Attach(II_OCR, ToImage(Picture(600, 200)));
    CZone zone;
    zone.rect = {0, 0, 600, 200};
    zone.langs = {LANG_ENG, LANG_NO};
    page.InsertOCRZone(0, zone);
  }

  // Printed letters 10 wide and 20 high, 2 apart. A space is narrow, or wide when written as a tab; it ends the
  // word before it. The last letter ends the line.
  void Write(std::u16string_view text, int kind = FM_PLIXFONT) {
    for (const char16_t c : text) {
      const int width = c == u' ' ? kNarrowSpace : c == u'\t' ? kWideSpace : kLetterWidth;
      WriteLetter(c, width, kind);
    }
  }
  // A printed upright letter of that width.
  void WriteLetter(char16_t c, int width, int kind = FM_PLIXFONT) {
    LETTER letter = MakeLetter(c == u'\t' ? u' ' : c);
    letter.style = STY_UPRIGHT;
    SetBox(letter, {left, kBaseLine - 20, left + width, kBaseLine});
    letter.baseLine = kBaseLine;
    letter.textSize = 20;
    SetFillingMethodId(letter, kind);
    if (letter.code == u' ' && !letters().Empty()) SetLayout(letters().Last(), POS_WORD_END);
    letters().AddLetter(letter);
    left += width + kLetterGap;
  }
  void EndLine() { SetLayout(letters().Last(), POS_WORD_END | POS_LINE_END); }
  // Hyphens 2 high: `joined` wide inside a word, `standing` wide after a space.
  void ShapeHyphens(int joined, int standing) {
    for (int i = 1; i < letters().Count(); ++i) {
      LETTER& letter = letters()[i];
      if (letter.code != u'-') continue;
      letter.width = IsSpace(letters()[i - 1]) ? standing : joined;
      letter.height = 2;
    }
  }

  std::u16string Text() const {
    std::u16string text;
    for (const LETTER& letter : page.GetLetters()) text.push_back(letter.code);
    return text;
  }
  CLetterCont& letters() { return page.GetLetters(); }
  RECERR CheckLetters() { return LexorinPostCheckLetters(page, nullptr, letters()); }
  // With the English dictionaries, opened on first use and closed with the test.
  RECERR CheckLettersInEnglish() {
    if (!english_) {
      EXPECT_EQ(SpellInit(), REC_OK);
      LANG_ENA languages{};
      languages[LANG_ENG] = 1;
      EXPECT_EQ(ChkAddEnabledLangDicts(languages, &english_), REC_OK);
    }
    return LexorinPostCheckLetters(page, english_, letters());
  }
  ~Lexorin() override {
    if (!english_) return;
    ChkFreeCheckHandle(english_);
    SpellQuit();
  }

  // The line after one check, which must succeed.
  std::u16string Checked(std::u16string_view read, RECERR (Lexorin::*check)()) {
    letters().Free();
    left = 10;
    Write(read);
    EndLine();
    EXPECT_EQ((this->*check)(), REC_OK);
    return Text();
  }
  RECERR CheckEmail() { return LexorinCheckEmail(page); }

  using Cases = std::initializer_list<std::pair<std::u16string_view, std::u16string_view>>;
  void ExpectRepairs(const Cases& cases, RECERR (Lexorin::*check)()) {
    for (const auto& [read, repaired] : cases) {
      EXPECT_EQ(Checked(read, check), repaired) << std::string(read.begin(), read.end());
    }
  }

  StartedLibrary library;
  CPage page;
  int left = 10;

 private:
  HCHK english_ = nullptr;
};

TEST_F(Lexorin, TrigramRulesRepairKnownMisreadings) {
  ExpectRepairs(
      {
          {u"C02-laser", u"CO2-laser"},
          {u"c02 gas", u"cO2 gas"},  // its bucket is that of "C02"
          {u"XC03", u"XC03"},        // a capital before the formula
          {u"KC03", u"KCO3"},        // but K is one of the exceptions
          {u"C033", u"C033"},        // a digit behind it
          {u"9o6 pcr", u"906 per"},
          {u"D0C5", u"D0C5"},
          {u"DOC5", u"DOC5"},
          {u"3 ooo", u"3 000"},
          {u"is ahd", u"is and"},  // in an English zone
          {u"ab", u"ab"},          // too short for a trigram
      },
      &Lexorin::CheckLetters);
}

TEST_F(Lexorin, ALetterBecomesTwoAndLaterEditsStillLand) {
  Write(u"aNo pcr");
  EndLine();
  ASSERT_EQ(CheckLetters(), REC_OK);
  EXPECT_EQ(Text(), u"allo per");
  // The N's box goes to both new letters; only the second keeps its end flags.
  EXPECT_EQ(Box(letters()[1]), Box(letters()[2]));
  EXPECT_FALSE(EndsWord(letters()[1]));
}

TEST_F(Lexorin, IvIBecomesMWhenOnlyThatIsAWord) {
  ExpectRepairs({{u"IvIilk", u"Milk"}, {u"IvIolk", u"IvIolk"}}, &Lexorin::CheckLettersInEnglish);
  EXPECT_EQ(Checked(u"IvIilk", &Lexorin::CheckLettersInEnglish), u"Milk");
  EXPECT_EQ(Box(letters()[0]), (RECT{10, kBaseLine - 20, 44, kBaseLine}));  // spans the three
  EXPECT_EQ(Checked(u"IvIilk", &Lexorin::CheckLetters), u"IvIilk");         // without a dictionary nothing is known
}

// "v" for "y" and "h" for "n" are known misreadings, but the same letters spell real words: those stand.
TEST_F(Lexorin, AWordThatTheDictionaryKnowsKeepsItsLetters) {
  ExpectRepairs({{u"the Slavs", u"the Slavs"},
                 {u"the Slavs,", u"the Slavs,"},
                 {u"a Slav.", u"a Slav."},
                 {u"the Mahdi", u"the Mahdi"},
                 {u"the wavs", u"the ways"},
                 {u"everv day", u"every day"},
                 {u"one dav.", u"one day."},
                 {u"bread ahd salt", u"bread and salt"},
                 {u"he slavs them", u"he slays them"},
                 {u"one slav.", u"one slay."}},
                &Lexorin::CheckLettersInEnglish);
}

TEST_F(Lexorin, GermanZoneKeepsTheEnglishRules) {
  page.OCRZone(0)->langs = {LANG_GER, LANG_NO};
  Write(u"ahd");
  EndLine();
  ASSERT_EQ(CheckLetters(), REC_OK);
  EXPECT_EQ(Text(), u"ahd");
}

TEST_F(Lexorin, LettersOutsideRunsKeepTheirPlace) {
  Write(u"pcr");
  Write(u"C02", FM_BARCODE);
  Write(u"pcr");
  SetInfo(letters()[1], CHARINFO_FROM_PDF);
  EndLine();
  ASSERT_EQ(CheckLetters(), REC_OK);
  // The middle run is no text; the first lost its middle letter, so no trigram.
  EXPECT_EQ(Text(), u"pcrC02per");
}

TEST_F(Lexorin, TheTrigramSettingFollowsThePage) {
  page.ChrStrucInit();
  page.GetEnabledLanguages()[LANG_JPN] = 1;
  for (const auto& [mode, expected] : {std::pair{1, u"pcr"}, {2, u"per"}, {0, u"pcr"}}) {
    sts_OcrMgrPostProcLexorinTriGram = mode;
    EXPECT_EQ(Checked(u"pcr", &Lexorin::CheckLetters), expected) << mode;
  }
}

TEST_F(Lexorin, QuotationMarksAndNumbers) {
  ExpectRepairs(
      {
          {u"\"word\u201D", u"\u201Cword\u201D"},
          {u"\u201Eword\"", u"\u201Eword\u201D"},
          {u",,word\"", u"\u201Eword\u201D"},
          {u"\"one two\u201D", u"\u201Cone two\u201D"},
          {u"$1.234,567.89", u"$1,234,567.89"},
          {u"1.234,567.89", u"1.234,567.89"},  // one character too few
          {u"1,234,567.89", u"1,234,567.89"},
      },
      &Lexorin::CheckLetters);
}

// A pound sign among the small letters and figures of a hexadecimal number is its f; before a sum it stays.
TEST_F(Lexorin, PoundSignsInHexadecimalNumbersAreFs) {
  ExpectRepairs(
      {
          {u"#\u00A3329c6", u"#f329c6"},
          {u"4e5\u00A328ce2072,", u"4e5f28ce2072,"},
          {u"0x1\u00A33a4d", u"0x1f3a4d"},
          {u"\u00A3129.50", u"\u00A3129.50"},
          {u"\u00A312abc", u"\u00A312abc"},      // a pound sign first stands before a sum
          {u"12\u00A3345", u"12\u00A3345"},      // no hexadecimal letter
          {u"4e5\u00A328xe", u"4e5\u00A328xe"},  // not a hexadecimal number
      },
      &Lexorin::CheckLetters);
}

TEST_F(Lexorin, AsianPagesPairTheirQuotationMarks) {
  page.ChrStrucInit();
  page.GetEnabledLanguages()[LANG_JPN] = 1;
  Write(u"ab''cd.,");
  LETTER& comma = letters().Last();
  const LETTER& stop = letters()[letters().Count() - 2];
  comma.left = stop.left;  // under the full stop
  comma.top = static_cast<uint16_t>(stop.top + 5);
  EndLine();
  ASSERT_EQ(CheckLetters(), REC_OK);
  EXPECT_EQ(Text(), u"ab\"cd\u3001");
}

// Raised quotation marks of a Japanese page pair up: the straight one that closes "ab becomes the partner of the
// opening mark; a low mark at the base line is left as it reads.
TEST_F(Lexorin, RaisedQuotationMarksOfAsianPagesPair) {
  page.ChrStrucInit();
  page.GetEnabledLanguages()[LANG_JPN] = 1;
  for (const auto& [read, repaired] : Cases{{u"\u201Cab\"", u"\u201Cab\u201D"}, {u"\u201Eab\"", u"\u201Eab\""}}) {
    letters().Free();
    left = 10;
    Write(read);
    for (const int i : {0, 3}) {
      LETTER& mark = letters()[i];
      const bool low = mark.code == u'\u201E';
      SetBox(mark, {mark.left, low ? kBaseLine - 6 : kBaseLine - 20, Right(mark), low ? kBaseLine : kBaseLine - 12});
    }
    EndLine();
    ASSERT_EQ(CheckLetters(), REC_OK);
    EXPECT_EQ(Text(), repaired);
  }
}

// A stacked full stop and comma between two raised marks keeps them from pairing: the closing straight mark stays.
TEST_F(Lexorin, AStackedStopStandsBetweenQuotationMarks) {
  page.ChrStrucInit();
  page.GetEnabledLanguages()[LANG_JPN] = 1;
  Write(u"\u201Cab.,c\"");
  for (const int i : {0, 6}) {
    LETTER& mark = letters()[i];
    SetBox(mark, {mark.left, kBaseLine - 20, Right(mark), kBaseLine - 12});
  }
  LETTER& comma = letters()[4];
  comma.left = letters()[3].left;
  comma.top = static_cast<uint16_t>(letters()[3].top + 5);
  EndLine();
  ASSERT_EQ(CheckLetters(), REC_OK);
  EXPECT_EQ(Text(), u"\u201Cab\u3001c\"");
}

// A column of numbers written 1.234, and three written 1,234.
TEST_F(Lexorin, ANumberTakesTheSeparatorOfItsColumn) {
  constexpr int kNumbers = 40;
  const auto number = [&](std::u16string_view text, int row) {
    left = 10;
    for (const char16_t c : text) {
      WriteLetter(c, kLetterWidth);
      LETTER& letter = letters().Last();
      letter.top = static_cast<uint16_t>(row * 30);
      letter.baseLine = static_cast<uint16_t>(row * 30 + 20);
      if (c == u'.' || c == u',') letter.width = letter.height = 4;
    }
    SetLayout(letters().Last(), POS_WORD_END | POS_LINE_END);
  };
  int row = 0;
  for (int i = 0; i < kNumbers; ++i) number(u"1.234", row++);
  for (int i = 0; i < 3; ++i) number(u"1,234", row++);
  number(u"5,678", row++);
  number(u"word,", row++);
  ASSERT_EQ(CheckLetters(), REC_OK);
  const std::u16string text = Text();
  EXPECT_EQ(text.substr(text.size() - 10), u"5.678word,");
}

// Hyphens 8 wide and dashes 30 wide, beside letters 10 wide: a hyphen as wide as the dashes is one.
TEST_F(Lexorin, WideHyphensBecomeDashes) {
  Write(u"one-two and - nine-ten - men-den");
  ShapeHyphens(8, 30);
  EndLine();
  ASSERT_EQ(CheckLetters(), REC_OK);
  EXPECT_EQ(Text(), u"one-two and \u2014 nine-ten \u2014 men-den");
}

// A hyphen as wide as the dashes after a space and on a figure is the minus sign of a number, "from -350": it stays,
// as the hyphen of a range, "1850-60", does, while a dash standing alone before a number becomes the dash.
TEST_F(Lexorin, AWideHyphenOnAFigureStaysAMinusSign) {
  Write(u"one-two and - nine from -350 to -7 and 1850-60 and - 12 men");
  ShapeHyphens(8, 30);
  EndLine();
  ASSERT_EQ(CheckLetters(), REC_OK);
  EXPECT_EQ(Text(), u"one-two and \u2014 nine from -350 to -7 and 1850-60 and \u2014 12 men");
}

// Letters "n" 24.4 wide on average and hyphens 27 and 30 wide, two empty widths apart: a tenth of the letter width is
// 2.44, so the two widths are no gap, and hyphens that start no wider than the letters' dash limit stay hyphens.
TEST_F(Lexorin, ANarrowGapBetweenHyphenWidthsSeparatesNothing) {
  for (const int width : {24, 24, 25, 25, 24}) WriteLetter(u'n', width);
  Write(u" ");
  for (const auto& [c, width] : {std::pair{u'x', 10}, {u'-', 27}, {u'y', 10}, {u' ', 3}, {u'x', 10}, {u'-', 30}}) {
    WriteLetter(c, width);
    if (c == u'-') letters().Last().height = 2;
  }
  WriteLetter(u'y', kLetterWidth);
  EndLine();
  ASSERT_EQ(CheckLetters(), REC_OK);
  EXPECT_EQ(Text(), u"nnnnn x-y x-y");
}

// Without the Latin letters whose widths measure the print, nothing tells a hyphen from a dash: a Cyrillic line keeps
// its hyphens, however wide.
TEST_F(Lexorin, HyphensStayWhereNoLetterGivesTheirScale) {
  constexpr std::u16string_view kLine = u"где-то и - кто-то";
  Write(kLine);
  ShapeHyphens(8, 30);
  EndLine();
  ASSERT_EQ(CheckLetters(), REC_OK);
  EXPECT_EQ(Text(), kLine);
}

TEST_F(Lexorin, AHyphenTakesTheSizeOfItsLine) {
  Write(u"one-two");
  LETTER& hyphen = letters()[3];
  hyphen.width = 8;
  hyphen.height = 2;
  hyphen.textSize = 16;  // a size of print below the line's
  EndLine();
  ASSERT_EQ(CheckLetters(), REC_OK);
  EXPECT_EQ(letters()[3].textSize, 18);  // the line's size, at 300 dpi
}

TEST_F(Lexorin, AnEditOverTwoKindsOfLetterLeavesTheLettersAlone) {
  Write(u",");
  Write(u",word\"", FM_DRAFTDOT9);
  EndLine();
  EXPECT_EQ(CheckLetters(), MEM_NOMEMORY_ERR);
  EXPECT_EQ(Text(), u",,word\"");
}

TEST_F(Lexorin, EmailAddressesAreRepaired) {
  ExpectRepairs(
      {
          {u"to john@example.corn, now", u"to john@example.com, now"},
          {u"to john@example.cam, now", u"to john@example.com, now"},
          {u"to\tjo hn@exa mple.com\tnow", u"to john@example.com now"},
          {u"to john@example.comx", u"to john@example.comx"},      // no address ends there
          {u"to j@ab.c", u"to j@ab.c"},                            // too short a domain
          {u"x@ab.com a b", u"x@ab.com a b"},                      // the words behind it stay apart
          {u"x@ab.org y@cd.org, now", u"x@ab.org y@cd.org, now"},  // two addresses side by side
          {u"1.5 v2 x@ab.org y@cd.org", u"1.5 v2 x@ab.org y@cd.org"},
      },
      &Lexorin::CheckEmail);
}

TEST_F(Lexorin, TheJoinedLetterCoversBoth) {
  Write(u"a@example.corn,");
  EndLine();
  const RECT r = Box(letters()[12]);
  const RECT n = Box(letters()[13]);
  ASSERT_EQ(LexorinCheckEmail(page), REC_OK);
  EXPECT_EQ(Box(letters()[12]), (RECT{r.left, r.top, n.right, n.bottom}));
}

// Zeros are 10 wide and O's 16; one O of "CODE" was read as a zero.
TEST_F(Lexorin, ZerosAndOsAreToldApartByTheirWidths) {
  constexpr int kZeroWidth = 10;
  constexpr int kOWidth = 16;
  for (const std::u16string_view word : {u"C0DE", u"1000", u"2345", u"6789", u"BOOK", u"ROOM", u"2008", u"0x0F"}) {
    for (const char16_t c : word) {
      const bool wide = c == u'O' || (word == u"C0DE" && c == u'0');
      WriteLetter(c, wide ? kOWidth : kZeroWidth);
    }
    Write(u" ");
  }
  EndLine();
  SetInfo(letters()[6], CHARINFO_DECIDED);  // the first zero of 1000, decided before
  letters()[6].code = u'O';
  ASSERT_EQ(LexorinPostCheckPage(page, nullptr, letters()), REC_OK);
  EXPECT_EQ(Text(), u"CODE 1O00 2345 6789 BOOK ROOM 2008 0x0F ");
  const LETTER& repaired = letters()[1];
  EXPECT_TRUE(HasInfo(repaired, CHARINFO_DECIDED));
  EXPECT_THAT(letters().Choices(repaired), ::testing::ElementsAre(u"0"));
  EXPECT_THAT(letters().Choices(letters()[7]), ::testing::ElementsAre(u"O"));  // a zero that stays
  EXPECT_TRUE(letters().Choices(letters()[6]).empty());
  EXPECT_FALSE(HasInfo(letters().Last(), CHARINFO_DECIDED));
}

// A hexadecimal number keeps its zeros even where the face's zero is as wide as its O, and a word of letters a to f
// or an ordinary word beginning "Ox" is left alone.
TEST_F(Lexorin, HexadecimalNumbersReadWithOsGetTheirZeros) {
  constexpr int kOWidth = 16;
  struct Case {
    std::u16string_view read;
    std::u16string_view expected;
  };
  for (const auto& [read, expected] :
       {Case{u"Ox5DEC", u"0x5DEC"}, Case{u"OXAO4F,", u"0XA04F,"}, Case{u"Oe8bbbd4a474", u"0e8bbbd4a474"},
        Case{u"Odfe973", u"0dfe973"}, Case{u"OxEEDA", u"0xEEDA"}, Case{u"Oxford", u"Oxford"},
        Case{u"OBADCAFE", u"OBADCAFE"}, Case{u"Ofaced", u"Ofaced"}, Case{u"ODE5A77", u"ODE5A77"}}) {
    letters().Free();
    left = 10;
    for (const char16_t c : read) WriteLetter(c, kOWidth);
    EndLine();
    ASSERT_EQ(LexorinPostCheckPage(page, nullptr, letters()), REC_OK);
    EXPECT_EQ(Text(), expected) << ToUtf8(read);
    if (read != expected) {
      EXPECT_THAT(letters().Choices(letters()[0]), ::testing::ElementsAre(u"O"));
    }
  }
}

// A word decided by its own capitals and digits, with the widths of a face whose zero is wider than its other digits
// and nearly as wide as its "C": the zeros of the word's numbers stay zeros, a narrow O among them becomes one, and a
// zero as wide as its capitals among letters is an O.
TEST_F(Lexorin, TheZerosOfAWordsNumbersStayZeros) {
  const std::map<char16_t, int> widths = {{u'C', 22}, {u'V', 25}, {u'E', 17}, {u'D', 24}, {u'-', 10}, {u'1', 17},
                                          {u'2', 19}, {u'3', 19}, {u'7', 19}, {u'8', 19}, {u'0', 21}, {u'O', 18}};
  struct Case {
    std::u16string_view read;
    std::u16string_view expected;
  };
  for (const auto& [read, expected] : {Case{u"CVE-2021-3778", u"CVE-2021-3778"}, Case{u"CVE-2008", u"CVE-2008"},
                                       Case{u"CVE-2O18-3778", u"CVE-2018-3778"}, Case{u"C0DE-2008", u"CODE-2008"}}) {
    letters().Free();
    left = 10;
    for (size_t i = 0; i < read.size(); ++i) {
      // The zero of C0DE is as wide as the capitals around it.
      WriteLetter(read[i], read.starts_with(u"C0") && i == 1 ? 26 : widths.at(read[i]));
    }
    EndLine();
    ASSERT_EQ(LexorinPostCheckPage(page, nullptr, letters()), REC_OK);
    EXPECT_EQ(Text(), expected) << ToUtf8(read);
  }
}

// In a Cyrillic zone only a word of Cyrillic letters gets the Cyrillic O.
TEST_F(Lexorin, ACyrillicZoneKeepsLatinWordsLatin) {
  page.OCRZone(0)->langs = {LANG_RUS, LANG_NO};
  for (const std::u16string_view word :
       {u"C0DE", u"\u041A0\u0414\u0415", u"1000", u"2345", u"6789", u"BOOK", u"ROOM", u"2008"}) {
    for (const char16_t c : word) {
      const bool wide = c == u'O' || (word.size() == 4 && word[1] == u'0' && c == u'0' && !ChrUIsDigit(word[0]));
      WriteLetter(c, wide ? 16 : 10);
    }
    Write(u" ");
  }
  EndLine();
  ASSERT_EQ(LexorinPostCheckPage(page, nullptr, letters()), REC_OK);
  EXPECT_EQ(Text().substr(0, 10), u"CODE \u041A\u041E\u0414\u0415 ");
}

// A word's zeros and digits fall into two sizes of print only when the peaks of their heights lie well apart:
// heights 20 against 24 and 25 are one size, 20 against 30 two, and a spread of heights with a third peak one.
TEST_F(Lexorin, AWordSplitsIntoTwoSizesOnlyAtTwoDistantPeaks) {
  struct Case {
    std::vector<int> heights;
    std::vector<HeightRange> ranges;
  };
  const std::initializer_list<Case> cases = {
      {{20, 24, 25}, {{20, 25}}},
      {{20, 20, 30, 30}, {{29, 30}, {20, 21}}},
      {{10, 11, 12, 13, 14, 15, 16, 17, 30}, {{10, 30}}},
  };
  for (const Case& c : cases) {
    letters().Free();
    left = 10;
    for (const int height : c.heights) {
      WriteLetter(u'0', kLetterWidth);
      // The small ones raised, as an index: their tops and bottoms do not line up with the large ones'.
      SetBox(letters().Last(), {letters().Last().left, 100 - height - (height < 20 ? 40 : 0), Right(letters().Last()),
                                100 - (height < 20 ? 40 : 0)});
    }
    if (c.heights.front() == 20) SetBox(letters()[0], {10, 40, 20, 60});
    EndLine();
    const O0Page model{page, letters(), letters().Letters(), nullptr};
    int position = 0;
    EXPECT_EQ(LexorinWordFeatures(model, position, false).heights, c.ranges) << c.heights.size();
  }
}

// The base line of a letter is compared with a fifth of its height below its top, without rounding.
TEST_F(Lexorin, BaseLinesAreComparedWithExactFifths) {
  struct Case {
    int base_line;
    int step;
  };
  // A letter 12 high whose top is at 80: a fifth of it is 2.4 and six fifths 14.4.
  for (const auto [base_line, step] : {Case{82, -1}, Case{83, 0}, Case{94, 0}, Case{95, 1}}) {
    letters().Free();
    WriteLetter(u'0', kLetterWidth);
    SetBox(letters().Last(), {10, 80, 20, 92});
    letters().Last().baseLine = static_cast<uint16_t>(base_line);
    const O0Page model{page, letters(), letters().Letters(), nullptr};
    EXPECT_EQ(LexorinBaselineStep(model, 0, 1), step) << base_line;
  }
}

TEST_F(Lexorin, APageWithoutZerosOrOsIsLeftAlone) {
  Write(u"abc 123");
  EndLine();
  const CLetterCont before = letters();
  ASSERT_EQ(LexorinPostCheckPage(page, nullptr, letters()), REC_OK);
  EXPECT_TRUE(letters() == before);
}

// Random letters, empty boxes among them, through all three checks: no crash, no hang, and the letters stay valid.
TEST_F(Lexorin, RandomLettersAreHandledSafely) {
  constexpr std::u16string_view kAlphabet = u"0OoCSNIlv1269.,'\"@ -_\u201C\u201D\u201E\u00BA\u041E\u00E9abcdemr";
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    letters().Free();
    left = 0;
    const int count = static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      const char16_t c = kAlphabet[random() % kAlphabet.size()];
      const int width = static_cast<int>(random() % 25);
      WriteLetter(c, width, random() % 5 == 0 ? FM_DRAFTDOT9 : FM_PLIXFONT);
      LETTER& letter = letters().Last();
      letter.height = static_cast<uint16_t>(random() % 30);
      letter.layout = static_cast<uint16_t>(random() % 8 == 0 ? POS_WORD_END : 0);
      if (random() % 20 == 0) letter.layout |= POS_LINE_END;
    }
    EXPECT_EQ(LexorinPostCheckPage(page, nullptr, letters()), REC_OK);
    EXPECT_EQ(LexorinCheckEmail(page), REC_OK);
    const RECERR result = CheckLetters();
    EXPECT_TRUE(result == REC_OK || result == MEM_NOMEMORY_ERR);
    EXPECT_EQ(letters().Validate(), CLetterCont::kValid);
  }
}

}  // namespace
}  // namespace velmora::test
