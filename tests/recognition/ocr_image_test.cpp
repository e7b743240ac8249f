// The image that the engines read: what the OCR zones ask for, and nothing for a page that the Asian engine reads.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include "core/settings/keys/recognition.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/zones/zone.h"
#include "support/log.h"
#include "tests/support/edit_distance.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

class OcrImage : public ::testing::Test {
 protected:
  // A 1-bit page with a black square in each half.
  OcrImage() {
    Picture picture(800, 400);
    for (const RECT& square : {kLeftSquare, kRightSquare}) {
      for (int y = square.top; y < square.bottom; ++y)
        for (int x = square.left; x < square.right; ++x) picture.At(x, y) = 0;
    }
    EXPECT_TRUE(page_.Attach(II_CURRENT, ToImage(picture)));
  }

  void AddZone(const RECT& rect, ZONETYPE type, RECOGNITIONMODULE engine = RM_AUTO) {
    CZone zone;
    zone.rect = rect;
    zone.type = type;
    zone.rm = engine;
    ASSERT_TRUE(page_.InsertOCRZone(page_.OCRZoneCount(), zone));
  }

  bool Black(const RECT& square) const {
    const CImage* image = page_.GetImage(II_OCR);
    return image && IsBlackPixel(*image, (square.left + square.right) / 2, (square.top + square.bottom) / 2);
  }

  static constexpr RECT kLeftSquare{100, 100, 200, 200}, kRightSquare{500, 100, 600, 200};
  StartedLibrary library_;
  CPage page_;
};

TEST_F(OcrImage, HoldsTheTextZonesAndLeavesGraphicsBlank) {
  AddZone({50, 50, 350, 350}, ZT_FLOW);
  AddZone({450, 50, 750, 350}, ZT_GRAPHIC);
  ASSERT_TRUE(page_.CreateOCRImg());
  EXPECT_TRUE(Black(kLeftSquare));
  EXPECT_FALSE(Black(kRightSquare));
}

TEST_F(OcrImage, AGivenImageIsKept) {
  AddZone({50, 50, 350, 350}, ZT_FLOW);
  ASSERT_TRUE(page_.Create(II_OCR, {800, 400}, {300, 300}, 1));
  page_.GetImage(II_OCR)->ClearRect(nullptr);
  page_.SetMoreFlag(MoreFlag::kOcrImageGiven, true);
  ASSERT_TRUE(page_.CreateOCRImg());
  EXPECT_FALSE(Black(kLeftSquare));
}

// The trace names each stage of the making, so that a slow or failing page shows where it was.
TEST_F(OcrImage, TheTraceNamesItsStages) {
  const TempFolder folder;
  AddZone({50, 50, 350, 350}, ZT_FLOW);
  ASSERT_TRUE(SetLogFile(folder.Path("flow")));
  EXPECT_TRUE(page_.CreateOCRImg());
  AddZone({450, 50, 750, 350}, ZT_FORM);  // without its form objects, so the zones are located anew
  ASSERT_TRUE(SetLogFile(folder.Path("form")));
  page_.CreateOCRImg();
  SetLogFile("");
  const std::string flow = folder.Read("flow"), form = folder.Read("form");
  // Text zones are located anew by the page parse, a form zone without its objects by the full zone location.
  for (const auto& [log, stage] : {std::pair{flow, "callpageparse"}, {form, "call locate zones"}}) {
    const size_t rezoning = log.find("No Zelto data");
    ASSERT_NE(rezoning, std::string::npos) << log;
    EXPECT_NE(log.find(stage, rezoning), std::string::npos) << log;
  }
  EXPECT_EQ(form.find("callpageparse"), std::string::npos) << form;
  EXPECT_NE(flow.find("CallRenderOCRImage", flow.find("callpageparse")), std::string::npos) << flow;
}

// The Asian engine reads the page images itself: a page that only it reads gets no OCR image, and an old one goes.
TEST_F(OcrImage, APageForTheAsianEngineAloneHasNone) {
  page_.ChrStrucInit();
  page_.GetEnabledLanguages()[LANG_JPN] = 1;
  AddZone({50, 50, 350, 350}, ZT_FLOW, RM_ASIAN);
  ASSERT_TRUE(page_.Create(II_OCR, {800, 400}, {300, 300}, 1));
  ASSERT_TRUE(page_.CreateOCRImg());
  EXPECT_EQ(page_.GetImage(II_OCR), nullptr);
}

// An old OCR image that is still being read cannot go; the page is the Asian engine's all the same.
TEST_F(OcrImage, APageForTheAsianEngineAloneIsReadyWhileItsOldImageIsInUse) {
  page_.ChrStrucInit();
  page_.GetEnabledLanguages()[LANG_JPN] = 1;
  AddZone({50, 50, 350, 350}, ZT_FLOW, RM_ASIAN);
  ASSERT_TRUE(page_.Create(II_OCR, {800, 400}, {300, 300}, 1));
  const CImage* old = page_.GetImage(II_OCR);
  const ImageReadLock reading(*old);
  ASSERT_TRUE(reading);
  EXPECT_FALSE(page_.DropImage(II_OCR)) << "the image in use went";
  EXPECT_TRUE(page_.CreateOCRImg());
  EXPECT_EQ(page_.GetImage(II_OCR), old);
}

// Tone marks stacked on the vowels of a Thai line, and the accents of capitals, stand apart from their letters and
// may lie past the edge that the layout drew at the letters' ink. They reach the image with the zone; what lies
// farther off, or in a picture just above, does not.
TEST(OcrImageMarks, MarksJustOutsideATextZoneAreDrawnWithIt) {
  const StartedLibrary library;
  Picture picture(800, 400);
  constexpr RECT kLetters{100, 150, 300, 200}, kMarkAbove{150, 140, 154, 147}, kMarkBelow{220, 203, 224, 208};
  constexpr RECT kFarAbove{400, 100, 404, 104}, kPictureEdge{100, 133, 104, 137};
  for (const RECT& box : {kLetters, kMarkAbove, kMarkBelow, kFarAbove, kPictureEdge}) {
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) picture.At(x, y) = 0;
  }
  CPage page;
  ASSERT_TRUE(page.Attach(II_CURRENT, ToImage(picture)));
  // The engine reads the zones as they stand, so they are not located anew.
  for (const auto& [rect, type] : {std::pair{RECT{90, 15, 310, 138}, ZT_GRAPHIC}, {RECT{90, 150, 500, 200}, ZT_FLOW}}) {
    CZone zone;
    zone.rect = rect;
    zone.type = type;
    zone.rm = RM_PLIXFONT_TND;
    ASSERT_TRUE(page.InsertOCRZone(page.OCRZoneCount(), zone));
  }
  ASSERT_TRUE(page.CreateOCRImg());
  const CImage& image = *page.GetImage(II_OCR);
  EXPECT_TRUE(IsBlackPixel(image, 200, 175)) << "the letters";
  EXPECT_TRUE(IsBlackPixel(image, 152, 142)) << "the mark above the first line";
  EXPECT_TRUE(IsBlackPixel(image, 222, 205)) << "the mark below the last line";
  EXPECT_FALSE(IsBlackPixel(image, 102, 135)) << "the picture's edge";
  EXPECT_FALSE(IsBlackPixel(image, 402, 102)) << "ink a sixth of an inch above the zone";
}

// A book page framed by a printed border that the scan broke into pieces: the top rule meets the right one in a
// corner beside the running head, so a text zone reaches the right rule. The recognisers read such pieces as bars.
TEST(OcrImageRules, TheRulesOfABrokenBorderBesideAParagraphAreLeftOut) {
  constexpr int kBorderRight = 1585, kBorderTop = 108, kThickness = 3, kTextTop = 290;
  const StartedLibrary library;
  PagePainter painter(1780, 1500);
  painter.Line(480, 230, "THE RUNNING HEAD OF THE PAGE");
  painter.Line(1450, 230, "29");
  painter.Paragraph({150, kTextTop, 1530, 1400}, Prose(220, 5));
  for (const auto& [from, to] : {std::pair{60, 400}, {460, 820}, {1200, 1420}, {1550, kBorderRight}}) {
    painter.Fill({from, kBorderTop, to, kBorderTop + kThickness});
  }
  for (const auto& [from, to] : {std::pair{kBorderTop, 384}, {520, 600}, {700, 1000}, {1090, 1380}}) {
    painter.Fill({kBorderRight, from, kBorderRight + kThickness, to});
  }

  for (const RMTRADEOFF trade_off : {TO_FAST, TO_BALANCED, TO_ACCURATE}) {
    const ScopedSetting road(sts_ocrTradeoff, static_cast<int>(trade_off));
    const std::unique_ptr<CPage> page = PageOf(painter);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK) << trade_off;
    ASSERT_TRUE(page->CreateOCRImg()) << trade_off;
    const CImage& read = *page->GetImage(II_OCR);
    const CImage& scanned = *page->GetImage(II_BW);
    int border_ink = 0, lost_text = 0;
    for (int y = kTextTop; y < read.Height(); ++y) {
      for (int x = kBorderRight; x < kBorderRight + kThickness; ++x) border_ink += IsBlackPixel(read, x, y);
    }
    for (const DrawnWord& word : painter.Words()) {
      for (int y = word.box.top; y < word.box.bottom; ++y) {
        for (int x = word.box.left; x < word.box.right; ++x) {
          lost_text += IsBlackPixel(scanned, x, y) && !IsBlackPixel(read, x, y);
        }
      }
    }
    EXPECT_EQ(border_ink, 0) << trade_off;
    EXPECT_EQ(lost_text, 0) << trade_off;
    EXPECT_EQ(RecognizedWords(*page).find('|'), std::string::npos) << trade_off;
  }
}

// Print of 16 points draws an em dash as long as the shortest rule that the line search takes. Standing in a line of
// letters, it is print and stays, at the start of a line as between words; the rule below the paragraph goes.
TEST(OcrImageRules, TheDashesOfLargePrintStay) {
  constexpr int kRuleTop = 560, kRuleLeft = 150, kRuleRight = 1400;
  const StartedLibrary library;
  PagePainter painter(1700, 700);
  const TextStyle large = {.points = 16};
  painter.Line(150, 200, "\u2014Where are you going so fast? \u2014asked his old aunt.", large);
  painter.Line(150, 300, "\u2014To see the eagle on the rock, \u2014he said, and ran off.", large);
  painter.Line(150, 400, "Nobody saw him again until the evening came down.", large);
  painter.Fill({kRuleLeft, kRuleTop, kRuleRight, kRuleTop + 3});
  const std::unique_ptr<CPage> page = PageOf(painter);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  ASSERT_TRUE(page->CreateOCRImg());
  const CImage& read = *page->GetImage(II_OCR);
  const CImage& scanned = *page->GetImage(II_BW);
  int dashes = 0, lost_dash_ink = 0, rule_ink = 0;
  for (const DrawnWord& word : painter.Words()) {
    if (!word.text.starts_with("\u2014")) continue;
    ++dashes;
    const RECT& dash = word.letters.front();
    for (int y = dash.top; y < dash.bottom; ++y) {
      for (int x = dash.left; x < dash.right; ++x)
        lost_dash_ink += IsBlackPixel(scanned, x, y) && !IsBlackPixel(read, x, y);
    }
  }
  for (int x = kRuleLeft; x < kRuleRight; ++x) rule_ink += IsBlackPixel(read, x, kRuleTop + 1);
  EXPECT_EQ(dashes, 4);
  EXPECT_EQ(lost_dash_ink, 0);
  EXPECT_EQ(rule_ink, 0);
  const std::string text = RecognizedWords(*page);
  EXPECT_NE(text.find("\u2014Where"), std::string::npos) << text;
  EXPECT_NE(text.find("\u2014To see"), std::string::npos) << text;
}

// The drawn page, scanned gray or black and white, preprocessed and zoned, with the image that the engines read; null
// when a step failed.
std::unique_ptr<CPage> ZonedWithItsOcrImage(const PagePainter& painter, bool gray) {
  std::unique_ptr<CPage> page = gray ? PageWith(ToImage(painter.Pixels(), 8)) : PageOf(painter);
  const bool ready =
      kRecPreprocessImg(0, page.get()) == REC_OK && kRecLocateZones(0, page.get()) == REC_OK && page->CreateOCRImg();
  return ready ? std::move(page) : nullptr;
}

// The stems of large letters and digits are found as short stout lines, as the bars of a table are. They are print and
// stay, on a gray scan as on a black-and-white one, in Latin and Cyrillic letters; the table's rules beside them go.
TEST(OcrImageRules, TheStemsOfLargeLettersStay) {
  constexpr int kRuleLeft = 100, kRuleRight = 1900, kRuleTop = 80, kRuleBottom = 1040, kThickness = 4;
  constexpr double kLineSpacing = 1.6;  // in sizes of the print
  const StartedLibrary library;
  LANG_ENA languages = {};
  for (const LANGUAGES language : {LANG_ENG, LANG_GER, LANG_RUS}) languages[language] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  PagePainter painter(2000, 1120);
  const std::pair<const char*, double> lines[] = {{"Keller Hof 417 Mitteilung", 18},
                                                  {"\u041a\u043d\u0438\u0433\u0430 \u041d\u0418\u041a 417", 22},
                                                  {"HIKE 1417 Lift", 28},
                                                  {"\u041f\u0428\u0418\u041d \u0411\u042b\u041b 4141", 24}};
  int baseline = 250;
  for (const auto& [text, points] : lines) {
    for (const char* font : {"LiberationSans-Regular", "LiberationSans-Bold"}) {
      const TextStyle style = {.font = font, .points = points};
      painter.Line(180, baseline, text, style);
      baseline += static_cast<int>(points * painter.Dpi() / 72 * kLineSpacing);
    }
  }
  painter.Fill({kRuleLeft, kRuleTop, kRuleRight, kRuleTop + kThickness});
  painter.Fill({kRuleLeft, kRuleBottom, kRuleRight, kRuleBottom + kThickness});
  painter.Fill({kRuleLeft, kRuleTop, kRuleLeft + kThickness, kRuleBottom + kThickness});
  painter.Fill({kRuleRight - kThickness, kRuleTop, kRuleRight, kRuleBottom + kThickness});

  for (const bool gray : {false, true}) {
    const std::unique_ptr<CPage> page = ZonedWithItsOcrImage(painter, gray);
    ASSERT_TRUE(page) << gray;
    const CImage& read = *page->GetImage(II_OCR);
    const CImage& scanned = *page->GetImage(II_BW);
    int lost_text = 0, rule_ink = 0;
    for (const DrawnWord& word : painter.Words()) {
      for (int y = word.box.top; y < word.box.bottom; ++y) {
        for (int x = word.box.left; x < word.box.right; ++x) {
          lost_text += IsBlackPixel(scanned, x, y) && !IsBlackPixel(read, x, y);
        }
      }
    }
    for (int y = kRuleTop + 20; y < kRuleBottom - 20; ++y) {
      for (const int x : {kRuleLeft + kThickness / 2, kRuleRight - kThickness / 2})
        rule_ink += IsBlackPixel(read, x, y);
    }
    EXPECT_EQ(lost_text, 0) << gray;
    EXPECT_EQ(rule_ink, 0) << gray;
    const std::string text = RecognizedWords(*page);
    EXPECT_NE(text.find("Keller Hof 417"), std::string::npos) << text;
    EXPECT_NE(text.find("HIKE 1417"), std::string::npos) << text;
    EXPECT_NE(text.find("\u041d\u0418\u041a 417"), std::string::npos) << text;
  }
}

// A table's row over the rule under it, which the tails of its letters cross: the band below the row, drawn with it
// for the marks hung under its letters, holds the rule. The rule goes there as it does in the zones, and the tails
// keep their strokes; left in, the letters and the rule were one blob as wide as the table, dropped as dirt.
TEST(OcrImageRules, TheRuleUnderARowGoesFromTheBandBelowItAndTheTailsStay) {
  const StartedLibrary library;
  Picture picture(800, 400);
  constexpr RECT kLetters{100, 160, 300, 196}, kTail{220, 196, 226, 214}, kRule{90, 205, 710, 208};
  for (const RECT& box : {kLetters, kTail, kRule}) {
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) picture.At(x, y) = 0;
  }
  CPage page;
  ASSERT_TRUE(page.Attach(II_CURRENT, ToImage(picture)));
  CZone zone;
  zone.rect = {90, 150, 710, 200};
  zone.type = ZT_FLOW;
  zone.rm = RM_PLIXFONT_TND;
  ASSERT_TRUE(page.InsertOCRZone(0, zone));
  page.InsertLine(-1, RLINE{kRule.left, 206, kRule.right - 1, 206, 3, LS_SOLID, REC_NO_COLOR, 0, RL_HORIZONTAL, 0});
  ASSERT_TRUE(page.CreateOCRImg());
  const CImage& image = *page.GetImage(II_OCR);
  EXPECT_TRUE(IsBlackPixel(image, 200, 180)) << "the letters";
  EXPECT_TRUE(IsBlackPixel(image, 223, 211)) << "the tail below the rule";
  EXPECT_TRUE(IsBlackPixel(image, 223, 206)) << "the tail across the rule";
  for (const int x : {150, 400, 650}) EXPECT_FALSE(IsBlackPixel(image, x, 206)) << "the rule at " << x;
}

// A table whose columns are parted by dotted rules, as an office program prints them, on a gray scan as on a
// black-and-white one. The line search takes no dotted rule for a rule, but its dots are no print: they go from the
// image the engines read, and the words of the cells beside them stay whole.
TEST(OcrImageRules, TheDotsOfADottedColumnRuleAreLeftOut) {
  constexpr int kTop = 150, kRowHeight = 80, kDot = 2, kDotStep = 6, kMostMisreadDigits = 4;
  constexpr int kColumns[] = {150, 650, 1250, 1650, 2050};
  const std::vector<std::vector<std::string>> rows = {{"Item", "Region", "Count", "Price"},
                                                      {"Silver", "harbor summit", "5482", "246.25"},
                                                      {"Canyon", "lantern orchard", "7861", "303.58"},
                                                      {"Willow", "meadow willow", "8813", "355.75"},
                                                      {"Falcon", "cobalt harvest", "3308", "830.86"}};
  const StartedLibrary library;
  PagePainter painter(2200, 700);
  const TextStyle style = {.font = "/usr/share/fonts/truetype/vollkorn/Vollkorn-Regular.ttf", .points = 11};
  std::string truth;
  for (size_t row = 0; row < rows.size(); ++row) {
    const int baseline = kTop + static_cast<int>(row + 1) * kRowHeight - 25;
    for (size_t column = 0; column < rows[row].size(); ++column) {
      painter.Line(kColumns[column] + 15, baseline, rows[row][column], style);
      truth += (truth.empty() ? "" : " ") + rows[row][column];
    }
  }
  const int bottom = kTop + static_cast<int>(rows.size()) * kRowHeight;
  for (const int x : kColumns) {
    for (int y = kTop; y + kDot <= bottom; y += kDotStep) painter.Fill({x, y, x + kDot, y + kDot});
  }

  for (const bool gray : {false, true}) {
    const std::unique_ptr<CPage> page = ZonedWithItsOcrImage(painter, gray);
    ASSERT_TRUE(page) << gray;
    const CImage& read = *page->GetImage(II_OCR);
    int dot_ink = 0;
    for (const int x : kColumns) {
      for (int y = kTop; y < bottom; ++y) dot_ink += IsBlackPixel(read, x, y);
    }
    EXPECT_EQ(dot_ink, 0) << gray;
    // The dots were read as quotation marks, bars and strokes before the words; a digit of small print may be misread.
    const std::string text = RecognizedWords(*page);
    EXPECT_EQ(text.find_first_of("|/!:;'\"[{"), std::string::npos) << text;
    EXPECT_EQ(text.find("\u2018"), std::string::npos) << text;
    EXPECT_EQ(text.find("\u201c"), std::string::npos) << text;
    EXPECT_LE(EditDistance(text, truth), kMostMisreadDigits) << text;
  }
}

}  // namespace
}  // namespace velmora::test
