// The finishing steps of text that comes from a PDF text layer, and the hand-over of a hidden text layer.
#include <gtest/gtest.h>
#include <velmora/errors.h>
#include <velmora/settings.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/tunables/by_name.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/pdf/pdf_info.h"
#include "page/zones/zone.h"
#include "recognition/pdf_text/pdf_text_road.h"
#include "recognition/post/text_protection.h"
#include "recognition/recognize.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

LETTER At(char16_t code, int left, int zone, unsigned layout = 0) {
  LETTER letter = MakeLetter(code);
  SetBox(letter, {left, 100, left + 20, 130});
  letter.zone = static_cast<uint16_t>(zone);
  letter.layout = static_cast<uint16_t>(layout);
  return letter;
}

class PdfTextRoad : public testing::Test {
 protected:
  StartedLibrary library_;
};

TEST_F(PdfTextRoad, ProtectionOfAPageWithoutLettersTouchesNothingAndStillWarns) {
  CPage page;
  page.SetPreprocFlags(Preproc::kTextProtected, Preproc::kTextProtected);
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.IMF.PDF.EnableExtract", 1), REC_OK);
  EXPECT_EQ(ApplyTextProtection(page), TXT_PROTECTED_WARN);
  EXPECT_TRUE(page.GetLetters().Empty());
}

// A protected page keeps what its letters say and the engine's own byte, and loses where they stand and their
// alternatives; the last letter ends the page.
TEST_F(PdfTextRoad, ProtectionKeepsTheTextAndDropsThePlaces) {
  CPage page;
  page.SetPreprocFlags(Preproc::kTextProtected, Preproc::kTextProtected);
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.IMF.PDF.EnableExtract", 1), REC_OK);
  for (const char16_t code : {u'A', u'b'}) {
    LETTER letter = At(code, 10, 3, POS_WORD_END | POS_IN_TABLE);
    letter.fontSize = 12;
    letter.textSize = letter.baseLine = 40;
    letter.uncertainty = 7;
    letter.auxByte = 5;
    letter.style = 1;
    letter.charInfo = 0x20;
    letter.measureA = 9;
    letter.cellIndex = 2;
    letter.fgColour = 1;
    letter.language = LANG_GER;
    page.GetLetters().AddLetter(letter);
  }
  EXPECT_EQ(ApplyTextProtection(page), TXT_PROTECTED_WARN);
  ASSERT_EQ(page.GetLetters().Count(), 2);
  for (const LETTER& letter : page.GetLetters()) {
    SCOPED_TRACE(static_cast<int>(letter.code));
    EXPECT_EQ(letter.left + letter.top + letter.width + letter.height, 0);
    EXPECT_EQ(letter.fontSize, 0);
    EXPECT_EQ(letter.baseLine, 0);
    EXPECT_EQ(letter.zone, 0);
    EXPECT_EQ(letter.style, 0);
    EXPECT_EQ(letter.measureA, 0);
    EXPECT_EQ(letter.cellIndex, 0);
    EXPECT_EQ(letter.fgColour, 0);
    EXPECT_EQ(letter.uncertainty, 7);
    EXPECT_EQ(letter.auxByte, 5);
    EXPECT_EQ(letter.charInfo, 0x20u);
    EXPECT_EQ(letter.language, LANG_GER);
  }
  EXPECT_EQ(page.GetLetters()[0].code, u'a');
  EXPECT_EQ(page.GetLetters()[0].layout, POS_WORD_END);
  EXPECT_EQ(page.GetLetters()[1].layout, POS_WORD_END | POS_LINE_END | POS_PARA_END | POS_ZONE_END | POS_PAGE_END);
}

TEST_F(PdfTextRoad, WithoutFullPostProcessingTheCheckStillMarksTheEnds) {
  CPage page;
  page.GetLetters().AddLetter(At(u'a', 10, 0));
  page.GetLetters().AddLetter(At(u'b', 30, 0, POS_LINE_END));
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.OcrMgr.DisableFullPostProc", 1), REC_OK);
  EXPECT_EQ(CheckPageText(page), REC_OK);
  EXPECT_TRUE(HasLayout(page.GetLetters().Last(), POS_PAGE_END));
  CPage empty;
  EXPECT_EQ(CheckPageText(empty), REC_OK);
}

TEST_F(PdfTextRoad, HiddenZonesAndLettersFollowThePageOwn) {
  CPage page, hidden;
  CZone zone;
  zone.rect = {0, 0, 100, 100};
  ASSERT_TRUE(page.InsertOCRZone(0, zone));
  ASSERT_TRUE(page.InsertOCRZone(1, zone));
  page.GetLetters().AddLetter(At(u'p', 10, 1, POS_LINE_END));
  MergeHiddenTextPage(page, hidden);  // no letters: nothing moves
  EXPECT_EQ(page.OCRZoneCount(), 2);

  zone.rect = {200, 0, 300, 100};
  ASSERT_TRUE(hidden.InsertOCRZone(0, zone));
  hidden.GetLetters().AddLetter(At(u'h', 210, 0));
  hidden.GetLetters().AddLetter(At(0, 230, 0, POS_LINE_END));
  MergeHiddenTextPage(page, hidden);
  ASSERT_EQ(page.OCRZoneCount(), 3);
  EXPECT_TRUE(page.OCRZone(2)->zflags & kZoneHiddenText);
  EXPECT_FALSE(page.OCRZone(1)->zflags & kZoneHiddenText);
  ASSERT_EQ(page.GetLetters().Count(), 2);  // the letter without a code is gone
  EXPECT_EQ(page.GetLetters()[1].code, u'h');
  EXPECT_EQ(page.GetLetters()[1].zone, 2);
}

// A page of three letters taken from its text layer, with one zone; without letters for an empty layer.
std::unique_ptr<CPage> TextLayerPage(bool with_letters = true) {
  CLetterCont layer;
  if (with_letters) {
    layer.AddLetter(At(u'a', 10, 0));
    layer.AddLetter(At(u'b', 30, 0));
    layer.AddLetter(At(u'c', 50, 0, POS_LINE_END));
  }
  std::unique_ptr<CPage> page = PageWith(ToImage(Picture(300, 200)));
  page->SetPdfInfo(createPDFINFO(layer));
  page->SetPreprocFlags(Preproc::kNoPixels, Preproc::kNoPixels);
  CZone zone;
  zone.rect = {0, 0, 100, 200};
  EXPECT_TRUE(page->InsertOCRZone(0, zone));
  return page;
}

// A page whose text comes from its text layer reports that text's letters in the recognition statistics, as a page
// of the engines does.
TEST_F(PdfTextRoad, ThePageTextIsCountedInTheStatistics) {
  const std::unique_ptr<CPage> page = TextLayerPage();
  STATISTIC statistics{};
  EXPECT_EQ(OcrRecognize(*page, statistics), REC_OK);
  ASSERT_FALSE(page->GetLetters().Empty());
  EXPECT_EQ(statistics.iChrNumber, page->GetLetters().Count());
}

// Such a page needs the dictionaries only for the full post-processing; without it, a spelling set-up that cannot
// be made does not stop the page.
TEST_F(PdfTextRoad, WithoutFullPostProcessingNoSpellingIsSetUp) {
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.OcrMgr.Spell.SpellLang", LANG_SIZE), REC_OK);
  for (const int disabled : {0, 1}) {
    SCOPED_TRACE(disabled);
    ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.OcrMgr.DisableFullPostProc", disabled), REC_OK);
    const std::unique_ptr<CPage> page = TextLayerPage();
    STATISTIC statistics{};
    EXPECT_EQ(OcrRecognize(*page, statistics), disabled ? REC_OK : API_PARAMETER_ERR);
  }
}

// The text of such a page is dumped even while save_enable holds the dumps of the engines' road off, and a page that
// ends without text names its road to the forced-failure test switch.
TEST_F(PdfTextRoad, TheRoadDumpsItsTextAndNamesItsFailure) {
  const std::string dump = testing::TempDir() + "pdf_road_text.txt";
  std::remove(dump.c_str());
  ASSERT_TRUE(set_value("save_text", ("\"" + dump + "\"").c_str()));
  ASSERT_TRUE(set_value("save_enable", "0"));
  ASSERT_TRUE(set_value("force_fail", "1"));
  STATISTIC statistics{};
  EXPECT_EQ(OcrRecognize(*TextLayerPage(), statistics), REC_OK);
  std::ifstream written(dump);
  std::string text;
  std::getline(written, text);
  EXPECT_TRUE(text.starts_with("abc")) << text;
  EXPECT_EQ(get_value("force_fail_engine"), "\"\"");

  EXPECT_EQ(OcrRecognize(*TextLayerPage(false), statistics), NO_TXT_WARN);
  EXPECT_EQ(get_value("force_fail_engine"), "\"NULL-img-merge\"");
  for (const char* name : {"save_text", "save_enable", "force_fail", "force_fail_engine"}) set_value(name, "");
  std::remove(dump.c_str());
}

// The text layer of a zone of turned text reaches the page that the zone is read on: a zone whose image holds no ink
// takes the layer's letters, back in their own places and marked with their direction. A letter whose centre is
// outside the zone is not given to it.
TEST_F(PdfTextRoad, AZoneOfTurnedTextIsMergedWithItsTextLayer) {
  const std::u16string text = u"Turned";
  const struct {
    ZONETYPE type;
    int first_top, step;  // of the letters' boxes, in reading order
    int base_line;        // an x coordinate in turned text
    unsigned direction;
  } cases[] = {{ZT_LEFTTEXT, 440, -40, 138, POS_DIR_UPWARD}, {ZT_RIGHTTEXT, 120, 40, 112, POS_DIR_DOWNWARD}};
  for (const auto& turned : cases) {
    SCOPED_TRACE(turned.type);
    CLetterCont layer;
    std::vector<std::array<int, 4>> boxes;
    for (size_t i = 0; i < text.size(); ++i) {
      LETTER letter = MakeLetter(text[i]);
      const int top = turned.first_top + turned.step * static_cast<int>(i);
      SetBox(letter, {110, top, 140, top + 40});
      letter.baseLine = static_cast<uint16_t>(turned.base_line);
      boxes.push_back({letter.left, letter.top, letter.width, letter.height});
      layer.AddLetter(letter);
    }
    layer.AddLetter(At(u'x', 300, 0, POS_LINE_END));
    std::unique_ptr<CPage> page = PageWith(ToImage(Picture(600, 600)));
    page->SetPdfInfo(createPDFINFO(layer));
    AddUserZone(*page, {100, 100, 160, 500}, turned.type);
    STATISTIC statistics{};
    EXPECT_EQ(OcrRecognize(*page, statistics), REC_OK);
    std::u16string read;
    for (const LETTER& letter : page->GetLetters()) {
      if (letter.code == u' ') continue;
      SCOPED_TRACE(static_cast<char>(letter.code));
      EXPECT_EQ(letter.layout & POS_DIR_MASK, turned.direction);
      EXPECT_EQ(letter.zone, 0);
      EXPECT_EQ(letter.baseLine, turned.base_line);
      if (read.size() < boxes.size()) {
        EXPECT_EQ((std::array<int, 4>{letter.left, letter.top, letter.width, letter.height}), boxes[read.size()]);
      }
      read += letter.code;
    }
    EXPECT_EQ(read, text);
  }
}

}  // namespace
}  // namespace velmora::test
