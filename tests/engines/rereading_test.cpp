// Which words the engines that follow another read again, judged on a drawn line whose words are known.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <string>

#include "core/settings/keys/process.h"
#include "engines/reader/reader.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/text.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::reader {
namespace {

constexpr std::string_view kLine = "quick brown foxes jumped over lazy dogs";

// The words of the letters, with a space between two words and none at the end.
std::string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters) text += IsSpace(letter) ? u' ' : letter.code;
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return ToUtf8(text);
}

class Rereading : public ::testing::Test {
 protected:
  Rereading() {
    kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
    test::PagePainter painter(1600, 300);
    painter.Line(100, 160, kLine);
    page = test::PageOf(painter);
    test::AddUserZone(*page, {50, 80, 1550, 220}, ZT_FLOW);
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

  // Overwrites the letters of a word, with the given doubt and another character that the recogniser considered.
  static void Spoil(CLetterCont& letters, int word, int uncertainty, std::u16string_view alternative = {}) {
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

  test::StartedLibrary library;
  std::unique_ptr<CPage> page;
  CLetterCont reference;
};

TEST_F(Rereading, TheTradeOffSetsHowDoubtfulAWordMustBe) {
  ASSERT_EQ(TextOf(reference), kLine);
  Spoil(reference, 1, 0);        // sure, though wrong: no engine doubts it
  Spoil(reference, 3, 30);       // not quite sure
  Spoil(reference, 5, 90);       // given up
  Spoil(reference, 6, 0, u"o");  // sure, though the recogniser considered another letter: no second reading disputes it
  const struct {
    RMTRADEOFF trade_off;
    std::string_view text;
  } cases[] = {{TO_ACCURATE, "quick xxxxx foxes jumped over lazy xxxx"},
               {TO_BALANCED, "quick xxxxx foxes xxxxxx over lazy xxxx"},
               {TO_FAST, "quick xxxxx foxes xxxxxx over xxxx xxxx"}};
  for (const auto& [trade_off, text] : cases) {
    SCOPED_TRACE(trade_off);
    CLetterCont letters;
    const Request request = {.module = RM_PLIXFONT_ZLT,
                             .rendering = Rendering::kRescaled,
                             .references = {&reference},
                             .reread = Reread::kDoubtfulLines,
                             .trade_off = trade_off};
    ASSERT_EQ(Read(request, letters), REC_OK);
    EXPECT_EQ(TextOf(letters), text);
    EXPECT_EQ(letters.Validate(), CLetterCont::kValid);
  }
}

TEST_F(Rereading, OnlyTheWordsOnWhichTwoReferencesDifferAreReadAgain) {
  CLetterCont other = reference;
  Spoil(reference, 0, 0);  // both are wrong alike
  Spoil(other, 0, 0);
  Spoil(reference, 2, 0);  // only one is wrong
  Spoil(other, 6, 0);
  CLetterCont letters;
  const Request request = {.module = RM_PLIXFONT_ZEM,
                           .rendering = Rendering::kHeavier,
                           .references = {&reference, &other},
                           .reread = Reread::kDisputedLines};
  ASSERT_EQ(Read(request, letters), REC_OK);
  EXPECT_EQ(TextOf(letters), "xxxxx brown foxes jumped over lazy dogs");
}

TEST_F(Rereading, WithoutReferencesEveryLineIsRead) {
  for (const RMTRADEOFF trade_off : {TO_ACCURATE, TO_FAST}) {
    CLetterCont letters;
    ASSERT_EQ(Read({.module = RM_PLIXFONT_ZLT, .trade_off = trade_off}, letters), REC_OK);
    EXPECT_EQ(TextOf(letters), kLine);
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
