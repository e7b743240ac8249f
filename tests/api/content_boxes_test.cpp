/*
 * Lays text, table, barcode and picture boxes on a blank page in memory and checks the letters,
 * zones, cells and exported files that come out. The box calls add to the page behind page_, and
 * the checks read its letter store or its zone list, where indices follow the order of adding. A
 * text box call also writes the last baseline back into the bottom of its rectangle. The Code 39
 * test needs no page: it reduces rendered bars to a string of modules and compares that with
 * zint's dump of the same text.
 */
#include <gtest/gtest.h>
#include <velmora/output.h>
#include <velmora/page_content.h>
#include <velmora/page_images.h>
#include <velmora/settings.h>
#include <velmora/tables.h>
#include <velmora/zone_calls.h>

#include <algorithm>
#include <sstream>

#include "api/content/content_boxes.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/file.h"
#include "support/paths.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

constexpr int kDpi = 300;

bool HasFont(const char* file) { return FileExists(file); }

// The search resumes one character after a match begins, so overlapping matches count too: "aa" is
// found twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ContentBoxes : public testing::Test {
 protected:
  void SetUp() override {
    // Either folder will do. The skip leaves SetUp at once, so page_ stays null and the test body
    // does not run.
    if (!HasFont("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf") &&
        !HasFont("/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf")) {
      GTEST_SKIP() << "the metric-compatible fonts are not installed";
    }
    // The installed-font table keeps its cache in this test's own home.
    RmSetSandboxHomePath(home_.Path());
    // 2480 by 3508 pixels at 300 dpi is an A4 sheet.
    ASSERT_EQ(kRecCreateImg(0, 2480, 3508, kDpi, kDpi, 1, &page_), REC_OK);
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when there is no page to free.
    if (page_) kRecFreeImg(page_);
  }

  CPage& Page() const { return *CPage::CheckHandle(page_); }
  CLetterCont& Letters() const { return Page().GetLetters(); }

  std::u16string ZoneText(int zone) const {
    std::u16string text;
    for (const LETTER& letter : Letters()) {
      if (letter.zone == zone) text += letter.code;
    }
    return text;
  }

  // EXPECT is used because ASSERT works only in functions that return void. A failed call is
  // recorded, and the caller goes on with the zone zeroed here.
  ZONE OcrZone(int index) const {
    ZONE zone{};
    EXPECT_EQ(kRecGetOCRZoneInfo(page_, II_CURRENT, &zone, index), REC_OK);
    return zone;
  }

  // Members are destroyed in reverse order, so library_ goes before home_ and the font cache
  // folder outlives it. TearDown runs before both and frees the page while the library is still
  // up.
  test::TempFolder home_;
  test::StartedLibrary library_;
  HPAGE page_ = nullptr;
};

TEST_F(ContentBoxes, AComposedPageIsWrittenWithItsBoxesTextFontsAndCells) {
  RECT text_box = {200, 200, 2200, 700};
  ASSERT_EQ(kRecAddTextBoxU8(0, page_, &text_box, 0,
                             "<p>Hello <b>world</b></p><p><font face=\"Courier New\" size=\"20\">Second</font></p>"),
            REC_OK);
  RECT table_box = {200, 900, 1400, 1300};
  ASSERT_EQ(kRecAddTableBoxU8(0, page_, &table_box, 0,
                              "<table><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr></table>"),
            REC_OK);
  RECT barcode_box = {200, 1500, 1600, 2000};
  ASSERT_EQ(kRecAddBarcodeBoxU8(0, page_, &barcode_box, BAR_C39, 0, "VEL-42"), REC_OK);
  HPAGE picture = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 100, 100, kDpi, kDpi, 1, &picture), REC_OK);
  const RECT picture_box = {1800, 1500, 2000, 1700};
  EXPECT_EQ(kRecAddImageBox(0, page_, &picture_box, 0, picture, nullptr), REC_OK);
  // The picture is released before the zones are read and the page is exported, so the page must
  // not depend on its handle.
  kRecFreeImg(picture);

  int zones = 0;
  ASSERT_EQ(kRecGetOCRZoneCount(page_, &zones), REC_OK);
  ASSERT_EQ(zones, 5);  // text, table, bars, the barcode's line, picture
  EXPECT_EQ(OcrZone(1).type, ZT_TABLE);
  EXPECT_EQ(OcrZone(2).type, ZT_GRAPHIC);
  EXPECT_EQ(OcrZone(4).type, ZT_GRAPHIC);
  int cells = 0;
  ASSERT_EQ(kRecGetOCRCellCount(page_, 1, &cells), REC_OK);
  EXPECT_EQ(cells, 4);

  // Every letter lies inside its box; descenders may reach below the last baseline, which is the box's bottom.
  for (const LETTER& letter : Letters()) {
    if (letter.code == u' ') continue;
    const RECT zone = OcrZone(letter.zone).rect;
    EXPECT_GE(letter.left, zone.left) << char(letter.code);
    EXPECT_LE(letter.left + letter.width, zone.right) << char(letter.code);
    EXPECT_GE(letter.top, zone.top) << char(letter.code);
    // At 300 dpi the 40 pixels allowed for descenders are 9.6 points (40 / 300 * 72); the 20 point
    // line has an em of about 83 pixels.
    EXPECT_LE(letter.top + letter.height, zone.bottom + 40) << char(letter.code);
    EXPECT_GT(letter.width, 0) << char(letter.code);
  }

  test::TempFolder folder;
  const std::string text_file = folder.Path("page.txt"), alto_file = folder.Path("page.alto.xml");
  ASSERT_EQ(kRecSetDTXTFormat(0, DTXT_TXTS), REC_OK);
  ASSERT_EQ(kRecConvert2DTXTU8(0, &page_, 1, text_file.c_str()), REC_OK);
  const std::string text = folder.Read("page.txt");
  // The asterisks are Code 39's start and stop characters, which the readable line adds to the
  // given text.
  const size_t hello = text.find("Hello world"), second = text.find("Second"), a1 = text.find("a1"),
               b2 = text.find("b2"), bars = text.find("*VEL-42*");
  ASSERT_NE(hello, std::string::npos) << text;
  ASSERT_NE(bars, std::string::npos) << text;
  // npos is the largest size_t, so a strictly rising chain that ends at a found bars also proves
  // that second, a1 and b2 were found. That is why only the two ends are asserted above.
  EXPECT_LT(hello, second);
  EXPECT_LT(second, a1);
  EXPECT_LT(a1, b2);
  EXPECT_LT(b2, bars);

  ASSERT_EQ(kRecSetDTXTFormat(0, DTXT_ALTO), REC_OK);
  ASSERT_EQ(kRecConvert2DTXTU8(0, &page_, 1, alto_file.c_str()), REC_OK);
  const std::string alto = folder.Read("page.alto.xml");

  EXPECT_NE(alto.find("CONTENT=\"b2\""), std::string::npos);
  EXPECT_NE(alto.find("TYPE=\"table\""), std::string::npos);
  // Without a schema xmllint checks that the file is well formed, not that it follows ALTO.
  EXPECT_TRUE(test::RunProgram("xmllint --noout " + alto_file).Succeeded());

  ASSERT_EQ(kRecSetDTXTFormat(0, DTXT_XMLCOORD), REC_OK);
  ASSERT_EQ(kRecConvert2DTXTU8(0, &page_, 1, folder.Path("page.xml").c_str()), REC_OK);
  // This export is UTF-16, so it is converted before narrow strings are searched for in it.
  const test::ProgramResult xml = test::RunProgram("iconv -f UTF-16 -t UTF-8 " + folder.Path("page.xml"));
  ASSERT_TRUE(xml.Succeeded());
  // Font sizes are written in hundredths of a point: size 20 in the markup becomes 2000.
  EXPECT_NE(xml.output.find("fontSize=\"2000\" fontFace=\"Courier New\""), std::string::npos);
  EXPECT_NE(xml.output.find("bold=\"true\" language=\"en\">world"), std::string::npos);
  EXPECT_NE(xml.output.find(">b2</wd>"), std::string::npos);
  EXPECT_EQ(CountOf(xml.output, "<cellZone"), 4);
  EXPECT_NE(xml.output.find(">*VEL-42*</wd>"), std::string::npos);
}

TEST_F(ContentBoxes, LinesOfOneFontAreOneFontLineApartAndWrapAtSpaces) {
  RECT box = {100, 100, 400, 2000};
  ASSERT_EQ(kRecAddTextBoxU8(0, page_, &box, 0, "one two three four five six seven eight nine ten"), REC_OK);
  std::vector<int> baselines;
  for (const LETTER& letter : Letters()) {
    // Only neighbours are compared, which gives one entry per line as long as the letters are
    // stored line by line.
    if (baselines.empty() || baselines.back() != letter.baseLine) baselines.push_back(letter.baseLine);
  }
  // Two gaps are compared below, which takes three baselines; a shorter list must stop the test
  // before it is indexed.
  ASSERT_GE(baselines.size(), 3u);
  // The first baseline lies an ascender below the top, later ones a whole line apart.
  EXPECT_GT(baselines[0], box.top);
  EXPECT_EQ(baselines[2] - baselines[1], baselines[1] - baselines[0]);
  EXPECT_EQ(box.bottom, baselines.back());
  for (const LETTER& letter : Letters()) {
    EXPECT_LE(letter.left + letter.width, 400);
    // Only the space at which a line wraps may carry the flag; the closing n of the text would
    // fail here if it had it.
    if (letter.layout & POS_LINE_END) {
      EXPECT_EQ(letter.code, u' ');
    }
  }
}

// A line that wraps where the paragraph or the line ends too moves down like any other: letters of different lines
// never overlap, and the box ends at the last baseline.
TEST_F(ContentBoxes, WrappedLinesNeverOverprintTheLineBefore) {
  for (const char* text : {"<p>aaaa bbbb</p>", "aaaa bbbb<br>cc", "aaaa bbbb", "<p>aaaa bbbb</p><p>cc dd</p>"}) {
    SCOPED_TRACE(text);
    // The four texts go to the same place on one page, so the letters of the text before must be
    // gone or they would be compared with the new ones.
    Letters().Free();
    RECT box = {200, 200, 399, 1200};
    ASSERT_EQ(kRecAddTextBoxU8(0, page_, &box, 0, text), REC_OK);
    std::vector<LETTER> inked;
    for (const LETTER& letter : Letters()) {
      if (letter.code != CODE_SPACE) inked.push_back(letter);
    }
    ASSERT_FALSE(inked.empty());
    EXPECT_NE(inked.front().baseLine, inked.back().baseLine) << "the wrapped line kept the baseline of the line before";
    for (size_t i = 0; i < inked.size(); ++i) {
      for (size_t j = i + 1; j < inked.size(); ++j) {
        if (inked[i].baseLine == inked[j].baseLine) continue;
        // Touching is allowed: a letter with top 210 and height 30 ends at 240, and one that
        // starts at 240 counts as apart.
        const bool apart =
            inked[i].top + inked[i].height <= inked[j].top || inked[j].top + inked[j].height <= inked[i].top;
        EXPECT_TRUE(apart) << char(inked[i].code) << " at " << inked[i].baseLine << " and " << char(inked[j].code)
                           << " at " << inked[j].baseLine;
      }
    }
    EXPECT_EQ(box.bottom, inked.back().baseLine);
  }
}

// FreeType draws the same line independently; each letter's box must lie where its ink does.
TEST_F(ContentBoxes, LettersSitWhereFreeTypeDrawsThem) {
  RECT box = {200, 200, 2200, 600};
  ASSERT_EQ(kRecAddTextBoxU8(0, page_, &box, 0, "Handgloves"), REC_OK);
  const LETTER first = Letters()[0];
  test::PagePainter painter(2480, 800, kDpi);
  // The painter gets the same baseline, resolution and text, so heights can be compared directly;
  // only the horizontal start may differ by a few pixels.
  painter.Line(first.left - 1, first.baseLine, "Handgloves", {.font = "LiberationSerif-Regular", .points = 12});
  ASSERT_EQ(painter.Words().size(), 1u);
  const std::vector<RECT>& drawn = painter.Words()[0].letters;
  ASSERT_EQ(drawn.size(), 10u);
  // Aligns the first letters, so the loop measures how the advances add up along the word and not
  // where the word begins.
  const int shift = drawn[0].left - first.left;
  for (int i = 0; i < 10; ++i) {
    const LETTER& letter = Letters()[i];
    EXPECT_NEAR(letter.left, drawn[i].left - shift, 3) << i;
    EXPECT_NEAR(letter.left + letter.width, drawn[i].right - shift, 3) << i;
    EXPECT_NEAR(letter.top, drawn[i].top, 2) << i;
    EXPECT_NEAR(letter.top + letter.height, drawn[i].bottom, 2) << i;
  }
}

TEST_F(ContentBoxes, CapHeightFollowsTheSizeAndCentredLinesStayNearTheBox) {
  RECT sizes = {100, 100, 2000, 600};
  ASSERT_EQ(kRecAddTextBoxU8(0, page_, &sizes, 0, "<font size=\"10\">A</font><font size=\"40\">A</font>"), REC_OK);
  const LETTER small = Letters()[0], large = Letters()[1];
  // An error of half a unit in the small size grows to two when multiplied by four, hence the
  // tolerance.
  EXPECT_NEAR(large.textSize, 4 * small.textSize, 4);

  // A letter wider than its box leaves a negative slack, which moves it left, not half the coordinate range right.
  const int first = Letters().Count();
  RECT narrow = {1000, 1000, 1005, 1200};
  ASSERT_EQ(kRecAddTextBoxU8(0, page_, &narrow, 0, "<center>W</center>"), REC_OK);
  // For example, a W 45 pixels wide in this box of 5 has a slack of -40 and starts 20 pixels left
  // of the box, at 980.
  EXPECT_LT(Letters()[first].left, 1005);
}

TEST_F(ContentBoxes, ShrinkToFitBringsTheTextBackIntoTheBox) {
  RECT box = {100, 100, 900, 300};
  // The insert splits the 60 letters into two words of 30. At 30 points an em is 125 pixels, so
  // such a word is far wider than the 800 pixel box.
  const std::string long_text = "<font size=\"30\">" + std::string(60, 'x').insert(30, " ") + " more words here</font>";
  ASSERT_EQ(kRecAddTextBoxU8(0, page_, &box, TEXTBOX_SHRINK_TO_FIT, long_text.c_str()), REC_OK);
  EXPECT_LE(box.bottom, 300);
  // Shows that the text fits because the font was made smaller, not because it fitted from the
  // start.
  EXPECT_LT(Letters()[0].fontSize, 30.0f);
}

TEST_F(ContentBoxes, TableColumnsRowsAndSpans) {
  // Every row fixed and lower than the box: the last row takes the spare height.
  RECT fixed = {100, 100, 500, 900};
  ASSERT_EQ(kRecAddTableBoxU8(0, page_, &fixed, 0,
                              "<table><tr><td height=\"150\">a</td></tr><tr><td height=\"150\">b</td></tr></table>"),
            REC_OK);
  CELL_INFO first{}, last{};
  ASSERT_EQ(kRecGetOCRCellInfo(page_, II_CURRENT, 0, 0, &first), REC_OK);
  ASSERT_EQ(kRecGetOCRCellInfo(page_, II_CURRENT, 0, 1, &last), REC_OK);
  // The box is 800 high and the rows ask for 150 each: the first keeps its 150, and the second
  // stretches from 250 down to 900.
  EXPECT_EQ(first.rect.bottom - first.rect.top, 150);
  EXPECT_EQ(last.rect.bottom, 900);

  // A cell two by two spans two columns, not three; the cell beside it keeps its own column.
  RECT spans = {100, 1000, 700, 1600};
  ASSERT_EQ(kRecAddTableBoxU8(0, page_, &spans, 0,
                              "<table><tr><td colspan=\"2\" rowspan=\"2\">x</td><td>y</td></tr><tr><td>z</td></tr>"
                              "</table>"),
            REC_OK);
  int cells = 0;
  ASSERT_EQ(kRecGetOCRCellCount(page_, 1, &cells), REC_OK);
  ASSERT_EQ(cells, 3);
  std::vector<RECT> rects;
  for (int i = 0; i < cells; ++i) {
    CELL_INFO info{};
    ASSERT_EQ(kRecGetOCRCellInfo(page_, II_CURRENT, 1, i, &info), REC_OK);
    rects.push_back(info.rect);
  }
  // Sorting by left edge, then top, makes the checks independent of the order in which cells are
  // numbered: x comes first, then y, then z.
  std::ranges::sort(rects, {}, [](const RECT& r) { return std::pair(r.left, r.top); });
  EXPECT_EQ(rects[0].right, rects[1].left);  // the spanning cell ends where the third column starts
  EXPECT_EQ(rects[1].right, 700);
  // Three equal columns share the width of 600, so a span of two covers 400, from 100 to 500.
  EXPECT_EQ(rects[0].right - rects[0].left, 400);

  // Faulty table text is reported, and a zone is still added.
  RECT faulty = {100, 1700, 700, 1900};
  EXPECT_EQ(kRecAddTableBoxU8(0, page_, &faulty, 0, "x<table><tr><td>a</td></tr></table>"), API_PARAMETER_ERR);
  EXPECT_EQ(OcrZone(2).type, ZT_TABLE);
}

TEST_F(ContentBoxes, RefusalsAddNothing) {
  EXPECT_EQ(kRecAddLine(0, page_, nullptr), API_PARAMETER_ERR);
  EXPECT_EQ(kRecAddFrame(0, page_, nullptr), API_PARAMETER_ERR);
  RLINE line{.x1 = 10, .y1 = 10, .x2 = 500, .y2 = 10, .width = 3, .style = LS_SOLID};
  // A line is accepted but is no zone, so the zone count at the end is still 0.
  EXPECT_EQ(kRecAddLine(0, page_, &line), REC_OK);
  HPAGE gray = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 50, 50, kDpi, kDpi, 8, &gray), REC_OK);
  const RECT box = {10, 10, 60, 60};
  EXPECT_EQ(kRecAddImageBox(0, page_, &box, 0, gray, nullptr), IMG_BITSPERPIXEL_ERR);
  kRecFreeImg(gray);
  RECT bars = {0, 0, 2000, 1000};
  EXPECT_EQ(kRecAddBarcodeBoxU8(0, page_, &bars, BAR_EAN14, 0, "12"), BAR_NOTSUPPORTED_ERR);
  RECT small = {0, 0, 100, 100};
  EXPECT_EQ(kRecAddBarcodeBoxU8(0, page_, &small, BAR_C39, 0, "12"), BAR_BOXSIZE_ERR);
  // Starts at -1 so that the 0 expected below must come from the call.
  int zones = -1;
  ASSERT_EQ(kRecGetOCRZoneCount(page_, &zones), REC_OK);
  EXPECT_EQ(zones, 0);
}

TEST_F(ContentBoxes, TheReadableLineShowsMarkupCharactersAndSkippedOnes) {
  RECT box = {100, 100, 2400, 800};
  EXPECT_EQ(kRecAddBarcodeBoxU8(0, page_, &box, BAR_C39, 0, "A<b&C"), BAR_SKIPPED_WARN);
  // Code 39 has no <, & or lower case b, so the bars leave them out and the call warns, while the
  // readable line in zone 1 still shows the text as given. The seven characters compared include
  // both asterisks.
  EXPECT_EQ(ZoneText(1).substr(0, 7), u"*A<b&C*");
}

// The bars as modules of one narrow width each, wide elements two, as zint writes them.
std::string Modules(const BarcodeBitmap& bitmap, int narrow) {
  // Bars look the same in each row, so reading the first is enough. At depth 1 a set bit is black;
  // at the other depths zero is black. Pixel 10 is bit 0x20 of byte 1 at depth 1 and starts at
  // byte 30 at depth 24.
  auto black = [&](int x) {
    const uint8_t* row = bitmap.pixels.data();
    switch (bitmap.bits_per_pixel) {
      case 1: return (row[x / 8] & (0x80 >> (x % 8))) != 0;
      case 4: return ((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF) == 0;
      default: return row[x * bitmap.bits_per_pixel / 8] == 0;
    }
  };
  int x = 0;
  while (x < bitmap.width && !black(x)) ++x;
  // With the blank margins trimmed, the string starts and ends with a bar; an all-white row gives
  // an empty string.
  int end = bitmap.width;
  while (end > x && !black(end - 1)) --end;
  std::string modules;
  while (x < end) {
    const bool bar = black(x);
    int run = 0;
    while (x < end && black(x) == bar) ++x, ++run;
    // With narrow at 3, a run of 3 pixels becomes one module and a longer one becomes two,
    // whatever its exact width.
    modules += std::string(run > narrow ? 2 : 1, bar ? '1' : '0');
  }
  return modules;
}

// The text is put between single quotes in the command, so it must not contain one. A failed run
// gives an empty string, which the caller rejects.
std::string ZintModules(const std::string& text) {
  const test::ProgramResult dump = test::RunProgram("zint --dump -b 8 -d '" + text + "'");
  if (!dump.Succeeded()) return {};
  std::string bits;
  for (const char c : dump.output) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    const int value = std::stoi(std::string(1, c), nullptr, 16);
    // The highest bit comes first, so the digit B becomes 1011. Zeros that fill up the last digits
    // are stripped afterwards, which loses nothing because a symbol ends in a bar.
    for (int bit = 3; bit >= 0; --bit) bits += (value >> bit) & 1 ? '1' : '0';
  }
  while (!bits.empty() && bits.back() == '0') bits.pop_back();
  return bits;
}

TEST(Code39, BarsMatchZintAtEveryDepth) {
  // The skip ends the whole test, so the size checks at its end also run only where zint is
  // installed.
  if (!test::RunProgram("zint --version").Succeeded()) GTEST_SKIP() << "zint is not installed";
  for (const std::string text : {"A", "VELMORA-2026", "$/+% ."}) {
    const std::string expected = ZintModules(text);
    ASSERT_FALSE(expected.empty());
    for (const int depth : {1, 4, 8, 24, 32}) {
      const BarcodeBitmap bitmap = RenderCode39(text, depth, kDpi);
      // The expected string is the same for each depth, so a fault in one pixel format shows up as
      // a mismatch at that depth alone.
      EXPECT_EQ(Modules(bitmap, 3), expected) << text << " at " << depth;
    }
  }
  const BarcodeBitmap one = RenderCode39("A", 1, kDpi);
  EXPECT_EQ(one.width, 201);
  EXPECT_EQ(one.height, 52);
  // Code 39 has no lower case letters, so both characters are left out and the flag is set.
  EXPECT_TRUE(RenderCode39("ab", 1, kDpi).skipped);
}

}  // namespace
}  // namespace velmora
