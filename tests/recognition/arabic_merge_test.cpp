// The Latin engine's words on an Arabic page: the screening against the clumps and the Arabic reading, the merge into
// the Arabic lines, and the two fixes after it.
#include <gmock/gmock.h>

#include <array>

#include "engine/arabic/known_words.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/arabic/latin_merge.h"
#include "recognition/arabic/latin_screening.h"
#include "spell/spell.h"
#include "support/format.h"
#include "support/text.h"
#include "tests/support/environment_scope.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

constexpr int kLatin = RM_PLIXFONT_TND, kArabic = RM_ASIAN;

std::u16string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters.Letters()) text += letter.code;
  return text;
}

LETTER Letter(char16_t code, int left, int right, int module = kLatin, int top = 100, int bottom = 140) {
  LETTER letter = MakeLetter(code);
  SetBox(letter, {left, top, right, bottom});
  letter.baseLine = static_cast<uint16_t>(bottom);
  letter.textSize = static_cast<uint16_t>(bottom - top);
  SetModuleId(letter, module);
  return letter;
}

TEST(RunChangeSpaces, SplitAtAGapAsWideAsThreeQuartersOfTheLinesSpace) {
  for (const auto& [gap, expected] : {std::pair{30, u"a bc \u0628\u0628"}, std::pair{29, u"a bc\u0628\u0628"}}) {
    CLetterCont letters;
    letters.AddLetter(Letter(u'a', 0, 20));
    letters.AddLetter(Letter(u' ', 20, 60));  // a space of width 40
    letters.AddLetter(Letter(u'b', 60, 80));
    letters.AddLetter(Letter(u'c', 80, 100));
    // The Arabic run after the gap ends at the line's last letter.
    letters.AddLetter(Letter(u'\u0628', 100 + gap, 120 + gap, kArabic));
    letters.AddLetter(Letter(u'\u0628', 120 + gap, 140 + gap, kArabic));
    SetLayout(letters.Last(), POS_LINE_END);
    InsertRunChangeSpaces(letters);
    EXPECT_EQ(TextOf(letters), expected) << gap;
  }
}

TEST(LoneModuleLetters, GoBetweenTwoLatinLetters) {
  struct Case {
    std::vector<std::pair<char16_t, int>> letters;
    std::u16string expected;
  };
  const Case cases[] = {
      {{{u'x', kLatin}, {u'a', kLatin}, {u'\u0628', kArabic}, {u'b', kLatin}, {u'y', kLatin}}, u"xaby"},
      {{{u'x', kLatin}, {u' ', kLatin}, {u'\u0628', kArabic}, {u' ', kLatin}, {u'y', kLatin}}, u"x \u0628 y"},
      {{{u'a', kLatin}, {u'\u0628', kArabic}, {u'b', kLatin}}, u"a\u0628b"},  // three letters: nothing
  };
  for (const Case& c : cases) {
    CLetterCont letters;
    int x = 0;
    for (const auto& [code, module] : c.letters) letters.AddLetter(Letter(code, x, x + 10, module)), x += 10;
    DropLoneModuleLetters(letters);
    EXPECT_EQ(TextOf(letters), c.expected);
  }
}

TEST(LetterRunMerge, PutsLatinWordsIntoTheirArabicLines) {
  CLetterCont arabic, latin, merged;
  for (const int left : {100, 300, 500}) arabic.AddLetter(Letter(u'\u0628', left, left + 40, kArabic));
  arabic.AddLineEnd();
  latin.AddLetter(Letter(u'A', 200, 220));
  latin.AddLetter(Letter(u'B', 220, 240));
  latin.AddLineEnd();
  // A Latin line below, on no Arabic line.
  latin.AddLetter(Letter(u'C', 100, 120, kLatin, 300, 340));
  latin.AddLineEnd();
  MergeLetterRuns(merged, arabic, latin, {});
  EXPECT_EQ(TextOf(merged), u"\u0628AB\u0628\u0628 C ");
  EXPECT_TRUE(EndsLine(merged[5]));
  EXPECT_TRUE(EndsLine(merged.Last()));
}

// Where the Arabic module read nothing of a line, the Latin engine's reading of its Arabic ink stands on no Arabic
// line: the words that it doubts are left out of the line of their own, and the sure ones keep their spaces.
TEST(LetterRunMerge, LeavesOutTheDoubtedWordsOfALatinLineOnNoArabicLine) {
  struct Case {
    uint8_t first_doubt, second_doubt;
    std::u16string expected;
  };
  for (const Case& c : {Case{0, 0, u"\u0628 ab cd "}, Case{0, 100, u"\u0628 ab "}, Case{100, 0, u"\u0628 cd "},
                        Case{100, 100, u"\u0628 "}}) {
    CLetterCont arabic, latin, merged;
    arabic.AddLetter(Letter(u'\u0628', 100, 140, kArabic));
    arabic.AddLineEnd();
    for (const auto& [code, left, doubt] :
         {std::tuple{u'a', 100, c.first_doubt}, std::tuple{u'b', 120, c.first_doubt}, std::tuple{u' ', 140, uint8_t{0}},
          std::tuple{u'c', 160, c.second_doubt}, std::tuple{u'd', 180, c.second_doubt}}) {
      LETTER letter = Letter(code, left, left + 20, kLatin, 300, 340);
      letter.uncertainty = doubt;
      latin.AddLetter(letter);
    }
    latin.AddLineEnd();
    MergeLetterRuns(merged, arabic, latin, {});
    EXPECT_EQ(TextOf(merged), c.expected) << int{c.first_doubt} << " " << int{c.second_doubt};
    EXPECT_TRUE(EndsLine(merged.Last()));
  }
}

// The line finder cut the tall strokes of an Arabic line at the top of its band, and the Latin engine read the tops
// as a line of their own. The clumps show the ink of a stroke going on below the letter: such a word is left out, a
// word whose ink ends at its letters' bottoms or goes on under only one of them stays.
TEST(LetterRunMerge, LeavesOutAWordReadFromTheTopsOfTallerStrokes) {
  struct Case {
    int first_piece_top, second_piece_top;  // of the clump below each letter
    std::u16string expected;
  };
  for (const Case& c : {Case{340, 340, u"\u0628 "}, Case{341, 339, u"\u0628 "}, Case{360, 360, u"\u0628 ab "},
                        Case{340, 360, u"\u0628 ab "}}) {
    CLetterCont arabic, latin, clumps, merged;
    arabic.AddLetter(Letter(u'\u0628', 100, 140, kArabic));
    arabic.AddLineEnd();
    latin.AddLetter(Letter(u'a', 100, 120, kLatin, 300, 340));
    latin.AddLetter(Letter(u'b', 130, 150, kLatin, 300, 340));
    latin.AddLineEnd();
    clumps.AddLetter(Letter(u'\uFFFD', 100, 120, kArabic, 300, 340));
    clumps.AddLetter(Letter(u'\uFFFD', 130, 150, kArabic, 300, 340));
    clumps.AddLetter(Letter(u'\uFFFD', 102, 118, kArabic, c.first_piece_top, 400));
    clumps.AddLetter(Letter(u'\uFFFD', 131, 149, kArabic, c.second_piece_top, 400));
    MergeLetterRuns(merged, arabic, latin, clumps);
    EXPECT_EQ(TextOf(merged), c.expected) << c.first_piece_top << " " << c.second_piece_top;
  }
}

// A Latin letter read from the seam of two joined Arabic letters covers neither by half: the Arabic reading holds that
// ink already. One in the white between two Arabic words stays, unless the Latin engine doubts it.
TEST(LetterRunMerge, LeavesOutALatinLetterOnTheSeamOfTwoArabicLettersOrInDoubtBetweenThem) {
  struct Case {
    int left, right;
    uint8_t uncertainty;
    std::u16string expected;
  };
  for (const Case& c : {Case{136, 176, 0, u"\u0628\u0627 "}, Case{150, 158, 0, u"\u0628l\u0627 "},
                        Case{150, 158, 100, u"\u0628\u0627 "}}) {
    CLetterCont arabic, latin, merged;
    arabic.AddLetter(Letter(u'\u0628', 100, 140, kArabic));
    arabic.AddLetter(Letter(u'\u0627', 170, 210, kArabic));
    arabic.AddLineEnd();
    LETTER lone = Letter(u'l', c.left, c.right);
    lone.uncertainty = c.uncertainty;
    latin.AddLetter(lone);
    latin.AddLineEnd();
    MergeLetterRuns(merged, arabic, latin, {});
    EXPECT_EQ(TextOf(merged), c.expected) << c.left << " " << int{c.uncertainty};
  }
}

// The Arabic module gives a full stop a loose box, wider than its ink: the Latin engine's stop inside it is the same
// mark, and the line holds it once. A Latin stop in the white beside an Arabic comma is a mark of its own.
TEST(LetterRunMerge, LeavesOutAMarkThatTheArabicReadingHoldsAround) {
  for (const auto& [arabic_mark, expected] :
       {std::pair{u'.', u"\u0627.\u0628 "}, std::pair{u'\u060C', u"\u0627.\u060C\u0628 "}}) {
    CLetterCont arabic, latin, merged;
    arabic.AddLetter(Letter(u'\u0627', 100, 103, kArabic));
    arabic.AddLetter(Letter(arabic_mark, 110, 121, kArabic, 118, 140));
    arabic.AddLetter(Letter(u'\u0628', 130, 170, kArabic));
    arabic.AddLineEnd();
    latin.AddLetter(Letter(u'.', 112, 115, kLatin, 136, 140));
    latin.AddLineEnd();
    MergeLetterRuns(merged, arabic, latin, {});
    EXPECT_EQ(TextOf(merged), expected) << int{arabic_mark};
  }
}

// The Latin engine may give the first digit of a number after an Arabic word a box over that word's ink as well. Where
// the Arabic reading holds the number too, digit for digit, it stays, and the word before the number with it; a number
// that the Arabic reading lacks still takes the place of what it covers.
TEST(LetterRunMerge, KeepsTheArabicWordBeforeANumberThatBothEnginesRead) {
  for (const bool arabic_has_number : {true, false}) {
    CLetterCont arabic, latin, merged;
    arabic.AddLetter(Letter(u'\u0627', 100, 140, kArabic));
    arabic.AddLetter(Letter(u' ', 140, 200, kArabic));
    int left = 200;
    for (const char16_t code : std::u16string_view(arabic_has_number ? u"7:30" : u"\u0628\u0628\u0628\u0628")) {
      LETTER letter = Letter(code, left, left + 15, kArabic);
      letter.uncertainty = 10;
      arabic.AddLetter(letter);
      left += 20;
    }
    arabic.AddLineEnd();
    latin.AddLetter(Letter(u'7', 100, 215));
    latin.AddLetter(Letter(u':', 220, 235));
    latin.AddLetter(Letter(u'3', 240, 255));
    latin.AddLetter(Letter(u'0', 260, 275));
    latin.AddLineEnd();
    MergeLetterRuns(merged, arabic, latin, {});
    EXPECT_EQ(TextOf(merged), arabic_has_number ? u"\u0627 7:30 " : u" 7:30 ") << arabic_has_number;
  }
}

// The Arabic module may box the number of a list item with its stop and give only the digit: the Latin engine's
// number with the stop takes its place, however much it doubts the digit. A stop in the white beside the Arabic digit,
// or a number that the two readings do not share, leaves the Arabic reading.
TEST(LetterRunMerge, GivesAListNumberTheStopThatTheArabicModuleBoxedWithIt) {
  struct Case {
    char16_t arabic_digit;
    int stop_left;
    std::u16string expected;
  };
  const Case cases[] = {
      {u'2', 302, u"\u0628\u0628 .2 "},
      {u'2', 280, u"\u0628\u0628 2 "},  // the stop outside the digit's box
      {u'3', 302, u"\u0628\u0628 3 "},  // another number
  };
  for (const Case& c : cases) {
    CLetterCont arabic, latin, merged;
    arabic.AddLetter(Letter(u'\u0628', 100, 140, kArabic));
    arabic.AddLetter(Letter(u'\u0628', 140, 180, kArabic));
    arabic.AddLetter(Letter(u' ', 180, 300, kArabic));
    LETTER digit = Letter(c.arabic_digit, 300, 340, kArabic);
    digit.uncertainty = 1;
    arabic.AddLetter(digit);
    arabic.AddLineEnd();
    LETTER stop = Letter(u'.', c.stop_left, c.stop_left + 6, kLatin, 134, 140);
    stop.uncertainty = 46;
    latin.AddLetter(stop);
    LETTER latin_digit = Letter(u'2', 314, 338);
    latin_digit.uncertainty = 35;
    latin.AddLetter(latin_digit);
    latin.AddLineEnd();
    MergeLetterRuns(merged, arabic, latin, {});
    EXPECT_EQ(TextOf(merged), c.expected) << c.stop_left << " " << int{c.arabic_digit};
  }
}

// The Arabic module reads a Latin name as a number or a sign, and is surer of it than the Latin engine of the name: the
// name takes its place where the Latin engine does not doubt it and it has a letter that no digit looks like, or
// where it is a long word and the Arabic module read only Western digits and signs there; the marks that join the parts
// of an address count with its letters. A number that the Latin engine reads as such letters alone, a short number
// that it reads as doubtful letters, and an Arabic word, stay.
TEST(LetterRunMerge, PutsALatinWordInPlaceOfTheDigitsThatTheArabicModuleReadsItAs) {
  struct Case {
    std::u16string arabic_reading, latin_reading;
    uint8_t latin_doubt;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"8007010", u"Android", 14, u"\u0627 Android "},
      {u"0165[", u"Notes", 14, u"\u0627 Notes "},
      {u"\u00A9", u"boxe", 14, u"\u0627 boxe "},         // one sign for the whole word
      {u"\u060C", u"boxe", 14, u"\u0627 \u060C "},       // an Arabic mark is no Latin word's reading
      {u"8007010", u"Android", 40, u"\u0627 Android "},  // the Latin engine doubts it, a long word
      {u"516116115", u"Siemens", 100, u"\u0627 Siemens "},
      {u"80070\u0628", u"Android", 40, u"\u0627 80070\u0628 "},  // an Arabic letter among the digits
      {u"40", u"TTA", 40, u"\u0627 40 "},                        // a short word
      {u"2019", u"ZOlq", 14, u"\u0627 2019 "},                   // letters that digits look like
      {u"\u0628\u0631\u0646\u0627\u0645\u062C", u"Arabic", 14, u"\u0627 \u0628\u0631\u0646\u0627\u0645\u062C "},
      // an address, whose marks join its parts, read as digits and signs with a few Arabic letters
      {u"2314363.01:0\u00A96\u0627\u0645\u0627\u0647", u"info@maktaba.org", 5, u"\u0627 info@maktaba.org "},
      {u"10-12", u"lO-lZ", 5, u"\u0627 10-12 "},  // joined letters that digits look like
  };
  for (const Case& c : cases) {
    CLetterCont arabic, latin, merged;
    arabic.AddLetter(Letter(u'\u0627', 100, 140, kArabic));
    arabic.AddLetter(Letter(u' ', 140, 200, kArabic));
    const int width = 140 / static_cast<int>(c.arabic_reading.size());
    int left = 200;
    for (const char16_t code : c.arabic_reading) {
      LETTER letter = Letter(code, left, left + width, kArabic);
      letter.uncertainty = 2;
      arabic.AddLetter(letter);
      left += width;
    }
    arabic.AddLineEnd();
    const int latin_width = 140 / static_cast<int>(c.latin_reading.size());
    left = 200;
    for (const char16_t code : c.latin_reading) {
      LETTER letter = Letter(code, left, left + latin_width);
      letter.uncertainty = c.latin_doubt;
      latin.AddLetter(letter);
      left += latin_width;
    }
    latin.AddLineEnd();
    MergeLetterRuns(merged, arabic, latin, {});
    EXPECT_EQ(TextOf(merged), c.expected) << ToUtf8(c.latin_reading);
  }
}

// Shown the ink of a plain Arabic face, the Latin engine may read a word of it without doubt, as the Arabic module
// reads its letters: a Latin word takes the place of the Arabic letters under it only when it is surer of it by a
// grade or more.
TEST(LetterRunMerge, PutsALatinWordInPlaceOfArabicLettersOnlyWhenClearlySurer) {
  struct Case {
    std::array<uint8_t, 3> arabic_doubts;
    uint8_t latin_doubt;
    bool latin_kept;
  };
  const Case cases[] = {{{0, 2, 0}, 0, false}, {{3, 3, 3}, 3, false}, {{3, 3, 3}, 2, true}, {{3, 3, 3}, 0, true}};
  for (const Case& c : cases) {
    CLetterCont arabic, latin, merged;
    const std::u16string_view arabic_word = u"\u0639\u0627\u0645", latin_word = u"ple";
    for (size_t i = 0; i < arabic_word.size(); ++i) {
      const int left = 100 + 30 * static_cast<int>(i);
      LETTER letter = Letter(arabic_word[i], left, left + 30, kArabic);
      letter.uncertainty = c.arabic_doubts[i];
      arabic.AddLetter(letter);
      letter = Letter(latin_word[i], left, left + 30);
      letter.uncertainty = c.latin_doubt;
      latin.AddLetter(letter);
    }
    arabic.AddLineEnd();
    latin.AddLineEnd();
    MergeLetterRuns(merged, arabic, latin, {});
    EXPECT_EQ(TextOf(merged), c.latin_kept ? u"ple " : u"\u0639\u0627\u0645 ")
        << int{c.arabic_doubts[1]} << " " << int{c.latin_doubt};
  }
}

// Small dictionaries of the test's own words, written before the library starts and looks for them.
struct SmallDictionaries {
  SmallDictionaries() {
    folder.Write("ar.aff", "SET UTF-8\n");
    folder.Write("ar.dic", "1\n\u0643\u062A\u0627\u0628\n");
    folder.Write("en.aff", "SET UTF-8\n");
    folder.Write("en.dic", "1\nPython\n");
  }
  TempFolder folder;
};

// The page's dictionaries, with the speller of a started library.
class MergeWithDictionaries : public ::testing::Test {
 protected:
  void SetUp() override {
    LANG_ENA languages = {};
    languages[LANG_ARA] = languages[LANG_ENG] = 1;
    HCHK handle = nullptr;
    ASSERT_EQ(ChkAddEnabledLangDicts(languages, &handle), REC_OK);
    page_.ReplaceHCHK(handle);
  }

  const SmallDictionaries dictionaries_;
  const EnvironmentScope dictionary_folders_{"DICPATH", dictionaries_.folder.Path()};  // before the library starts
  StartedLibrary library_;
  CPage page_;
};

// A known Latin name that the Arabic module read as a word that mixes Arabic letters with Western digits, or as Arabic
// letters beside Western digits, takes their place though the Latin engine doubts it, as it does over the faces on
// which the Arabic module fails on the name. Over Arabic letters alone the doubted name stays out, and so does a
// doubted Latin word that the dictionaries do not know.
TEST_F(MergeWithDictionaries, AKnownNameTakesThePlaceOfAReadingThatMixesArabicLettersWithDigits) {
  struct Case {
    std::u16string arabic_reading, latin_reading, expected;
  };
  const Case cases[] = {
      {u"\u0637\u0627\u0644\u062707", u"Python", u"Python "},
      {u"00 \u0644\u0627\u0627\u0644\u0627\u062A", u"Python", u" Python "},  // the space between the two stays
      {u"\u0644\u0627\u0627\u0644\u0627\u062A", u"Python", u"\u0644\u0627\u0627\u0644\u0627\u062A "},
      {u"00 \u0644\u0627\u0627\u0644\u0627\u062A", u"Pythno", u"00 \u0644\u0627\u0627\u0644\u0627\u062A "},
  };
  const ArabicLexicon lexicon(page_);
  ASSERT_EQ(lexicon.KnowsWritten(u"Python"), true);
  for (const Case& c : cases) {
    CLetterCont arabic, latin, merged;
    const int width = 180 / static_cast<int>(c.arabic_reading.size());
    int left = 200;
    for (const char16_t code : c.arabic_reading) {
      LETTER letter = Letter(code, left, left + width, kArabic);
      letter.uncertainty = 6;
      arabic.AddLetter(letter);
      left += width;
    }
    arabic.AddLineEnd();
    const int latin_width = 180 / static_cast<int>(c.latin_reading.size());
    left = 200;
    for (const char16_t code : c.latin_reading) {
      LETTER letter = Letter(code, left, left + latin_width);
      letter.uncertainty = 87;
      latin.AddLetter(letter);
      left += latin_width;
    }
    latin.AddLineEnd();
    MergeLetterRuns(merged, arabic, latin, {}, &lexicon);
    EXPECT_EQ(TextOf(merged), c.expected) << ToUtf8(c.arabic_reading) << " " << ToUtf8(c.latin_reading);
  }
}

class LatinScreening : public ::testing::Test {
 protected:
  LatinScreening() { page_.Attach(II_OCR, ToImage(Picture(1000, 500))); }

  // Each Latin letter on a clump of its own, unless `clump` names one that covers several.
  std::u16string Screened(CLetterCont latin, const CLetterCont& clumps, CLetterCont arabic) {
    RemoveLatinLookalikes(page_, latin, arabic, clumps);
    return TextOf(latin);
  }

  CPage page_;
};

TEST_F(LatinScreening, DropsGarbageReadFromArabicScriptAndKeepsLatinWords) {
  CLetterCont latin, clumps, arabic;
  // "IOJ" over one Arabic word part.
  latin.AddLetter(Letter(u'I', 100, 105));
  latin.AddLetter(Letter(u'O', 105, 120));
  latin.AddLetter(Letter(u'J', 120, 170));
  latin.AddLineEnd();
  clumps.AddLetter(Letter(CODE_REJECTED, 100, 170, 0));
  clumps.AddLineEnd();
  arabic.AddLetter(Letter(u'\u0644', 100, 170, kArabic));
  arabic.AddLineEnd();
  // "Hello" on the next line, each letter on its clump, with no Arabic reading there.
  int x = 100;
  for (const char16_t code : std::u16string_view(u"Hello")) {
    latin.AddLetter(Letter(code, x, x + 18, kLatin, 200, 240));
    clumps.AddLetter(Letter(CODE_REJECTED, x, x + 18, 0, 200, 240));
    x += 20;
  }
  latin.AddLineEnd();
  clumps.AddLineEnd();
  EXPECT_EQ(Screened(latin, clumps, arabic), u"Hello ");
}

TEST_F(LatinScreening, DropsALatinOOnAMarkedClump) {
  CLetterCont latin, clumps, arabic;
  latin.AddLetter(Letter(u'O', 100, 120));
  for (const int left : {130, 150, 170, 190}) latin.AddLetter(Letter(u"kite"[(left - 130) / 20], left, left + 18));
  latin.AddLineEnd();
  for (const int left : {100, 130, 150, 170, 190}) clumps.AddLetter(Letter(CODE_REJECTED, left, left + 18, 0));
  SetStyle(clumps[0], 1u << 9);
  clumps.AddLineEnd();
  arabic.AddLetter(Letter(u'\u0647', 100, 120, kArabic));
  arabic.AddLineEnd();
  EXPECT_EQ(Screened(latin, clumps, arabic), u"kite ");
}

TEST_F(LatinScreening, AnHAsWideAsItIsHighIsGarbageUnlessALetterOfItsWordFollows) {
  // An "h" that the Latin engine read on Arabic script comes out squat; only "hi", "hn" and "hr" spare it.
  struct Case {
    std::u16string_view reading;
    std::u16string_view expected;
  };
  for (const Case& c : {Case{u"th", u""}, Case{u"ch", u""}, Case{u"hi", u"hi "}, Case{u"hr", u"hr "}}) {
    CLetterCont latin, clumps, arabic;
    int left = 100;
    for (const char16_t code : c.reading) {
      const bool h = code == u'h';
      latin.AddLetter(Letter(code, left, left + (h ? 20 : 15), kLatin, h ? 121 : 100, 140));
      left += h ? 20 : 15;
    }
    latin.AddLineEnd();
    clumps.AddLetter(Letter(CODE_REJECTED, 100, left, 0));
    clumps.AddLineEnd();
    arabic.AddLetter(Letter(u'\u0647', 600, 620, kArabic));
    arabic.AddLineEnd();
    EXPECT_EQ(Screened(latin, clumps, arabic), c.expected) << ToUtf8(c.reading);
  }
}

}  // namespace
}  // namespace velmora::test
