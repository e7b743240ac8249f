// Zoning from the text layer of PDF pages: drawn by Ghostscript, whose layout is known, and letters laid by hand.
#include <gtest/gtest.h>
#include <velmora/zoning.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "core/settings/keys/pdf.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "layout/order/sort_zones.h"
#include "layout/pdfzones/column_split.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "layout/pdfzones/letter_repairs.h"
#include "layout/pdfzones/pdf_verdicts.h"
#include "page/images/page_geometry.h"
#include "page/letters/letter.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/pdf/pdf_info.h"
#include "page/zones/zone.h"
#include "support/format.h"
#include "tests/imagefile/loaded_page.h"

namespace velmora::test {
namespace {

// Letter size: two columns of twenty lines of 11 point text, and a label turned to read upward in the left margin.
constexpr std::string_view kTwoColumns = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 11 scalefont setfont
/line { moveto show } def
0 1 19 { /i exch def (Left column text of line number) 80 700 i 14 mul sub line } for
0 1 19 { /i exch def (Right column words here) 340 700 i 14 mul sub line } for
gsave 40 320 translate 90 rotate 0 0 moveto (TURNED LABEL) show grestore
showpage
)";

constexpr int kDpi = 300;
constexpr int kGutterLeft = 300 * kDpi / 72, kGutterRight = 335 * kDpi / 72;  // pixels

bool LiesInZone(const CPage& page, const RECT& box, ZONETYPE* type) {
  for (const auto& zone : page.OCRZones()) {
    for (const RECT& rect : zone->Rects()) {
      if (Inside(Inflate(rect, 1, 1), box)) {
        *type = zone->type;
        return true;
      }
    }
  }
  return false;
}

class PdfZones : public LoadedPage {
 protected:
  std::unique_ptr<CPage> Drawn(std::string_view program) {
    folder_.Write("page.ps", program);
    Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=page.pdf page.ps");
    sts_nPDFResolution = kDpi;
    return Load("page.pdf");
  }

  StartedLibrary everything_;  // zone location needs the recognition manager
};

TEST_F(PdfZones, ZoneEveryLetterOfTwoColumnsAndATurnedLabel) {
  const std::unique_ptr<CPage> page = Drawn(kTwoColumns);
  ASSERT_TRUE(page) << result_;
  CLetterCont* layer = nullptr;
  ASSERT_EQ(GetTextFromPdfInfo(page->GetPdfInfo(), PDF_GTLAYER::kVisible, &layer, true), REC_OK);
  CLetterCont mapped;
  const CLetterCont& letters = *page->TransOr2Ocr_PDFINFO_LETTERS(&mapped, *layer);

  page->SetPageDescriptor(LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
  ASSERT_EQ(DecompPdf(*page, {}), REC_OK);
  int turned = 0;
  for (const LETTER& letter : letters) {
    if (IsSpace(letter) || letter.width == 0) continue;
    ZONETYPE type = ZT_FLOW;
    ASSERT_TRUE(LiesInZone(*page, Box(letter), &type)) << static_cast<char>(letter.code) << " at " << letter.left;
    if (DirectionCode(letter) != 0) {
      ++turned;
      EXPECT_TRUE(type == ZT_LEFTTEXT || type == ZT_RIGHTTEXT) << type;
    }
  }
  EXPECT_EQ(turned, 11);  // TURNEDLABEL
  for (const auto& zone : page->OCRZones()) {
    EXPECT_FALSE(zone->rect.left < kGutterLeft && zone->rect.right > kGutterRight) << zone->rect.left;
  }
}

TEST_F(PdfZones, ZoneLocationTakesTheTextLayerOfAPageWithoutPixels) {
  const std::unique_ptr<CPage> page = Drawn(kTwoColumns);
  ASSERT_TRUE(page) << result_;
  page->SetPreprocFlags(Preproc::kNoPixels, Preproc::kNoPixels);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  // Both columns, and the turned label in a zone of its own even without the extras, which would lose it.
  EXPECT_GE(page->OCRZoneCount(), 3);
  int turned = 0;
  for (const auto& zone : page->OCRZones()) {
    EXPECT_TRUE(zone->type == ZT_FLOW || zone->type == ZT_LEFTTEXT) << zone->type;
    turned += zone->type == ZT_LEFTTEXT;
  }
  EXPECT_EQ(turned, 1);

  ASSERT_EQ(DecompPdf(*page), REC_OK);
  EXPECT_EQ(page->GetPageDescriptor(), LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
}

// Letter size: two columns of eight lines with a wide gutter, and below them a paragraph of three lines that spans
// both.
constexpr std::string_view kColumnsAboveAWideParagraph = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 11 scalefont setfont
/line { moveto show } def
0 1 7 { /i exch def (Left column text of line) 72 700 i 14 mul sub line } for
0 1 7 { /i exch def (Right column words here) 320 700 i 14 mul sub line } for
0 1 2 { /i exch def (The closing paragraph runs across the whole width of the page below both of the columns) 72
  588 i 14 mul sub line } for
showpage
)";

constexpr int PixelsDown(int points) { return (792 - points) * kDpi / 72; }

// Letter size: a table of three columns of short entries in rows.
constexpr std::string_view kShortEntries = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 11 scalefont setfont
/line { moveto show } def
0 1 7 { /i exch def (Apples) 72 700 i 14 mul sub line (12) 250 700 i 14 mul sub line
  (Red) 420 700 i 14 mul sub line } for
showpage
)";

// A zone that the pixels gave to the columns is cut at the gutter. When it also holds the first line of the paragraph
// below them, that line is never cut in halves: the columns of prose, which the pixels may also take for a table, are
// read one after the other and the line then stays whole. A table of short entries stays a table.
TEST_F(PdfZones, ColumnsOfTheLayerAreReadApartButALineAcrossThemIsNotCut) {
  struct Case {
    const char* what;
    std::string_view program;
    ZONETYPE found;    // the kind of zone that the pixels gave
    int bottomPoints;  // where it ends
    int zones;         // the zones that stand in its place
    ZONETYPE read;     // their kind
  };
  const Case cases[] = {
      {"the columns alone", kColumnsAboveAWideParagraph, ZT_FLOW, 598, 2, ZT_FLOW},
      {"the columns and a line below them", kColumnsAboveAWideParagraph, ZT_FLOW, 584, 3, ZT_FLOW},
      {"the columns taken for a table", kColumnsAboveAWideParagraph, ZT_TABLE, 584, 3, ZT_FLOW},
      {"a table of short entries", kShortEntries, ZT_TABLE, 598, 1, ZT_TABLE},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<CPage> page = Drawn(c.program);
    ASSERT_TRUE(page) << result_;
    page->SetPageDescriptor(LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
    while (page->OCRZoneCount() > 0) page->DeleteOCRZone(0);
    CZone zone;
    zone.type = c.found;
    zone.rect = {60 * kDpi / 72, PixelsDown(714), 552 * kDpi / 72, PixelsDown(c.bottomPoints)};
    ASSERT_TRUE(zone.SetRects(std::span(&zone.rect, 1)));
    ASSERT_TRUE(page->InsertOCRZone(0, zone));
    SplitZonesAtTextLayerColumns(*page);
    ASSERT_EQ(page->OCRZoneCount(), c.zones) << c.what;
    int across = 0;
    for (const auto& piece : page->OCRZones()) {
      EXPECT_EQ(piece->type, c.read) << c.what;
      across += piece->rect.left < 200 * kDpi / 72 && piece->rect.right > 320 * kDpi / 72;
    }
    // Only the line below the columns, or the table, reaches across the gutter.
    EXPECT_EQ(across, c.zones == 2 ? 0 : 1) << c.what;
  }
}

// Letter size: a drop capital four lines high beside a paragraph of three lines, as ReportLab draws one.
constexpr std::string_view kDropCapital = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica-Bold findfont 50 scalefont setfont
72 608 moveto (W) show
/Helvetica findfont 11 scalefont setfont
/line { moveto show } def
(ind from the southwest raised the water by a few centimetres on most afternoons,) 124 650 line
(which the corrections below take into account for every week of the season, as) 124 636 line
(the old almanac predicts for this coast.) 124 622 line
showpage
)";

// Zoning in the image takes the capital for a picture of its own or parts it from its paragraph by the white between
// them; the layer holds the two together, and so does the zone that they are read in.
TEST_F(PdfZones, ADropCapitalThatThePixelsPartFromItsParagraphJoinsItsZone) {
  for (const ZONETYPE capital : {ZT_GRAPHIC, ZT_FLOW}) {
    SCOPED_TRACE(capital);
    const std::unique_ptr<CPage> page = Drawn(kDropCapital);
    ASSERT_TRUE(page) << result_;
    page->SetPageDescriptor(LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
    while (page->OCRZoneCount() > 0) page->DeleteOCRZone(0);
    CZone initial, paragraph;
    initial.type = capital;
    initial.rect = {70 * kDpi / 72, PixelsDown(648), 121 * kDpi / 72, PixelsDown(606)};
    paragraph.type = ZT_FLOW;
    paragraph.rect = {122 * kDpi / 72, PixelsDown(660), 560 * kDpi / 72, PixelsDown(618)};
    ASSERT_TRUE(initial.SetRects(std::span(&initial.rect, 1)));
    ASSERT_TRUE(paragraph.SetRects(std::span(&paragraph.rect, 1)));
    ASSERT_TRUE(page->InsertOCRZone(0, initial));
    ASSERT_TRUE(page->InsertOCRZone(1, paragraph));
    SplitZonesAtTextLayerColumns(*page);
    ASSERT_EQ(page->OCRZoneCount(), 1);
    EXPECT_EQ(page->OCRZone(0)->type, ZT_FLOW);
    EXPECT_LE(page->OCRZone(0)->rect.left, 72 * kDpi / 72);
    EXPECT_GE(page->OCRZone(0)->rect.right, 400 * kDpi / 72);
  }
}

// Letter size: a heading over three columns of an index, each entry and its numbers set apart on its line.
constexpr std::string_view kIndexUnderAHead = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 10 scalefont setfont
/line { moveto show } def
(Index of the commands that the package defines, with the lines where they are defined) 72 730 line
0 1 19 { /i exch def (\\barwedge) 72 700 i 12 mul sub line (105) 190 700 i 12 mul sub line } for
0 1 19 { /i exch def (84, 85,) 250 700 i 12 mul sub line } for
0 1 19 { /i exch def (\\eqcirc) 420 700 i 12 mul sub line (97) 520 700 i 12 mul sub line } for
showpage
)";

// A zone that the pixels gave to a heading and the columns under it: the heading is read first, then each column,
// rather than the rows across the columns, which the heading would have held together.
TEST_F(PdfZones, AHeadingOverColumnsIsCutOffAndTheColumnsReadApart) {
  const std::unique_ptr<CPage> page = Drawn(kIndexUnderAHead);
  ASSERT_TRUE(page) << result_;
  page->SetPageDescriptor(LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
  while (page->OCRZoneCount() > 0) page->DeleteOCRZone(0);
  CZone zone;
  zone.type = ZT_FLOW;
  zone.rect = {60 * kDpi / 72, PixelsDown(745), 560 * kDpi / 72, PixelsDown(465)};
  ASSERT_TRUE(zone.SetRects(std::span(&zone.rect, 1)));
  ASSERT_TRUE(page->InsertOCRZone(0, zone));
  SplitZonesAtTextLayerColumns(*page);
  ASSERT_EQ(page->OCRZoneCount(), 4);
  const int head_bottom = PixelsDown(710);
  EXPECT_LT(page->OCRZone(0)->rect.bottom, head_bottom);
  const int column_lefts[] = {72, 250, 420};
  for (int i = 1; i < 4; ++i) {
    const RECT& column = page->OCRZone(i)->rect;
    EXPECT_GT(column.top, PixelsDown(730)) << i;
    EXPECT_LE(column.left, column_lefts[i - 1] * kDpi / 72) << i;
    EXPECT_GT(column.right, (column_lefts[i - 1] + 30) * kDpi / 72) << i;
    EXPECT_LT(column.right, (column_lefts[i - 1] + 170) * kDpi / 72) << i;
  }
}

// Letter size: two columns of six lines of 11 point text, and low on the page, under the left column only, a line set
// in `foot_size` points; with `quote`, a pull quote in 15 points stands in the left column between them.
std::string ColumnsOverAFoot(int foot_size, bool quote) {
  return Format(R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/line { moveto show } def
/Helvetica findfont 11 scalefont setfont
0 1 5 { /i exch def (words of the left column here) 72 700 i 14 mul sub line } for
0 1 5 { /i exch def (words of the right column here) 320 700 i 14 mul sub line } for
%s
/Helvetica findfont %d scalefont setfont
(1 More of what the left column said) 72 80 line
showpage
)",
                quote ? "/Helvetica findfont 15 scalefont setfont (A quote set large) 72 300 line" : "", foot_size);
}

// The order of zones reads a line under one column only, lower than both, as the end of that column. A footnote, in
// smaller print, is read after the columns beside it; a line in the columns' own print keeps its place, also under a
// pull quote set larger than the column.
TEST_F(PdfZones, AFootnoteUnderOneColumnIsReadAfterBothColumns) {
  const RECT left = {60 * kDpi / 72, PixelsDown(712), 300 * kDpi / 72, PixelsDown(626)};
  const RECT right = {316 * kDpi / 72, PixelsDown(712), 552 * kDpi / 72, PixelsDown(626)};
  const RECT quote = {60 * kDpi / 72, PixelsDown(316), 300 * kDpi / 72, PixelsDown(294)};
  const RECT foot = {60 * kDpi / 72, PixelsDown(92), 300 * kDpi / 72, PixelsDown(76)};
  struct Case {
    int footSize;
    bool quote;
    std::vector<RECT> order;
  };
  const Case kCases[] = {
      {8, false, {left, right, foot}},
      {11, false, {left, foot, right}},
      {8, true, {left, quote, right, foot}},
      {11, true, {left, quote, foot, right}},
  };
  for (const Case& c : kCases) {
    const std::unique_ptr<CPage> page = Drawn(ColumnsOverAFoot(c.footSize, c.quote));
    ASSERT_TRUE(page) << result_;
    while (page->OCRZoneCount() > 0) page->DeleteOCRZone(0);
    std::vector<RECT> zones = {foot, right, left};
    if (c.quote) zones.push_back(quote);
    for (const RECT& rect : zones) {
      CZone zone;
      zone.rect = rect;
      ASSERT_TRUE(zone.SetRects(std::span(&zone.rect, 1)));
      ASSERT_TRUE(page->InsertOCRZone(page->OCRZoneCount(), zone));
    }
    DecompSortZones(*page, false);
    ASSERT_EQ(page->OCRZoneCount(), std::ssize(c.order));
    for (int i = 0; i < page->OCRZoneCount(); ++i) {
      EXPECT_EQ(page->OCRZone(i)->rect, c.order[i]) << c.footSize << " points, quote " << c.quote << ", zone " << i;
    }
  }
}

// Letter size, in Courier, whose letters are 6.6 points wide: two columns of eight lines between 72 and 290 points and
// between 320 and 540, and below them a line that reaches across both, set by `closing_line`.
std::string ColumnsAboveALine(std::string_view closing_line) {
  return std::string(R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Courier findfont 11 scalefont setfont
/line { moveto show } def
0 1 7 { /i exch def (words of the left column here) 72 700 i 14 mul sub line } for
0 1 7 { /i exch def (words of the right column here) 320 700 i 14 mul sub line } for
)") + std::string(closing_line) +
         "\nshowpage\n";
}

// The pixels cut a justified line below two columns where one of its gaps meets the gutter, and read its halves with
// the columns: the layer joins them, and the line is read whole after both columns. A row of a table whose cells stand
// much further apart than the words inside them stays cut.
TEST_F(PdfZones, AJustifiedLineCutAtTheGutterIsReadWholeButATableRowIsNot) {
  constexpr int kLineTop = 584, kLineBottom = 570;  // points up from the foot of the page
  constexpr int kColumnsTop = 714;
  struct Case {
    const char* what;
    std::string closing_line;
    int zones;  // after the layer's columns were looked at
  };
  // Eight words of five letters spread over the width with even gaps of 29 points, one of which lies on the gutter.
  std::string justified;
  for (int i = 0; i < 8; ++i) justified += Format("(words) %i %i line ", 72 + 62 * i, kLineBottom + 3);
  const Case cases[] = {
      {"a justified line", justified, 3},
      {"a table row", Format("(apples and pears) 72 %i line (twelve) 320 %i line", kLineBottom + 3, kLineBottom + 3),
       3},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<CPage> page = Drawn(ColumnsAboveALine(c.closing_line));
    ASSERT_TRUE(page) << result_;
    page->SetPageDescriptor(LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
    while (page->OCRZoneCount() > 0) page->DeleteOCRZone(0);
    const auto across = [](int left, int right) { return std::pair(left * kDpi / 72, right * kDpi / 72); };
    const auto [left_column, left_end] = across(70, 292);
    const auto [right_column, right_end] = across(318, 542);
    const RECT pixels[] = {{left_column, PixelsDown(kColumnsTop), left_end, PixelsDown(kLineBottom - 2)},
                           {right_column, PixelsDown(kColumnsTop), right_end, PixelsDown(kLineTop + 12)},
                           {right_column, PixelsDown(kLineTop + 2), right_end, PixelsDown(kLineBottom - 2)}};
    for (const RECT& rect : pixels) {
      CZone zone;
      zone.type = ZT_FLOW;
      zone.rect = rect;
      ASSERT_TRUE(zone.SetRects(std::span(&zone.rect, 1)));
      ASSERT_TRUE(page->InsertOCRZone(page->OCRZoneCount(), zone));
    }
    SplitZonesAtTextLayerColumns(*page);
    ASSERT_EQ(page->OCRZoneCount(), c.zones) << c.what;
    const RECT& last = page->OCRZone(c.zones - 1)->rect;
    // The line reaches from 72 points to 539.
    const bool whole = last.left <= 72 * kDpi / 72 && last.right >= 539 * kDpi / 72;
    EXPECT_EQ(whole, c.what == cases[0].what) << c.what << " " << last.left << " " << last.right;
    // The columns above hold no piece of the line: the left one ends above its base line.
    const bool line_apart = page->OCRZone(0)->rect.bottom < PixelsDown(kLineBottom + 3);
    EXPECT_EQ(line_apart, whole) << c.what;
  }
}

// Letter size: a contents list of six entries, each title far left of its leader and page number. Written on, the
// PDF sets each entry's leader and number right after its title; written apart, all the titles come first and then
// all the numbers, as a column of its own.
std::string ContentsList(bool written_on) {
  std::string program =
      "%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Times-Roman findfont 12 scalefont setfont\n"
      "/line { moveto show } def\n";
  const char* titles[] = {"Preface", "The mill and its weir", "Grain and flour", "The miller's year", "Tolls", "Index"};
  std::string titled, numbered;
  for (int i = 0; i < 6; ++i) {
    const int y = 700 - 16 * i;
    titled = Format("(%s) 72 %i line ", titles[i], y);
    numbered = Format("(. . . . . . . . . . %i) 400 %i line ", 3 + 7 * i, y);
    program += written_on ? titled + numbered + "\n" : titled + "\n";
  }
  for (int i = 0; !written_on && i < 6; ++i)
    program += Format("(. . . . . . . . . . %i) 400 %i line\n", 3 + 7 * i, 700 - 16 * i);
  return program + "showpage\n";
}

// The pixels cut the titles of a contents list from their leaders at the white gap between them, and took the dots
// of one leader for a picture: the leaders and numbers of entries that the PDF writes on from their titles go back
// to the titles' zone, each line read whole; a column of numbers that the PDF writes apart is read as it stands.
TEST_F(PdfZones, LeadersWrittenOnFromTheirTitlesAreReadWithThem) {
  const auto across = [](int left, int right) { return std::pair(left * kDpi / 72, right * kDpi / 72); };
  const auto [titles_left, titles_right] = across(68, 200);
  const auto [leaders_left, leaders_right] = across(396, 500);
  for (const bool written_on : {true, false}) {
    const std::unique_ptr<CPage> page = Drawn(ContentsList(written_on));
    ASSERT_TRUE(page) << result_;
    page->SetPageDescriptor(LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
    while (page->OCRZoneCount() > 0) page->DeleteOCRZone(0);
    struct Cut {
      ZONETYPE type;
      RECT rect;
    };
    // The titles; the leaders of the first three entries; the dots of the fourth entry's leader, a picture cut round
    // their ink; the leaders of the last two.
    const Cut cuts[] = {{ZT_FLOW, {titles_left, PixelsDown(712), titles_right, PixelsDown(616)}},
                        {ZT_FLOW, {leaders_left, PixelsDown(712), leaders_right, PixelsDown(664)}},
                        {ZT_GRAPHIC, {leaders_left, PixelsDown(654), leaders_right - 60, PixelsDown(652)}},
                        {ZT_FLOW, {leaders_left, PixelsDown(648), leaders_right, PixelsDown(616)}}};
    for (const Cut& cut : cuts) {
      CZone zone;
      zone.type = cut.type;
      zone.rect = cut.rect;
      ASSERT_TRUE(zone.SetRects(std::span(&zone.rect, 1)));
      ASSERT_TRUE(page->InsertOCRZone(page->OCRZoneCount(), zone));
    }
    SplitZonesAtTextLayerColumns(*page);
    if (written_on) {
      ASSERT_EQ(page->OCRZoneCount(), 1);
      EXPECT_EQ(page->OCRZone(0)->type, ZT_FLOW);
      EXPECT_LE(page->OCRZone(0)->rect.left, titles_left);
      EXPECT_GE(page->OCRZone(0)->rect.right, leaders_right);
    } else {
      EXPECT_EQ(page->OCRZoneCount(), 4);
    }
  }
}

// A line that runs on far past the right edge of the page, beyond where a letter's place can be told in pixels.
constexpr std::string_view kLineBeyondThePage = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 24 scalefont setfont
50 600 moveto 0 1 3000 { pop (word ) show } for
/Helvetica findfont 12 scalefont setfont 50 400 moveto (A paragraph that stays on the page.) show
showpage
)";

TEST_F(PdfZones, NoZoneReachesBeyondThePage) {
  const std::unique_ptr<CPage> page = Drawn(kLineBeyondThePage);
  ASSERT_TRUE(page) << result_;
  SIZE size{};
  ASSERT_EQ(GetImgSize(*page, II_BW, size), REC_OK);
  const RECT sheet{0, 0, size.cx, size.cy};
  for (const bool without_pixels : {false, true}) {
    page->SetPreprocFlags(Preproc::kNoPixels, without_pixels ? Preproc::kNoPixels : 0u);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK) << without_pixels;
    EXPECT_GE(page->OCRZoneCount(), 2) << without_pixels;
    for (const auto& zone : page->OCRZones()) {
      EXPECT_TRUE(Inside(sheet, zone->rect)) << without_pixels << " " << zone->rect.left << " " << zone->rect.right;
      for (const RECT& rect : zone->Rects()) EXPECT_TRUE(Inside(sheet, rect)) << without_pixels << " " << rect.right;
    }
  }
}

std::u16string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters) {
    if (letter.code != 0) text.push_back(letter.code);
  }
  return text;
}

TEST_F(PdfZones, MoveWhiteTextToTheHiddenLayer) {
  const std::unique_ptr<CPage> page = Drawn(R"(%!PS
/Helvetica findfont 20 scalefont setfont
72 700 moveto (Shown) show
1 setgray 72 650 moveto (Unseen) show
0 setgray 72 600 moveto (Below) show
showpage
)");
  ASSERT_TRUE(page) << result_;
  if (!page->GetImage(II_BGLAYER)) GTEST_SKIP() << "the page has no background layer";
  // A form field whose value is the last word, after the letters that move.
  PDFINFO& info = *page->GetPdfInfo();
  const std::u16string before = TextOf(info.Layer(PDF_GTLAYER::kVisible));
  const auto first_of = [](const CLetterCont& letters, std::u16string_view word) {
    for (int i = 0; i + std::ssize(word) <= letters.Count(); ++i) {
      bool same = true;
      for (size_t k = 0; k < word.size(); ++k) same = same && letters[i + static_cast<int>(k)].code == word[k];
      if (same) return i;
    }
    return -1;
  };
  const int below = first_of(info.Layer(PDF_GTLAYER::kVisible), u"Below");
  ASSERT_GE(below, 0) << std::string(before.begin(), before.end());
  info.load_flags |= PDFINFO::kFieldValuesInText;
  info.form_fields.push_back({.kind = PDACROFORMFIELD::kText,
                              .letterStart = static_cast<uint32_t>(below),
                              .letterEnd = static_cast<uint32_t>(below + 5)});
  ASSERT_EQ(Send_Whites_2_Pdf_hiddenlayer(*page), REC_OK);
  const std::u16string shown = TextOf(info.Layer(PDF_GTLAYER::kVisible));
  const std::u16string hidden = TextOf(info.Layer(PDF_GTLAYER::kHidden));
  EXPECT_EQ(shown.find(u"Unseen"), std::u16string::npos) << std::string(shown.begin(), shown.end());
  EXPECT_NE(shown.find(u"Shown"), std::u16string::npos);
  EXPECT_NE(shown.find(u"Below"), std::u16string::npos);
  EXPECT_NE(hidden.find(u"Unseen"), std::u16string::npos) << std::string(hidden.begin(), hidden.end());
  const int moved_to = first_of(info.Layer(PDF_GTLAYER::kVisible), u"Below");
  EXPECT_EQ(info.form_fields[0].letterStart, static_cast<uint32_t>(moved_to));
  EXPECT_EQ(info.form_fields[0].letterEnd, static_cast<uint32_t>(moved_to + 5));
}

// ---- Letters laid by hand

LETTER At(char16_t code, int left, int top, int width, int height, unsigned layout = 0) {
  LETTER letter = MakeLetter(code);
  SetBox(letter, {left, top, left + width, top + height});
  letter.baseLine = static_cast<uint16_t>(top + height);
  letter.fontSize = 10;
  letter.layout = static_cast<uint16_t>(layout);
  return letter;
}

CLetterCont Store(std::initializer_list<LETTER> letters) {
  CLetterCont store;
  for (const LETTER& letter : letters) store.AddLetter(letter);
  return store;
}

std::u16string Codes(const CLetterCont& letters) {
  std::u16string codes;
  for (const LETTER& letter : letters) codes.push_back(letter.code);
  return codes;
}

TEST(PdfLetterRepairs, ThaiMarksJoinTheLetterBeforeThemAndALeadingMarkStays) {
  constexpr char16_t kKoKai = 0x0E01, kMaiEk = 0x0E48, kSaraI = 0x0E34;
  CLetterCont letters = Store({At(kMaiEk, 0, 0, 4, 4), At(kKoKai, 10, 10, 10, 20),
                               At(kMaiEk, 12, 2, 5, 6, POS_WORD_END), At(u'x', 30, 10, 10, 20)});
  JoinThaiMarks(letters);
  EXPECT_EQ(Codes(letters), (std::u16string{kMaiEk, kKoKai, u'x'}));
  EXPECT_EQ(Box(letters[1]), (RECT{10, 2, 20, 30}));
  EXPECT_TRUE(EndsWord(letters[1]));

  CLetterCont plain = Store({At(kKoKai, 0, 0, 5, 5), At(kSaraI, 1, 0, 3, 2)});
  JoinThaiMarks(plain);
  EXPECT_EQ(plain.Count(), 1);
}

TEST(PdfLetterRepairs, StackedCjkCharactersBecomeAColumnUnlessInkParts) {
  constexpr char16_t kYama = 0x5C71, kKawa = 0x5DDD;
  const CLetterCont stacked =
      Store({At(kYama, 100, 100, 40, 40, POS_LINE_END), At(kKawa, 102, 150, 40, 40, POS_LINE_END)});
  CLetterCont column = stacked;
  JoinVerticalColumns(column, nullptr);
  EXPECT_EQ(DirectionCode(column[0]), 1);
  EXPECT_EQ(DirectionCode(column[1]), 1);
  EXPECT_FALSE(EndsLine(column[0]));
  EXPECT_TRUE(EndsLine(column[1]));
  EXPECT_EQ(column[0].baseLine, (100 + 142) / 2);

  // A wide gap with a rule drawn in it.
  CLetterCont apart = Store({At(kYama, 100, 100, 40, 40, POS_LINE_END), At(kKawa, 100, 200, 40, 40, POS_LINE_END)});
  CImage bw;
  ASSERT_TRUE(bw.CreateWhite({400, 400}, {300, 300}, 1));
  bw.Row(170)[115 / 8] = 0xFF;
  JoinVerticalColumns(apart, &bw);
  EXPECT_EQ(DirectionCode(apart[0]), 0);
}

TEST(PdfLetterRepairs, PiecesOfALineComeInReadingOrderWithWordEndsAtGaps) {
  // "cd" first, then "ab" far to its left, then "ef": each letter its own piece.
  CLetterCont letters = Store({At(u'c', 200, 0, 10, 20), At(u'd', 210, 0, 10, 20), At(u'a', 100, 0, 10, 20),
                               At(u'b', 110, 0, 10, 20), At(u'e', 220, 0, 10, 20, POS_LINE_END)});
  OrderLinePieces(letters);
  EXPECT_EQ(Codes(letters), u"abcde");
  EXPECT_TRUE(EndsWord(letters[1]));  // 80 pixels from b to c
  EXPECT_FALSE(EndsWord(letters[2]));
  EXPECT_TRUE(EndsLine(letters[4]));
  EXPECT_FALSE(EndsLine(letters[1]));

  // The last line without its end stays as it came.
  CLetterCont open = Store({At(u'b', 100, 0, 10, 20), At(u'a', 50, 0, 10, 20)});
  OrderLinePieces(open);
  EXPECT_EQ(Codes(open), u"ba");
}

TEST(PdfLetterRepairs, APieceThatOnlyTheFirstPassLeavesInPlaceIsOrderedToo) {
  CLetterCont letters =
      Store({At(u'b', 110, 0, 10, 20), At(u'a', 100, 0, 10, 20), At(u'c', 120, 0, 10, 20, POS_LINE_END)});
  OrderLinePieces(letters);
  EXPECT_EQ(Codes(letters), u"abc");
}

// Pieces that stand at one place along the line, as letters of a font without widths are drawn on one spot, keep the
// order in which the text layer gives them, across, down a column and upward.
TEST(PdfLetterRepairs, PiecesAtOnePlaceKeepTheirOrder) {
  constexpr int kAcross = 0, kColumn = 1, kUpward = 2;
  const struct {
    int direction;
    std::u16string_view expected;
  } kLines[] = {{kAcross, u"zxy"}, {kColumn, u"zxy"}, {kUpward, u"xyz"}};
  for (const auto& line : kLines) {
    // x and y on one spot, z before them along the line or the column, which an upward line reads last.
    const auto place = [&](char16_t code, int at, unsigned layout) {
      LETTER letter = line.direction == kAcross ? At(code, at, 0, 10, 20, layout) : At(code, 0, at, 20, 10, layout);
      SetDirectionCode(letter, line.direction);
      return letter;
    };
    CLetterCont letters = Store({place(u'x', 100, 0), place(u'y', 100, 0), place(u'z', 50, POS_LINE_END)});
    OrderLinePieces(letters);
    EXPECT_EQ(Codes(letters), line.expected) << "direction " << line.direction;
  }
}

// A layer's line may join the line beside a drop capital, the capital, whose box is as tall as its font, and the
// heading below that the box reaches into. Each row keeps its letters together, a raised letter stays in its row, and
// the capital stands first: sorted by their middles alone, "Res" and "wri" would run into each other.
TEST(PdfLetterRepairs, RowsOfOneLineKeepTheirLettersTogether) {
  CLetterCont letters = Store({At(u'w', 100, 100, 10, 20), At(u'r', 110, 100, 10, 20), At(u'i', 120, 100, 10, 20),
                               At(u'T', 60, 60, 30, 80), At(u's', 80, 130, 10, 20), At(u'R', 60, 130, 10, 20),
                               At(u'e', 70, 130, 10, 20), At(u'2', 90, 128, 12, 12, POS_LINE_END)});
  OrderLinePieces(letters);
  EXPECT_EQ(Codes(letters), u"TRes2wri");
  EXPECT_TRUE(EndsLine(letters[7]));
}

// A page of 2480 by 3508 pixels at 300 dpi whose pixels are not there: its letters are all it has.
// ---- Duplicates of a text layer drawn over itself

// Kept letters with extension records that hold their origins.
class PlacedLetters {
 public:
  void Add(char16_t code, POINT origin, int width, int height, float font_size) {
    LETTER letter = At(code, origin.x, origin.y, width, height);
    letter.fontSize = font_size;
    store_.CreateExt(letter).SetOrigin(origin);
    kept_.push_back(letter);
  }
  const CLetterCont& Store() const { return store_; }
  std::span<const LETTER> Kept() const { return kept_; }

 private:
  CLetterCont store_;
  std::vector<LETTER> kept_;
};

// Every pair compared, as a text layer's duplicates are defined.
int NaiveConflictingDuplicates(const CLetterCont& store, std::span<const LETTER> kept) {
  int count = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    for (size_t j = i + 1; j < kept.size(); ++j) {
      const LETTER &a = kept[i], &b = kept[j];
      if (a.ext == 0 || b.ext == 0 || a.code != b.code) continue;
      const POINT pa = store.GetExt(a).Origin(), pb = store.GetExt(b).Origin();
      if (5.0 * (std::abs(pa.x - pb.x) + std::abs(pa.y - pb.y)) > std::min(a.fontSize, b.fontSize)) continue;
      const RECT ba = Box(a), bb = Box(b);
      const bool cover = IsOverlapRects(ba, bb) && 2 * OverlapWidth(ba, bb) >= Width(BoundingBox(ba, bb)) &&
                         2 * OverlapHeight(ba, bb) >= Height(BoundingBox(ba, bb));
      if (!cover) ++count;
    }
  }
  return count;
}

TEST(PdfDuplicates, CountedAsEveryPairWouldBeCompared) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    PlacedLetters letters;
    const int spread = 4 + round * 3;
    std::uniform_int_distribution<int> place(100, 100 + spread), size(2, 30), code(0, round % 4);
    std::uniform_real_distribution<float> font(0, 80);
    for (int i = 0; i < 150; ++i) {
      letters.Add(static_cast<char16_t>(u'a' + code(random)), {place(random), place(random)}, size(random),
                  size(random), font(random));
    }
    const int naive = NaiveConflictingDuplicates(letters.Store(), letters.Kept());
    for (const int most : {0, naive / 2, naive - 1, naive, naive + 1}) {
      if (most < 0) continue;
      EXPECT_EQ(HasManyConflictingDuplicates(letters.Store(), letters.Kept(), most), naive > most)
          << "round " << round << ", " << naive << " duplicates, more than " << most;
    }
  }
}

TEST(PdfDuplicates, ALetterPiledOnItselfIsJudgedWithoutComparingEveryPair) {
  constexpr int kLetters = 300000;
  // Long lines of one letter: each letter's neighbours lie beyond a fifth of its size.
  constexpr int kPerLine = 10000;
  PlacedLetters lines;
  for (int i = 0; i < kLetters; ++i) lines.Add(u'B', {6 * (i % kPerLine), 120 * (i / kPerLine)}, 5, 50, 24);
  EXPECT_FALSE(HasManyConflictingDuplicates(lines.Store(), lines.Kept(), 0));
  // The same letter over and over at nearly one place, each covering the others: a layer drawn over itself.
  PlacedLetters pile;
  for (int i = 0; i < kLetters; ++i) pile.Add(u'B', {500 + i % 7, 500}, 40, 50, 24);
  EXPECT_TRUE(HasManyConflictingDuplicates(pile.Store(), pile.Kept(), kLetters / 2));
}

std::unique_ptr<CPage> LetterPage() {
  auto page = std::make_unique<CPage>();
  auto image = std::make_unique<CImage>();
  EXPECT_TRUE(image->Attach(tagIMAGE{.size = {2480, 3508}, .resolution = {300, 300}, .bits_per_pixel = 1}));
  page->Attach(II_ORIGINAL, std::move(image));
  page->SetPreprocFlags(Preproc::kNoPixels, Preproc::kNoPixels);
  page->SetPageDescriptor(LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
  return page;
}

// Lines of letters 30 pixels apart, from `top` down.
void AddParagraph(CLetterCont& letters, int left, int top, int lines, int length) {
  for (int line = 0; line < lines; ++line) {
    for (int i = 0; i < length; ++i) {
      letters.AddLetter(At(u'n', left + 20 * i, top + 40 * line, 18, 30, i + 1 == length ? POS_LINE_END : 0));
    }
  }
}

class PdfLetterZones : public testing::Test {
 protected:
  StartedLibrary library_;
};

TEST_F(PdfLetterZones, AParagraphIsOneZoneAndAWideRuleParts) {
  const auto page = LetterPage();
  CLetterCont letters;
  AddParagraph(letters, 200, 200, 4, 20);
  AddParagraph(letters, 200, 400, 3, 20);
  ASSERT_EQ(DecompPdf(*page, {.letters = &letters}), REC_OK);
  EXPECT_EQ(page->OCRZoneCount(), 1);

  RLINE rule{};
  rule.x1 = 0;
  rule.x2 = 1200;
  rule.y1 = rule.y2 = 365;
  rule.width = 4;
  rule.flags = RL_HORIZONTAL;
  page->InsertLine(0, rule);
  ASSERT_EQ(DecompPdf(*page, {.letters = &letters}), REC_OK);
  ASSERT_EQ(page->OCRZoneCount(), 2);
  EXPECT_EQ(page->OCRZone(0)->rect.bottom, 350);
  EXPECT_EQ(page->OCRZone(1)->rect.top, 400);
}

// A drop capital three lines high joins the zone of the paragraph beside it, also when the paragraph has only two
// lines and ends above the capital's base line.
TEST_F(PdfLetterZones, ADropCapitalJoinsTheZoneOfAParagraphShorterThanItself) {
  for (const int lines : {3, 2}) {
    SCOPED_TRACE(lines);
    const auto page = LetterPage();
    CLetterCont letters;
    LETTER capital = At(u'O', 120, 228, 70, 82);
    capital.fontSize = 30;
    letters.AddLetter(capital);
    AddParagraph(letters, 200, 200, lines, 20);
    ASSERT_EQ(DecompPdf(*page, {.letters = &letters}), REC_OK);
    EXPECT_EQ(page->OCRZoneCount(), 1);
  }
}

bool AnyZoneHolds(const CPage& page, POINT point) {
  return std::ranges::any_of(page.OCRZones(), [&](const auto& zone) { return Contains(zone->rect, point); });
}

// A glyph over 300 pixels high that holds letters within it is a frame drawn around them and takes no part. A drop
// capital of three lines is as high, and its box, as tall as its font, reaches into the heading above it without
// holding the heading's letters: it was dropped as a frame, and its word lost its first letter ("ind from").
TEST_F(PdfLetterZones, AFrameGlyphTakesNoPartButATallCapitalReachingIntoAHeadingDoes) {
  for (const bool frame : {true, false}) {
    SCOPED_TRACE(frame ? "frame" : "capital");
    const auto page = LetterPage();
    CLetterCont letters;
    AddParagraph(letters, 120, 100, 1, 8);
    const LETTER big = frame ? At(u'o', 100, 80, 900, 400) : At(u'W', 120, 110, 90, 320);
    letters.AddLetter(big);
    AddParagraph(letters, 230, 160, 3, 30);
    ASSERT_EQ(DecompPdf(*page, {.letters = &letters}), REC_OK);
    // Below the text, within the glyph.
    EXPECT_EQ(AnyZoneHolds(*page, frame ? POINT{990, 470} : POINT{165, 400}), !frame);
  }
}

// The last glyph of a line that starts on the page and runs past its right edge shows there: its zone takes in the
// part on the page, so that its letter is read with its line. A glyph wholly beyond the edge stays out.
TEST_F(PdfLetterZones, AGlyphRunningPastThePageEdgeIsZonedWithItsLine) {
  constexpr int kPageWidth = 2480;
  const auto page = LetterPage();
  CLetterCont letters;
  AddParagraph(letters, 200, 200, 2, 20);
  for (int x = 600; x < kPageWidth - 20; x += 20) letters.AddLetter(At(u'n', x, 280, 18, 30));
  const LETTER cut = At(u'h', kPageWidth - 8, 280, 18, 30, POS_LINE_END);
  letters.AddLetter(cut);
  letters.AddLetter(At(u'x', kPageWidth + 40, 280, 18, 30, POS_LINE_END));
  ASSERT_EQ(DecompPdf(*page, {.letters = &letters}), REC_OK);
  int reach = 0;
  for (const auto& zone : page->OCRZones()) {
    for (const RECT& rect : zone->Rects()) {
      if (rect.top <= cut.top && rect.bottom >= cut.top + cut.height) reach = std::max(reach, rect.right);
    }
  }
  EXPECT_EQ(reach, kPageWidth);
}

TEST_F(PdfLetterZones, ALineGapGivesAShapeOfThreeRectangles) {
  const auto page = LetterPage();
  CLetterCont letters;
  AddParagraph(letters, 200, 200, 1, 20);
  AddParagraph(letters, 260, 250, 1, 20);
  ASSERT_EQ(DecompPdf(*page, {.letters = &letters}), REC_OK);
  ASSERT_EQ(page->OCRZoneCount(), 1);
  const std::span<const RECT> shape = page->OCRZone(0)->Rects();
  ASSERT_EQ(shape.size(), 3u);
  EXPECT_EQ(shape[1], (RECT{260, 230, 598, 250}));
}

TEST_F(PdfLetterZones, TurnedTextKeepsItsAutomaticZoneOnAPageWithoutBackground) {
  const auto page = LetterPage();
  page->SetPageDescriptor(LZ_COLUMN_NO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
  CZone automatic;
  automatic.type = ZT_AUTO;
  automatic.rect = {80, 900, 200, 1500};
  ASSERT_TRUE(page->InsertUserZone(0, automatic));
  CLetterCont letters;
  for (int i = 0; i < 10; ++i) {
    letters.AddLetter(At(u'n', 120, 1400 - 30 * i, 30, 28, POS_DIR_UPWARD | (i == 9 ? POS_LINE_END : 0)));
  }
  ASSERT_EQ(DecompPdf(*page, {.letters = &letters}), REC_OK);
  ASSERT_EQ(page->OCRZoneCount(), 1);
  const CZone& zone = *page->OCRZone(0);
  EXPECT_EQ(zone.type, ZT_LEFTTEXT);
  EXPECT_EQ(zone.u_zone_ind, 0);
  EXPECT_TRUE(Inside(zone.rect, RECT{120, 1130, 150, 1428}));
}

TEST_F(PdfLetterZones, ALayerWithManyMisplacedDuplicatesOverABackgroundIsNotZonedFromItsLetters) {
  const auto page = LetterPage();
  auto background = std::make_unique<CImage>();
  ASSERT_TRUE(background->Attach(tagIMAGE{.size = {2480, 3508}, .resolution = {300, 300}, .bits_per_pixel = 1}));
  page->Attach(II_BGLAYER, std::move(background));
  // Sixty lines far apart, each a block; in `doubled` of them the first letter is drawn again at its origin, shifted.
  const auto layer = [](int doubled) {
    CLetterCont letters;
    for (int line = 0; line < 60; ++line) {
      const int top = 100 + 55 * line;
      for (int i = 0; i < 3; ++i) {
        LETTER letter = At(u'n', 200 + 20 * i, top, 18, 30, i == 2 ? POS_LINE_END : 0);
        letters.CreateExt(letter).SetOrigin({200 + 20 * i, top + 30});
        letters.AddLetter(letter);
        if (i > 0 || line >= doubled) continue;
        LETTER shifted = At(u'n', 210, top, 18, 30);
        letters.CreateExt(shifted).SetOrigin({201, top + 30});
        letters.AddLetter(shifted);
      }
    }
    return letters;
  };
  const int zones_of_letters = [&] {
    CLetterCont letters = layer(31);
    EXPECT_EQ(DecompPdf(*page, {.noExtras = true, .letters = &letters}), REC_OK);
    return page->OCRZoneCount();
  }();
  EXPECT_GT(zones_of_letters, 0);
  CLetterCont few = layer(30);
  EXPECT_EQ(DecompPdf(*page, {.letters = &few}), REC_OK);
  EXPECT_GT(page->OCRZoneCount(), 0);
  CLetterCont many = layer(31);
  DecompPdf(*page, {.letters = &many});
  EXPECT_EQ(page->OCRZoneCount(), 0);
}

TEST_F(PdfLetterZones, CountingGivesTheBlocksAndTheirBound) {
  const auto page = LetterPage();
  CLetterCont letters;
  AddParagraph(letters, 200, 200, 3, 10);
  int blocks = -1;
  RECT bounds{};
  ASSERT_EQ(DecompPdf(*page, {.blockCount = &blocks, .textBounds = &bounds, .letters = &letters}), REC_OK);
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(bounds, (RECT{200, 200, 398, 310}));
  EXPECT_EQ(page->OCRZoneCount(), 0);

  CLetterCont spaces = Store({At(u' ', 10, 10, 5, 5)});
  EXPECT_EQ(DecompPdf(*page, {.letters = &spaces}), REC_OK);
  const CLetterCont none;
  EXPECT_EQ(DecompPdf(*page, {.letters = &none}), ZONE_NOTFOUND_WARN);
}

TEST_F(PdfLetterZones, BlocksWithoutLatinLettersJoinTheirNeighbourInPairs) {
  // Four CJK characters stepping down a line, each sharing too little of its height with the one before to continue
  // its block: side by side they join, two by two.
  const auto page = LetterPage();
  constexpr char16_t kYama = 0x5C71;
  CLetterCont letters;
  for (int i = 0; i < 4; ++i) letters.AddLetter(At(kYama, 100 + 50 * i, 100 + 31 * i, 40, 40));
  int blocks = -1;
  RECT bounds{};
  ASSERT_EQ(DecompPdf(*page, {.blockCount = &blocks, .textBounds = &bounds, .letters = &letters}), REC_OK);
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(bounds, (RECT{100, 100, 290, 233}));
}

}  // namespace
}  // namespace velmora::test
