// Arabic words fixed with the help of the Arabic dictionary; the `hunspell` program confirms what it knows.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include <cstdlib>

#include "engine/arabic/known_words.h"
#include "engine/arabic/word_fixes.h"
#include "engine/wrappers/arabic.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "spell/spell.h"
#include "spell/spell_settings.h"
#include "support/format.h"
#include "support/text.h"
#include "tests/support/environment_scope.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

constexpr int kLetterWidth = 20;

// A line of letters in reading order, right to left on the page.
void AddWords(CLetterCont& letters, std::u16string_view text) {
  int right = 1000;
  for (const char16_t code : text) {
    if (code == u' ') {
      letters.AddSpace(static_cast<uint16_t>(right), 1, false);
      right -= kLetterWidth;
      continue;
    }
    LETTER letter = MakeLetter(code);
    SetBox(letter, {right - kLetterWidth, 100, right, 140});
    letter.baseLine = 135;
    letter.textSize = 35;
    letters.AddLetter(letter);
    right -= kLetterWidth;
  }
}

std::u16string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters.Letters()) text += letter.code;
  return text;
}

bool HunspellKnows(std::string_view word) {
  const ProgramResult result = RunProgram(Format("echo '%s' | hunspell -d ar -a 2>/dev/null", word));
  return result.Succeeded() && result.output.find("\n*") != std::string::npos;
}

// The words of the tests in a small dictionary of their own: loading the whole Arabic dictionary takes seconds, and
// much longer under the sanitizers. `hunspell` with the whole one confirms each verdict that a test relies on.
constexpr std::string_view kWords[] = {"بيت",   "مدرسة", "كبيرة", "كتاب",  "الأب", "ألاب",  "في",    "يوم",
                                       "كتابك", "كتب",   "طريق",  "طر",    "يق",   "فتظره", "الأون", "مائعا",
                                       "المرد", "لا",    "الذي",  "كثيرا", "سان",  "العر"};

// The speller's only folder while a test runs: the speller looks for dictionaries at each start of the library.
class SmallArabicDictionary {
 public:
  SmallArabicDictionary() {
    std::string words = Format("%zu\n", std::size(kWords));
    for (const std::string_view word : kWords) words += Format("%s\n", word);
    folder_.Write("ar.aff", "SET UTF-8\n");
    folder_.Write("ar.dic", words);
  }
  SmallArabicDictionary(const SmallArabicDictionary&) = delete;
  SmallArabicDictionary& operator=(const SmallArabicDictionary&) = delete;

  std::string Folder() const { return folder_.Path(); }

 private:
  TempFolder folder_;
};

class ArabicWordFixes : public ::testing::Test {
 protected:
  void SetUp() override {
    LANG_ENA arabic = {};
    arabic[LANG_ARA] = 1;
    HCHK handle = nullptr;
    ASSERT_EQ(ChkAddEnabledLangDicts(arabic, &handle), REC_OK);
    page_.ReplaceHCHK(handle);
  }

  // The words, given in reading order, after the fixes.
  std::u16string Fixed(std::u16string_view text) {
    CLetterCont letters;
    AddWords(letters, text);
    EXPECT_EQ(FixWordsBySpell(page_, letters), REC_OK);
    return TextOf(letters);
  }

  const SmallArabicDictionary dictionary_;
  const EnvironmentScope dictionary_folders_{"DICPATH", dictionary_.Folder()};  // before the library starts
  StartedLibrary library_;
  CPage page_;
};

TEST_F(ArabicWordFixes, AConfusedLetterIsRewrittenToAKnownWord) {
  ASSERT_TRUE(HunspellKnows("بيت"));
  ASSERT_FALSE(HunspellKnows("بيث"));
  EXPECT_EQ(Fixed(u"بيث"), u"بيت");
}

// The rules read the word as it stands on the page, from the left: of the two alefs of a misread "الأب" the one after
// the article takes the hamza, although the dictionary also knows the word with a hamza on the article's alef.
TEST_F(ArabicWordFixes, ARuleRewritesTheLeftmostPlaceThatMakesTheWordKnown) {
  ASSERT_TRUE(HunspellKnows("الأب"));
  ASSERT_TRUE(HunspellKnows("ألاب"));
  ASSERT_FALSE(HunspellKnows("الاب"));
  EXPECT_EQ(Fixed(u"الاب"), u"الأب");
}

// The speller knows nearly any word with a hamza on its first alef, as a question: a bare alef gets one only where a
// mark stands over its stroke on the page, not where the lam beside it stands taller.
TEST_F(ArabicWordFixes, AnAlefTakesAHamzaOnlyWhereTheImageShowsAMark) {
  ASSERT_TRUE(HunspellKnows("الأب"));
  ASSERT_TRUE(HunspellKnows("ألاب"));
  // The word's letters stand right to left from x 1000, each 20 wide, from y 100 to 140; the alefs are first and third,
  // the lam between them.
  constexpr int kAlefLefts[] = {980, 940};
  for (const bool marked : {false, true}) {
    Picture picture(1100, 200);
    for (const int left : kAlefLefts) {
      for (int y = 100; y < 140; ++y) {
        for (int x = left + 8; x < left + 12; ++x) picture.At(x, y) = 0;
      }
    }
    for (int y = 85; y < 140; ++y) {
      for (int x = 960 + 8; x < 960 + 12; ++x) picture.At(x, y) = 0;
    }
    if (marked) {
      for (int y = 88; y < 95; ++y) {
        for (int x = 940 + 6; x < 940 + 14; ++x) picture.At(x, y) = 0;
      }
    }
    page_.Attach(II_OCR, ToImage(picture));
    EXPECT_EQ(Fixed(u"الاب"), marked ? u"الأب" : u"الاب") << marked;
  }
}

// A noon read where the speller would have a feh, or a reh where it would have a waw, takes the other letter only
// where the letter's box holds the loop that the feh and the waw have.
TEST_F(ArabicWordFixes, ANoonOrARehTakesALoopOnlyWhereTheImageShowsOne) {
  struct Case {
    std::u16string_view read, looped;
    int left;  // of the letter, whose box runs 20 wide from y 100 to 140
  };
  const Case cases[] = {{u"نتظره", u"فتظره", 980}, {u"الأرن", u"الأون", 920}};
  for (const Case& c : cases) {
    ASSERT_FALSE(HunspellKnows(ToUtf8(c.read)));
    ASSERT_TRUE(HunspellKnows(ToUtf8(c.looped)));
    for (const bool looped : {false, true}) {
      Picture picture(1100, 200);
      for (int y = 110; y < 124; ++y) {
        for (int x = c.left + 4; x < c.left + 16; ++x) {
          const bool ring = y < 113 || y >= 121 || x < c.left + 7 || x >= c.left + 13;
          if (!looped ? y >= 120 || x >= c.left + 13 : ring) picture.At(x, y) = 0;
        }
      }
      page_.Attach(II_OCR, ToImage(picture));
      EXPECT_EQ(Fixed(c.read), looped ? c.looped : c.read) << ToUtf8(c.read) << " " << looped;
    }
  }
}

// The other way round, a rewrite takes away nothing that the page shows: a meem whose loop is on the page stays a
// meem where the speller would have the open ain, and a zain whose dot is on the page stays a zain where it would
// have a reh.
TEST_F(ArabicWordFixes, AMeemOrAZainKeepsWhatTheImageShows) {
  enum class Shape { kLoop, kDot };
  struct Case {
    std::u16string_view read, rewritten;
    int left;  // of the letter, whose box runs 20 wide from y 100 to 140, the base line at 135
    Shape shape;
  };
  const Case cases[] = {{u"مائما", u"مائعا", 920, Shape::kLoop}, {u"المزد", u"المرد", 920, Shape::kDot}};
  for (const Case& c : cases) {
    ASSERT_FALSE(HunspellKnows(ToUtf8(c.read)));
    ASSERT_TRUE(HunspellKnows(ToUtf8(c.rewritten)));
    for (const bool shown : {false, true}) {
      Picture picture(1100, 200);
      // The letter's body: a ring, or a stroke open on one side; a zain's body with its dot above or without.
      for (int y = 118; y < 132; ++y) {
        for (int x = c.left + 4; x < c.left + 16; ++x) {
          const bool ring = y < 121 || y >= 129 || x < c.left + 7 || x >= c.left + 13;
          const bool open = ring && x < c.left + 13;
          if (c.shape == Shape::kLoop ? (shown ? ring : open) : ring) picture.At(x, y) = 0;
        }
      }
      if (c.shape == Shape::kDot && shown) {
        for (int y = 106; y < 111; ++y) {
          for (int x = c.left + 8; x < c.left + 13; ++x) picture.At(x, y) = 0;
        }
      }
      page_.Attach(II_OCR, ToImage(picture));
      EXPECT_EQ(Fixed(c.read), shown ? c.read : c.rewritten) << ToUtf8(c.read) << " " << shown;
    }
  }
}

TEST_F(ArabicWordFixes, AWordIsSplitAfterATehMarbutaInside) {
  ASSERT_TRUE(HunspellKnows("مدرسة"));
  ASSERT_TRUE(HunspellKnows("كبيرة"));
  EXPECT_EQ(Fixed(u"مدرسةكبيرة"), u"مدرسة كبيرة");
  // A letter and a bracket after it are the recogniser's reading of a mark that it did not know: split off, the letter
  // would stand alone.
  EXPECT_EQ(Fixed(u"مدرسةل]"), u"مدرسةل]");
}

// Draws a square of ink.
void Ink(Picture& picture, const RECT& square) {
  for (int y = square.top; y < square.bottom; ++y) {
    for (int x = square.left; x < square.right; ++x) picture.At(x, y) = 0;
  }
}

// The letters after a teh marbuta are a word of their own only where the page shows a letter there: a full stop or a
// colon that ends the line, or the hollow box that a face draws for a mark that it lacks, may be read as a lam-alef.
TEST_F(ArabicWordFixes, NoWordIsSplitOffWhereThePageShowsNoLetter) {
  ASSERT_TRUE(HunspellKnows("مدرسة"));
  ASSERT_TRUE(HunspellKnows("لا"));
  enum class Shown { kDots, kHollowBox, kStroke };
  // The lam and the alef are the sixth and seventh letters: their boxes run from x 860 to 900, y 100 to 140.
  for (const Shown shown : {Shown::kDots, Shown::kHollowBox, Shown::kStroke}) {
    Picture picture(1100, 200);
    if (shown == Shown::kDots) Ink(picture, {874, 122, 879, 127}), Ink(picture, {874, 130, 879, 135});
    if (shown == Shown::kHollowBox) {
      for (const RECT& side :
           {RECT{866, 104, 880, 106}, RECT{866, 134, 880, 136}, RECT{866, 104, 868, 136}, RECT{878, 104, 880, 136}}) {
        Ink(picture, side);
      }
    }
    if (shown == Shown::kStroke) Ink(picture, {868, 102, 872, 135}), Ink(picture, {884, 112, 888, 135});
    page_.Attach(II_OCR, ToImage(picture));
    EXPECT_EQ(Fixed(u"مدرسةلا"), shown == Shown::kStroke ? u"مدرسة لا" : u"مدرسةلا") << static_cast<int>(shown);
  }
}

// The speller knows a word ending in yeh that the recogniser read with the alef maksura of the same stroke: the letter
// becomes a yeh only where its two dots stand under it on the page.
TEST_F(ArabicWordFixes, AnAlefMaksuraBecomesAYehOnlyWhereItsDotsAreOnThePage) {
  ASSERT_TRUE(HunspellKnows("الذي"));
  ASSERT_FALSE(HunspellKnows("الذى"));
  // The alef maksura is the fourth letter, from x 920 to 940; its bowl crosses the base line at 135.
  for (const bool dotted : {false, true}) {
    Picture picture(1100, 200);
    Ink(picture, {922, 128, 938, 139});
    if (dotted) Ink(picture, {924, 145, 928, 149}), Ink(picture, {931, 145, 935, 149});
    page_.Attach(II_OCR, ToImage(picture));
    EXPECT_EQ(Fixed(u"الذى"), dotted ? u"الذي" : u"الذى") << dotted;
  }
}

// Tanween over an alef ends a word: a hamza read inside a word is not taken for it, although the speller, which knows
// the letters without their marks, would know the word so.
TEST_F(ArabicWordFixes, AHamzaBecomesTanweenOnlyAtTheWordsEnd) {
  ASSERT_TRUE(HunspellKnows("كثيرا"));
  ASSERT_FALSE(HunspellKnows("كثيرأ"));
  ASSERT_TRUE(HunspellKnows("سان"));
  ASSERT_FALSE(HunspellKnows("سأن"));
  EXPECT_EQ(Fixed(u"كثيرأ"), u"كثيرا\u064B");
  EXPECT_EQ(Fixed(u"سأن"), u"سأن");
}

TEST_F(ArabicWordFixes, KnownWordsAndSwitchedOffFixesChangeNothing) {
  ASSERT_TRUE(HunspellKnows("كتاب"));
  EXPECT_EQ(Fixed(u"كتاب مدرسة"), u"كتاب مدرسة");

  CLetterCont unknown;
  AddWords(unknown, u"كثاب");
  sts_ArabicEnableFixBySpell = 0;
  ASSERT_EQ(FixWordsBySpell(page_, unknown), REC_OK);
  EXPECT_EQ(TextOf(unknown), u"كثاب");
  sts_ArabicEnableFixBySpell = 1;
  sts_SpellEnabled = false;
  ASSERT_EQ(FixWordsBySpell(page_, unknown), REC_OK);
  EXPECT_EQ(TextOf(unknown), u"كثاب");
}

// The word's end stays on its last letter when that letter is rewritten.
TEST_F(ArabicWordFixes, ARewriteKeepsTheWordsEnd) {
  CLetterCont letters;
  AddWords(letters, u"بيث");
  SetLayout(letters.Last(), POS_WORD_END);
  letters.AddLineEnd();
  ASSERT_EQ(FixWordsBySpell(page_, letters), REC_OK);
  EXPECT_EQ(TextOf(letters).substr(0, 3), u"بيت");
  EXPECT_TRUE(HasLayout(letters[2], POS_WORD_END));
}

// A question mark that ends a known word is punctuation; one that starts a word is a kaf where the word is known so.
TEST_F(ArabicWordFixes, AQuestionMarkAfterAKnownWordStays) {
  ASSERT_TRUE(HunspellKnows("كتابك"));
  ASSERT_TRUE(HunspellKnows("كتب"));
  EXPECT_EQ(Fixed(u"كتاب\u061F \u061Fتب"), u"كتاب\u061F كتب");
}

// A line of Arabic in display order, as the letter and spacing rules see it: the reading order turned.
CLetterCont DisplayLine(std::u16string_view reading) {
  CLetterCont letters;
  for (auto code = reading.rbegin(); code != reading.rend(); ++code) {
    if (*code == u' ') {
      letters.AddSpace(0, 1, false);
    } else {
      letters.AddLetter(MakeLetter(*code));
    }
  }
  letters.AddLineEnd();
  return letters;
}

// A word that the letter rules turn from known to unknown gets its letters back; one that they make known keeps the
// change, and so does every word of a page without a speller.
TEST_F(ArabicWordFixes, LetterRulesGiveBackAKnownWordThatTheyMadeUnknown) {
  ASSERT_TRUE(HunspellKnows("كتاب"));
  ASSERT_FALSE(HunspellKnows("كثاب"));
  const LetterSnapshot read = TakeSnapshot(DisplayLine(u"كتاب كثاب"));
  CLetterCont letters = DisplayLine(u"كثاب كتاب");
  KeepKnownWords(ArabicLexicon(page_), read, letters);
  EXPECT_EQ(TextOf(letters), TextOf(DisplayLine(u"كتاب كتاب")));

  CPage no_speller;
  CLetterCont unchecked = DisplayLine(u"كثاب كتاب");
  KeepKnownWords(ArabicLexicon(no_speller), read, unchecked);
  EXPECT_EQ(TextOf(unchecked), TextOf(DisplayLine(u"كثاب كتاب")));
}

// The spacing rules neither join two known words into an unknown one nor split a known word, even into parts that the
// speller takes for words: it knows many pieces of two letters, such as the two halves of طريق that the wide gap
// after its reh parts in a monospaced face. Nor do they leave a letter standing alone, or split a word into two pieces
// of which either is no word. A known word of three letters or more stays apart from a misread one beside it too, but
// a known piece of two letters beside an unknown one may be half of a word.
TEST_F(ArabicWordFixes, SpacingRulesKeepKnownWordsApartAndWhole) {
  ASSERT_TRUE(HunspellKnows("في"));
  ASSERT_TRUE(HunspellKnows("يوم"));
  ASSERT_FALSE(HunspellKnows("فييوم"));
  ASSERT_TRUE(HunspellKnows("طريق"));
  ASSERT_TRUE(HunspellKnows("طر") && HunspellKnows("يق"));
  ASSERT_FALSE(HunspellKnows("كثيرة") || HunspellKnows("والبيت"));
  ASSERT_FALSE(HunspellKnows("يومء") || HunspellKnows("يو") || HunspellKnows("مء"));
  ASSERT_TRUE(HunspellKnows("العر"));
  ASSERT_FALSE(HunspellKnows("بيةاء") || HunspellKnows("العربيةاء"));
  ASSERT_FALSE(HunspellKnows("كتابيرر") || HunspellKnows("كتابيرريوم") || HunspellKnows("طريومء"));
  struct Case {
    std::u16string_view read, spaced, kept;
  };
  const Case cases[] = {
      {u"في يوم", u"فييوم", u"في يوم"},
      {u"كتاب", u"كت اب", u"كتاب"},
      {u"كتابمدرسة", u"كتاب مدرسة", u"كتاب مدرسة"},  // two known words where the recogniser saw one
      {u"كتاب في", u"كتاب في", u"كتاب في"},
      {u"كتاب", u"كتا ب", u"كتاب"},  // a lone letter is no word, whatever the speller says of it
      {u"طريق", u"طر يق", u"طريق"},
      {u"كثيرة", u"كثير ة", u"كثيرة"},  // nor split off a lone letter from a word that the speller does not know
      {u"والبيت", u"و البيت", u"والبيت"},
      {u"يومء", u"يو مء", u"يومء"},  // nor make two pieces of which neither is a word
      // nor one that is no word: the recogniser joined a misread comma to العربية, and the reh's gap is no word's end
      {u"العربيةاء", u"العر بيةاء", u"العربيةاء"},
      {u"كتابيرر يوم", u"كتابيرريوم", u"كتابيرر يوم"},  // a known word beside a misread one
      {u"طر يومء", u"طريومء", u"طريومء"},               // a known piece of two letters beside an unknown one
  };
  for (const Case& c : cases) {
    CLetterCont letters = DisplayLine(c.spaced);
    KeepKnownWordSpaces(ArabicLexicon(page_), TakeSnapshot(DisplayLine(c.read)), letters);
    EXPECT_EQ(TextOf(letters), TextOf(DisplayLine(c.kept))) << ToUtf8(c.read);
  }
}

}  // namespace
}  // namespace velmora::test
