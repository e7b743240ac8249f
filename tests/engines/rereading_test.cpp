// Which lines the engines that follow another read again, judged on drawn lines whose words are known.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <bit>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/settings/keys/process.h"
#include "engine/entries.h"
#include "engine/module_store.h"
#include "engine/spell_setup.h"
#include "engine/wrappers/core.h"
#include "engine/wrappers/zelto.h"
#include "engines/reader/reader.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/text.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::reader {
namespace {

constexpr std::string_view kLine = "quick brown foxes jumped over lazy dogs";
constexpr int kWordsPerLine = 7;
constexpr int kLines = 4;

// The words of the letters, with a space between two words and none at the end; lines are words apart.
std::string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters) text += IsSpace(letter) ? u' ' : letter.code;
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return ToUtf8(text);
}

class Rereading : public ::testing::Test {
 protected:
  Rereading() { DrawPage(); }

  // Draws the page, in the languages of the settings, and reads its reference.
  void DrawPage() {
    kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
    test::PagePainter painter(1600, 160 + kLines * kLinePitch);
    for (int line = 0; line < kLines; ++line) painter.Line(100, 160 + line * kLinePitch, kLine);
    page = test::PageOf(painter);
    test::AddUserZone(*page, {50, 80, 1550, 80 + kLines * kLinePitch}, ZT_FLOW);
    EXPECT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    EXPECT_TRUE(page->Attach(II_OCR, page->CreateImage(II_BW)));
    // A reference that is sure of every letter it read.
    EXPECT_EQ(Read({.module = RM_PLIXFONT_TND}, reference), REC_OK);
    for (LETTER& letter : reference) letter.uncertainty = letter.cntChoices = 0;
  }

  RECERR Read(const Request& request, CLetterCont& letters) {
    for (const auto& zone : page->OCRZones()) zone->rm = request.module;
    return ReadPage(*page, request, letters);
  }

  // Reads the page as the engine that follows the reference alone does.
  RECERR ReadAfterReference(CLetterCont& letters, RMTRADEOFF trade_off = TO_ACCURATE) {
    return Read({.module = RM_PLIXFONT_ZLT,
                 .rendering = Rendering::kRescaled,
                 .references = {&reference},
                 .reread = Reread::kDoubtfulWords,
                 .trade_off = trade_off},
                letters);
  }

  // How the page was scanned, and how far its current image was reduced for viewing.
  struct Scan {
    int dpi;
    int bits_per_pixel = 1;
    int reduction = 1;
  };

  struct AtResolution {
    Scan scan;
    std::string text;
  };

  // Reads the page after the reference alone as scanned at each resolution, and compares what it reads.
  void ExpectAfterReference(std::initializer_list<AtResolution> cases) {
    for (const auto& [scan, text] : cases) {
      SCOPED_TRACE(testing::Message() << scan.dpi << " dpi, " << scan.bits_per_pixel << " bits, reduced by "
                                      << scan.reduction);
      ScannedAt(scan);
      CLetterCont letters;
      ASSERT_EQ(ReadAfterReference(letters), REC_OK);
      EXPECT_EQ(TextOf(letters), text);
      EXPECT_EQ(letters.Validate(), CLetterCont::kValid);
    }
  }

  // Overwrites the letters of a word of a line, with the given doubt and another character that the recogniser
  // considered.
  static void Spoil(CLetterCont& letters, int line, int word, int uncertainty, std::u16string_view alternative = {}) {
    word += line * kWordsPerLine;
    int at = 0;
    for (LETTER& letter : letters) {
      if (IsSpace(letter)) {
        ++at;
      } else if (at == word) {
        letter.code = u'x';
        letter.uncertainty = static_cast<uint8_t>(uncertainty);
        if (!alternative.empty()) letters.AddChoice(letter, alternative);
      }
    }
  }

  // Writes another word of the same length over the letters of a word.
  static void Misread(CLetterCont& letters, int line, int word, std::u16string_view as) {
    word += line * kWordsPerLine;
    int at = 0;
    size_t next = 0;
    for (LETTER& letter : letters) {
      if (IsSpace(letter)) {
        ++at;
      } else if (at == word && next < as.size()) {
        letter.code = as[next++];
      }
    }
  }

  // Leaves the letters of a word as they are, with the given doubt and, on its first letter, the given characters
  // that the recogniser considered beside it.
  static void Doubt(CLetterCont& letters, int line, int word, int uncertainty, std::u16string_view alternatives) {
    word += line * kWordsPerLine;
    int at = 0;
    bool first = true;
    for (LETTER& letter : letters) {
      if (IsSpace(letter)) {
        ++at;
      } else if (at == word) {
        letter.uncertainty = static_cast<uint8_t>(uncertainty);
        if (!std::exchange(first, false)) continue;
        for (const char16_t& alternative : alternatives) letters.AddChoice(letter, {&alternative, 1});
      }
    }
  }

  // The lines as they are drawn, with the words of those given spoilt.
  static std::string Lines(std::initializer_list<std::pair<int, std::string_view>> spoilt) {
    std::string text;
    for (int line = 0; line < kLines; ++line) {
      std::string_view words = kLine;
      for (const auto& [at, spoilt_line] : spoilt) {
        if (at == line) words = spoilt_line;
      }
      text += (line ? " " : "") + std::string(words);
    }
    return text;
  }

  // The page as scanned: at 300 dpi its OCR image shows the scan as it is, below that an enlargement of it. A current
  // image reduced for viewing stands for a scan of as many times its resolution.
  void ScannedAt(const Scan& scan) {
    const int dpi = scan.dpi / scan.reduction;
    const int width = page->GetImage(II_OCR)->Width() * dpi / 300;
    const int height = page->GetImage(II_OCR)->Height() * dpi / 300;
    ASSERT_TRUE(page->Attach(II_CURRENT, test::ToImage(test::Picture(width, height), scan.bits_per_pixel, dpi)));
    page->SetPreprocFlags(Preproc::kDownsampleMask, static_cast<uint32_t>(scan.reduction - 1)
                                                        << std::countr_zero<uint32_t>(Preproc::kDownsampleMask));
  }

  static constexpr int kLinePitch = 140;
  test::StartedLibrary library;
  std::unique_ptr<CPage> page;
  CLetterCont reference;
};

// A word in doubt is read again; the others are copied as the reference read them.
TEST_F(Rereading, TheTradeOffSetsHowDoubtfulAWordMustBe) {
  ASSERT_EQ(TextOf(reference), Lines({}));
  Spoil(reference, 0, 1, 0);         // sure, though wrong: no engine doubts it
  Spoil(reference, 1, 3, 30, u"o");  // not quite sure, and another letter considered
  Spoil(reference, 2, 5, 90);        // given up
  // Sure of a word of the language, though the recogniser considered another letter: no second reading disputes it.
  Misread(reference, 3, 6, u"logs");
  Doubt(reference, 3, 6, 0, u"d");
  constexpr std::string_view sure = "quick xxxxx foxes jumped over lazy dogs",
                             unsure = "quick brown foxes xxxxxx over lazy dogs",
                             hopeless = "quick brown foxes jumped over xxxx dogs",
                             considered = "quick brown foxes jumped over lazy logs";
  const struct {
    RMTRADEOFF trade_off;
    std::string text;
  } cases[] = {{TO_ACCURATE, Lines({{0, sure}, {3, considered}})},
               {TO_BALANCED, Lines({{0, sure}, {1, unsure}, {3, considered}})},
               {TO_FAST, Lines({{0, sure}, {1, unsure}, {2, hopeless}, {3, considered}})}};
  for (const auto& [trade_off, text] : cases) {
    SCOPED_TRACE(trade_off);
    CLetterCont letters;
    ASSERT_EQ(ReadAfterReference(letters, trade_off), REC_OK);
    EXPECT_EQ(TextOf(letters), text);
    EXPECT_EQ(letters.Validate(), CLetterCont::kValid);
  }
}

// With the settings at the fast trade-off, an engine that reads after others copies their lines whatever the trade-off
// that it is handed, and so every line is read once; unless the scan was enlarged from a coarse resolution, where it
// reads again as it is asked: at the accurate trade-off the words in doubt, at the balanced one only those nearly given
// up on. Handed the fast trade-off, it copies on any scan.
TEST_F(Rereading, AtTheFastTradeOffALaterEngineCopiesItsReferenceUnlessTheScanWasEnlarged) {
  Spoil(reference, 1, 3, 30, u"o");  // not quite sure, and another letter considered
  Spoil(reference, 2, 5, 90);        // given up, and nothing else considered
  const std::string copied =
      Lines({{1, "quick brown foxes xxxxxx over lazy dogs"}, {2, "quick brown foxes jumped over xxxx dogs"}});
  const std::string unsure_read = Lines({{2, "quick brown foxes jumped over xxxx dogs"}});
  const std::string given_up_read = Lines({{1, "quick brown foxes xxxxxx over lazy dogs"}});
  ASSERT_EQ(kRecSetRMTradeoff(0, TO_FAST), REC_OK);
  const struct {
    Scan scan;
    RMTRADEOFF handed;
    std::string text;
  } cases[] = {{{300}, TO_ACCURATE, copied},        {{300}, TO_BALANCED, copied},
               {{150}, TO_ACCURATE, unsure_read},   {{.dpi = 150, .bits_per_pixel = 8}, TO_ACCURATE, unsure_read},
               {{150}, TO_BALANCED, given_up_read}, {{150}, TO_FAST, copied}};
  for (const auto& [scan, handed, text] : cases) {
    SCOPED_TRACE(testing::Message() << scan.dpi << " dpi, " << scan.bits_per_pixel << " bits, handed " << handed);
    ScannedAt(scan);
    CLetterCont letters;
    ASSERT_EQ(ReadAfterReference(letters, handed), REC_OK);
    EXPECT_EQ(TextOf(letters), text);
    EXPECT_EQ(letters.Validate(), CLetterCont::kValid);
  }
  ASSERT_EQ(kRecSetRMTradeoff(0, TO_DEFAULT), REC_OK);
}

// The second engine's module reads at the trade-off that its caller hands it, whatever the settings' trade-off: the
// combined engines ask it for the accurate reading of what the first engine doubts at every trade-off.
TEST_F(Rereading, TheSecondEngineModuleReadsAtTheTradeOffItIsHanded) {
  Spoil(reference, 1, 3, 30, u"o");
  const std::string unsure_kept = Lines({{1, "quick brown foxes xxxxxx over lazy dogs"}});
  ASSERT_EQ(kRecSetRMTradeoff(0, TO_BALANCED), REC_OK);
  const ModuleUse use(ModuleStore().Zelto());
  const struct {
    RMTRADEOFF handed;
    std::string text;
  } cases[] = {{TO_ACCURATE, Lines({})}, {TO_BALANCED, unsure_kept}};
  for (const auto& [handed, text] : cases) {
    SCOPED_TRACE(handed);
    for (const auto& zone : page->OCRZones()) zone->rm = RM_PLIXFONT_ZLT;
    CLetterCont letters;
    ASSERT_EQ(ModuleStore().Zelto().PureRecognize(*page, letters, handed, &reference), REC_OK);
    EXPECT_EQ(TextOf(letters), text);
  }
  ASSERT_EQ(kRecSetRMTradeoff(0, TO_DEFAULT), REC_OK);
}

// The third engine reads the words in doubt again after the others, and as a second pass only those that they nearly
// gave up on, whatever the settings' trade-off but the fast one (above).
TEST_F(Rereading, TheThirdEngineAsASecondPassReadsAgainOnlyTheWordsNearlyGivenUp) {
  Spoil(reference, 1, 3, 30, u"o");
  Spoil(reference, 2, 5, 90);
  const std::string given_up_read = Lines({{1, "quick brown foxes xxxxxx over lazy dogs"}});
  ASSERT_EQ(kRecSetRMTradeoff(0, TO_BALANCED), REC_OK);
  OCore& core = ModuleStore().Core();
  const ModuleUse use(core);
  const struct {
    RMTRADEOFF handed;
    std::string text;
  } cases[] = {{TO_ACCURATE, Lines({})}, {kCoreSecondPass, given_up_read}, {TO_BALANCED, given_up_read}};
  for (const auto& [handed, text] : cases) {
    SCOPED_TRACE(handed);
    for (const auto& zone : page->OCRZones()) {
      zone->rm = RM_PLIXFONT_ZEM;
      zone->fm = FM_PLIXFONT;
    }
    CLetterCont letters;
    ASSERT_EQ(core.RecognizeInstance(*page, letters, handed, false, &reference, nullptr), REC_OK);
    EXPECT_EQ(TextOf(letters), text);
  }
  ASSERT_EQ(kRecSetRMTradeoff(0, TO_DEFAULT), REC_OK);
}

// With a dictionary at hand, a word in doubt that it knows is taken as it was read, unless the recogniser wavered
// between several characters in it. On a scan of half the resolution, whose lines the OCR image enlarges, wavering
// counts for nothing, and a word that the dictionary does not know is read again only where the recogniser considered
// another character in it: a gray scan as a bilevel one, but neither a colour scan nor a gray scan of full resolution
// reduced for viewing.
TEST_F(Rereading, ADoubtfulWordThatTheDictionaryKnowsIsReadAgainOnlyWhereTheRecogniserWavered) {
  ASSERT_EQ(kRecSetSpellLanguage(0, LANG_ENG), REC_OK);
  ASSERT_EQ(SetUpSpell(*page), REC_OK);
  ASSERT_NE(page->GetHCHK(), nullptr);
  // In each line a word in doubt, misread: as a word of the language in the first two.
  for (int line = 0; line < 2; ++line) Misread(reference, line, 1, u"crown");
  Doubt(reference, 0, 1, 30, u"");     // known, and nothing else considered
  Doubt(reference, 1, 1, 30, u"aeo");  // known, but the recogniser wavered
  Spoil(reference, 2, 1, 30, u"o");    // no word of the language, and another letter considered
  Spoil(reference, 3, 1, 30);          // no word of the language, without a rival
  constexpr std::string_view known = "quick crown foxes jumped over lazy dogs",
                             without_rival = "quick xxxxx foxes jumped over lazy dogs";
  const std::string fine = Lines({{0, known}, {3, without_rival}});
  const std::string coarse = Lines({{0, known}, {1, known}, {3, without_rival}});
  ExpectAfterReference({{{300}, fine},
                        {{150}, coarse},
                        {{.dpi = 150, .bits_per_pixel = 8}, coarse},
                        {{.dpi = 150, .bits_per_pixel = 24}, fine},
                        {{.dpi = 300, .bits_per_pixel = 8, .reduction = 2}, fine}});
  kRecSetSpellLanguage(0, LANG_AUTO);
}

// A worn letter may be read as sure as the one it resembles, with the right one considered beside it ("Jooked" for
// "looked"), and the engine that follows would copy the reading: a word so read that the dictionary does not know is
// read again, on an enlarged scan too. A word that it knows, or one read without a rival, is copied.
TEST_F(Rereading, ASureWordThatTheDictionaryDoesNotKnowIsReadAgainWhereTheRecogniserConsideredAnother) {
  ASSERT_EQ(kRecSetSpellLanguage(0, LANG_ENG), REC_OK);
  ASSERT_EQ(SetUpSpell(*page), REC_OK);
  Spoil(reference, 0, 1, 0, u"o");  // no word of the language, and another letter considered
  Misread(reference, 1, 1, u"crown");
  Doubt(reference, 1, 1, 0, u"b");  // a word of the language, and another letter considered
  Spoil(reference, 2, 1, 0);        // no word of the language, without a rival
  const std::string copied =
      Lines({{1, "quick crown foxes jumped over lazy dogs"}, {2, "quick xxxxx foxes jumped over lazy dogs"}});
  ExpectAfterReference({{{300}, copied}, {{150}, copied}, {{.dpi = 150, .bits_per_pixel = 8}, copied}});
  kRecSetSpellLanguage(0, LANG_AUTO);
}

// A dictionary knows every number. Where the zone's languages have Cyrillic or Greek data, which reads a percent sign
// as the figures "96", a number read so is read again; where they are Latin, whose data reads the sign, it is copied.
TEST_F(Rereading, ANumberIsReadAgainInAZoneOfCyrillicOrGreek) {
  struct Case {
    LANGUAGES besides_english;
    std::string_view second_word;
  };
  for (const Case& c : {Case{LANG_NO, "12396"}, Case{LANG_RUS, "brown"}}) {
    SCOPED_TRACE(c.second_word);
    LANG_ENA languages{};
    languages[LANG_ENG] = 1;
    if (c.besides_english != LANG_NO) languages[c.besides_english] = 1;
    ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
    DrawPage();
    ASSERT_EQ(kRecSetSpellLanguage(0, LANG_ENG), REC_OK);
    ASSERT_EQ(SetUpSpell(*page), REC_OK);
    CLetterCont read = reference;
    Misread(read, 0, 1, u"12396");
    Doubt(read, 0, 1, 0, u"%");  // a number, and another character considered
    std::swap(read, reference);
    CLetterCont letters;
    ASSERT_EQ(ReadAfterReference(letters), REC_OK);
    std::swap(read, reference);
    EXPECT_EQ(TextOf(letters), Lines({{0, "quick " + std::string(c.second_word) + " foxes jumped over lazy dogs"}}));
    kRecSetSpellLanguage(0, LANG_AUTO);
    languages[LANG_RUS] = 0;
    kRecSetLanguages(0, languages);
  }
}

// A word in doubt for which the recogniser considered no other character comes back from another reading as it was,
// unless the recogniser nearly gave it up; on an enlarged scan even then. Words that a dash joins count as known when
// the dictionary knows each of them.
TEST_F(Rereading, AWordWithoutARivalOrOfKnownWordsJoinedByADashIsNotReadAgain) {
  ASSERT_EQ(kRecSetSpellLanguage(0, LANG_ENG), REC_OK);
  ASSERT_EQ(SetUpSpell(*page), REC_OK);
  Spoil(reference, 0, 1, 30);  // no word of the language, without a rival
  Spoil(reference, 1, 1, 60);  // the same, nearly given up
  Misread(reference, 2, 3, u"on—the");
  Doubt(reference, 2, 3, 30, u"o");  // two words of the language joined by a dash, and another letter considered
  Misread(reference, 3, 3, u"zq—zqz");
  Doubt(reference, 3, 3, 30, u"o");  // the same with no words of the language
  constexpr std::string_view without_rival = "quick xxxxx foxes jumped over lazy dogs",
                             joined = "quick brown foxes on—the over lazy dogs";
  ExpectAfterReference({{{300}, Lines({{0, without_rival}, {2, joined}})},
                        {{150}, Lines({{0, without_rival}, {1, without_rival}, {2, joined}})}});
  kRecSetSpellLanguage(0, LANG_AUTO);
}

// A line is read again where the two references read a word otherwise, and the first is not quite sure of it: a word
// that it holds sure and for which it considered no other character is taken from it. On an enlarged scan of half the
// resolution the first reference must doubt that word by its grade; with the balanced trade-off it must nearly have
// given it up.
TEST_F(Rereading, OnlyTheLinesOnWhichTwoReferencesDifferAreReadAgain) {
  CLetterCont other = reference;
  Spoil(reference, 0, 0, 0);  // both are wrong alike
  Spoil(other, 0, 0, 0);
  Spoil(reference, 0, 5, 0);  // only the reference is wrong, and holds its word sure without a rival
  // Only one is wrong, and the reference holds its wrong word sure, only considering another letter.
  Spoil(reference, 1, 2, 0, u"o");
  Spoil(other, 2, 6, 0);
  Doubt(reference, 2, 6, 30, u"");  // the word that the other reference reads otherwise is doubted
  Spoil(other, 3, 1, 0);
  Doubt(reference, 3, 1, 60, u"");  // nearly given up
  constexpr std::string_view both_wrong = "xxxxx brown foxes jumped over xxxx dogs",
                             disputed_sure = "quick brown xxxxx jumped over lazy dogs";
  const struct {
    int scan_dpi;
    RMTRADEOFF trade_off;
    std::string text;
  } cases[] = {{300, TO_ACCURATE, Lines({{0, both_wrong}})},
               {150, TO_ACCURATE, Lines({{0, both_wrong}, {1, disputed_sure}})},
               {300, TO_BALANCED, Lines({{0, both_wrong}, {1, disputed_sure}})}};
  for (const auto& [scan_dpi, trade_off, text] : cases) {
    SCOPED_TRACE(testing::Message() << scan_dpi << " dpi, trade-off " << trade_off);
    ScannedAt({scan_dpi});
    CLetterCont letters;
    const Request request = {.module = RM_PLIXFONT_ZEM,
                             .rendering = Rendering::kHeavier,
                             .references = {&reference, &other},
                             .reread = Reread::kDisputedWords,
                             .trade_off = trade_off};
    ASSERT_EQ(Read(request, letters), REC_OK);
    EXPECT_EQ(TextOf(letters), text);
  }
}

// On an enlarged scan a piece in dispute whose words the dictionary knows all is copied from the first reference, not
// read a third time; a piece with a word that it does not know is read again. At the scan's own resolution both are.
TEST_F(Rereading, OnAnEnlargedScanAPieceInDisputeOfKnownWordsIsNotReadAgain) {
  ASSERT_EQ(kRecSetSpellLanguage(0, LANG_ENG), REC_OK);
  ASSERT_EQ(SetUpSpell(*page), REC_OK);
  const CLetterCont other = reference;
  Misread(reference, 0, 1, u"crown");  // a word of the language
  Doubt(reference, 0, 1, 30, u"");
  Spoil(reference, 1, 1, 30);  // no word of the language
  for (const auto& [scan_dpi, text] :
       {std::pair{300, Lines({})}, std::pair{150, Lines({{0, "quick crown foxes jumped over lazy dogs"}})}}) {
    SCOPED_TRACE(scan_dpi);
    ScannedAt({scan_dpi});
    CLetterCont letters;
    const Request request = {.module = RM_PLIXFONT_ZEM,
                             .rendering = Rendering::kHeavier,
                             .references = {&reference, &other},
                             .reread = Reread::kDisputedWords,
                             .trade_off = TO_ACCURATE};
    ASSERT_EQ(Read(request, letters), REC_OK);
    EXPECT_EQ(TextOf(letters), text);
  }
  kRecSetSpellLanguage(0, LANG_AUTO);
}

// Only the words in doubt are read again, each with the neighbours that keep its reading as it is in the whole line,
// and the rest of the line is copied as the reference read it. Where those words and their neighbours would show most
// of a line, the line is read whole. On an enlarged scan too, where the pieces are smoothed and widened.
TEST_F(Rereading, TheWordsInDoubtAreReadAgainInPiecesOfTheirLine) {
  for (const int line : {0, 1, 2}) Spoil(reference, line, 0, 0);  // sure, though wrong
  Spoil(reference, 0, 6, 30, u"o");                               // in doubt, far from it
  Spoil(reference, 1, 5, 30, u"o");                               // two side by side, read in one piece
  Spoil(reference, 1, 6, 30, u"o");
  Spoil(reference, 2, 2, 30, u"o");  // two in doubt that take most of the line with their neighbours
  Spoil(reference, 2, 5, 30, u"o");
  constexpr std::string_view first_wrong = "xxxxx brown foxes jumped over lazy dogs";
  ExpectAfterReference(
      {{{300}, Lines({{0, first_wrong}, {1, first_wrong}})}, {{150}, Lines({{0, first_wrong}, {1, first_wrong}})}});
}

// Lines may lie nearly on top of each other, as the names on a map do. A line takes the reference's letters of the
// line that shares the most of its place, not those of the first that shares much of it: the text of a line above
// is not copied once more in its place.
TEST_F(Rereading, ALineTakesTheLettersOfTheReferenceLineInItsPlace) {
  Spoil(reference, 0, 0, 0);  // sure, though wrong, to tell the first line's letters
  // The first line's letters moved down until they lie mostly over the second line.
  constexpr int kNearlyAPitch = kLinePitch - 10;
  int line = 0;
  for (LETTER& letter : reference) {
    if (line == 0 && !IsSpace(letter)) {
      letter.top = static_cast<uint16_t>(letter.top + kNearlyAPitch);
      letter.baseLine = static_cast<uint16_t>(letter.baseLine + kNearlyAPitch);
    }
    if (EndsLine(letter)) ++line;
  }
  // Nothing is copied for the first line, which is read whole; the second is copied from its own letters.
  ExpectAfterReference({{{300}, Lines({})}});
}

TEST_F(Rereading, WithoutReferencesEveryLineIsRead) {
  for (const RMTRADEOFF trade_off : {TO_ACCURATE, TO_FAST}) {
    CLetterCont letters;
    ASSERT_EQ(Read({.module = RM_PLIXFONT_ZLT, .trade_off = trade_off}, letters), REC_OK);
    EXPECT_EQ(TextOf(letters), Lines({}));
  }
}

// A zone of several lines in which the first reading kept no letters, as one of specks or the strokes of a picture that
// it dropped, is not read again. A zone of one line is, as a page number may be that the first reading gave up on.
TEST(RereadingByZone, AZoneOfLinesInWhichTheReferenceKeptNoLettersIsNotReadAgain) {
  const test::StartedLibrary library;
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  test::PagePainter painter(1600, 720);
  for (const int y : {160, 400, 540}) painter.Line(100, y, kLine);
  const std::unique_ptr<CPage> page = test::PageOf(painter);
  test::AddUserZone(*page, {50, 80, 1550, 280}, ZT_FLOW);
  test::AddUserZone(*page, {50, 320, 1550, 640}, ZT_FLOW);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  ASSERT_TRUE(page->Attach(II_OCR, page->CreateImage(II_BW)));
  ASSERT_EQ(page->OCRZoneCount(), 2);
  const auto read = [&](const Request& request, CLetterCont& letters) {
    for (const auto& zone : page->OCRZones()) zone->rm = request.module;
    return ReadPage(*page, request, letters);
  };
  CLetterCont reference;
  ASSERT_EQ(read({.module = RM_PLIXFONT_TND}, reference), REC_OK);
  const std::string line(kLine), all = line + " " + line + " " + line;
  ASSERT_EQ(TextOf(reference), all);
  const auto without_zone = [&](int zone) {
    CLetterCont letters = reference;
    for (int i = letters.Count(); i-- > 0;) {
      if (letters[i].zone == zone) letters.DeleteLetters(i, 1);
    }
    return letters;
  };
  const struct {
    int zone_dropped;
    std::string text;
  } cases[] = {{0, all}, {1, line}};
  for (const auto& [zone_dropped, text] : cases) {
    SCOPED_TRACE(zone_dropped);
    const CLetterCont earlier = without_zone(zone_dropped);
    CLetterCont letters;
    ASSERT_EQ(read({.module = RM_PLIXFONT_ZLT, .rendering = Rendering::kRescaled, .references = {&earlier}}, letters),
              REC_OK);
    EXPECT_EQ(TextOf(letters), text);
    EXPECT_EQ(letters.Validate(), CLetterCont::kValid);
  }
}

// Enough lines for helpers to join in, read by one thread and by all.
TEST(Reading, TheTextIsTheSameWithOneThreadOrMany) {
  const test::StartedLibrary library;
  test::PagePainter painter(2400, 3200);
  painter.Paragraph({100, 100, 2300, 3100}, test::Prose(700));
  const std::unique_ptr<CPage> page = test::PageOf(painter);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  ASSERT_TRUE(page->Attach(II_OCR, page->CreateImage(II_BW)));
  for (const auto& zone : page->OCRZones()) zone->rm = RM_PLIXFONT_TND;
  CLetterCont alone, together;
  {
    const ScopedSetting one(sts_RPPEx_RecThreadCount, 1);
    ASSERT_EQ(ReadPage(*page, {.module = RM_PLIXFONT_TND}, alone), REC_OK);
  }
  ASSERT_EQ(ReadPage(*page, {.module = RM_PLIXFONT_TND}, together), REC_OK);
  EXPECT_GT(alone.Count(), 3000);
  EXPECT_EQ(TextOf(alone), TextOf(together));
  EXPECT_TRUE(alone == together);
}

}  // namespace
}  // namespace velmora::reader
