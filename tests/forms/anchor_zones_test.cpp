/*
 * Checks the public calls that create, change, read and save anchor zones on a page. The fixture
 * paints two lines of text, and the tests insert zones through the C interface and look at the
 * result through the same interface or directly on the page object. A new anchor covers the whole
 * image and has no text until an update reads the page inside a given rectangle and fits the zone
 * to what it found. Changing an anchor's role also resets its drift, and a refused call leaves the
 * zone as it was. The last test covers the conversion of letters to text lines.
 */
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/zone_calls.h>

#include <string>

#include "forms/template/anchor_zones.h"
#include "forms/template/form_template.h"
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/zones/zone.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// The page is made from the painter, so everything has to be painted before PageOf. title_ keeps
// the rectangle of the title for comparison with the fitted zone.
class AnchorZones : public testing::Test {
 protected:
  AnchorZones() : painter_(1600, 1200) {
    title_ = painter_.Line(200, 300, "INVOICE", {.points = 24});
    painter_.Line(200, 700, "Customer number", {.points = 12});
    page_ = test::PageOf(painter_);
  }

  HPAGE Page() const { return page_.get(); }
  int Count() const { return page_->UserZoneCount(); }

  test::StartedLibrary library_;
  test::PagePainter painter_;
  RECT title_;
  std::unique_ptr<CPage> page_;
};

TEST_F(AnchorZones, InsertionIndexesAndKinds) {
  EXPECT_EQ(kRecInsertAnchorZone(0, Page(), AC_TEXT, AT_POSITIONAL, -1), REC_OK);
  // Both -1 and the current count add the zone at the end.
  EXPECT_EQ(kRecInsertAnchorZone(0, Page(), AC_BARCODE, AT_SELECTOR, Count()), REC_OK);
  EXPECT_EQ(kRecInsertAnchorZone(0, Page(), AC_TEXT, AT_POSITIONAL, -2), ZONE_INDEX_ERR);
  EXPECT_EQ(kRecInsertAnchorZone(0, Page(), AC_LINE, AT_POSITIONAL, 0), API_PARAMETER_ERR);
  // Content and index are both wrong here. The error is the one for the content, so that is
  // checked before the index.
  EXPECT_EQ(kRecInsertAnchorZone(0, Page(), 7, AT_POSITIONAL, -2), API_PARAMETER_ERR);
  ASSERT_EQ(Count(), 2);
  int content = -1, role = -1;
  // When reading, -1 names the last zone.
  ASSERT_EQ(kRecGetAnchorInfo(Page(), -1, &content, &role), REC_OK);
  EXPECT_EQ(content, AC_BARCODE);
  EXPECT_EQ(role, AT_SELECTOR);
  EXPECT_EQ(page_->UserZone(0)->rect, (RECT{0, 0, 1600, 1200}));

  ZONE field;
  kRecInitZone(&field);
  field.rect = {10, 10, 100, 100};
  ASSERT_EQ(kRecInsertZone(Page(), II_CURRENT, &field, -1), REC_OK);
  ASSERT_EQ(kRecGetAnchorInfo(Page(), -1, &content, &role), REC_OK);
  // A field zone is not an error for this call: it answers with no content and role 4.
  EXPECT_EQ(content, AC_NONE);
  EXPECT_EQ(role, 4);
}

// A new anchor's drift is an inch, or for a check anchor a thirtieth of one in whole pixels, so that the template
// check finds the default drift of a check anchor suitable at every resolution.
TEST(AnchorZoneDrift, ANewAnchorDriftsByPartsOfAnInch) {
  const test::StartedLibrary library;
  // The page has 200 dpi, so an inch is 200 pixels and a thirtieth 6.67, cut down to 6.
  const test::PagePainter painter(800, 600, 200);
  const std::unique_ptr<CPage> page = test::PageOf(painter);
  ASSERT_EQ(kRecInsertAnchorZone(0, page.get(), AC_TEXT, AT_CHECK, -1), REC_OK);
  ASSERT_EQ(kRecInsertAnchorZone(0, page.get(), AC_TEXT, AT_POSITIONAL, -1), REC_OK);
  SIZE drift{};
  ASSERT_EQ(kRecGetAnchorDrift(page.get(), II_BW, 0, &drift), REC_OK);
  EXPECT_EQ(drift, (SIZE{6, 6}));  // 200 / 30, not 48 twips rounded up to 7 pixels
  ASSERT_EQ(kRecGetAnchorDrift(page.get(), II_BW, 1, &drift), REC_OK);
  EXPECT_EQ(drift, (SIZE{200, 200}));
}

TEST_F(AnchorZones, RolesFlagsAndTexts) {
  ASSERT_EQ(kRecInsertAnchorZone(0, Page(), AC_TEXT, AT_REFERENCE, -1), REC_OK);
  ZONE field;
  kRecInitZone(&field);
  field.rect = {10, 10, 100, 100};
  ASSERT_EQ(kRecInsertZone(Page(), II_CURRENT, &field, -1), REC_OK);
  const int references[] = {0, 0, -1, -1};
  // Zone 1 now uses anchor 0 as its reference, which blocks the change to a check anchor until the
  // references are cleared below.
  ASSERT_EQ(kRecSetZoneRefAnchors(Page(), 1, RAM_TWO, references), REC_OK);
  EXPECT_EQ(kRecSetAnchorType(Page(), 0, AT_CHECK), API_PARAMETER_ERR);  // zone 1 names it for y

  ASSERT_EQ(kRecSetZoneRefAnchors(Page(), 1, RAM_NONE, references), REC_OK);
  ASSERT_EQ(kRecSetAnchorType(Page(), 0, AT_CHECK), REC_OK);
  SIZE drift{};
  ASSERT_EQ(kRecGetAnchorDrift(Page(), II_CURRENT, 0, &drift), REC_OK);
  EXPECT_EQ(drift, (SIZE{10, 10}));  // a thirtieth of an inch at 300 dpi
  // Going back to a positional anchor puts the drift back to a full inch, so a drift set by hand
  // has to be set after the role.
  ASSERT_EQ(kRecSetAnchorType(Page(), 0, AT_POSITIONAL), REC_OK);
  ASSERT_EQ(kRecGetAnchorDrift(Page(), II_CURRENT, 0, &drift), REC_OK);
  EXPECT_EQ(drift, (SIZE{300, 300}));

  // Flags 0 and 2 are refused, and flag 1 is accepted.
  EXPECT_EQ(kRecSetAnchorFlag(Page(), 0, 0, 1), API_PARAMETER_ERR);
  EXPECT_EQ(kRecSetAnchorFlag(Page(), 0, 2, 1), API_PARAMETER_ERR);
  ASSERT_EQ(kRecSetAnchorFlag(Page(), 0, 1, 1), REC_OK);
  int value = 0;
  ASSERT_EQ(kRecGetAnchorFlag(Page(), 0, 1, &value), REC_OK);
  EXPECT_EQ(value, 1);
  // A value other than 0 or 1 is accepted without an error, but 7 reads back as 0.
  ASSERT_EQ(kRecSetAnchorFlag(Page(), 0, 1, 7), REC_OK);
  ASSERT_EQ(kRecGetAnchorFlag(Page(), 0, 1, &value), REC_OK);
  EXPECT_EQ(value, 0);

  // The pointer starts with a value that isn't null, so the null below must have been written by
  // the call.
  WCHAR* text = reinterpret_cast<WCHAR*>(this);
  ASSERT_EQ(kRecGetAnchorText(Page(), 0, &text), REC_OK);
  EXPECT_EQ(text, nullptr);
  // An unset pattern comes back as an allocated empty string, unlike an unset text, which comes
  // back as null. The caller has to free it.
  ASSERT_EQ(kRecGetAnchorRegExp(Page(), 0, &text), REC_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[0], 0);
  kRecFree(text);
  EXPECT_EQ(kRecGetAnchorText(Page(), 1, &text), API_PARAMETER_ERR);  // a field zone

  ASSERT_EQ(kRecSetAnchorRegExp(Page(), 0, u"INV[A-Z]+"), REC_OK);
  ASSERT_EQ(kRecSetAnchorText(Page(), 0, u"INVOICE"), REC_OK);
  // The text outlives the change from a text to a barcode anchor.
  ASSERT_EQ(kRecSetAnchorContent(Page(), 0, AC_BARCODE), REC_OK);
  ASSERT_EQ(kRecGetAnchorText(Page(), 0, &text), REC_OK);
  EXPECT_EQ(std::u16string_view(text), u"INVOICE");
  kRecFree(text);
  ASSERT_EQ(kRecSetAnchorContent(Page(), 0, AC_BITMAP), REC_OK);
  int content = -1, role = -1;
  ASSERT_EQ(kRecGetAnchorInfo(Page(), 0, &content, &role), REC_OK);
  EXPECT_EQ(content, AC_BITMAP);
  EXPECT_EQ(role, AT_POSITIONAL);
  EXPECT_EQ(kRecSetAnchorContent(Page(), 0, AC_LETTERS), API_PARAMETER_ERR);
}

TEST_F(AnchorZones, AnUpdateReadsTheTextAndFitsTheZoneToIt) {
  ASSERT_EQ(kRecInsertAnchorZone(0, Page(), AC_TEXT, AT_POSITIONAL, -1), REC_OK);
  // The rectangle leaves 60 pixels beside the title and 40 above and below it. The second painted
  // line stays outside, so "INVOICE" is all that is read, and the zone then shrinks to the title
  // within 3 pixels.
  const RECT around = Inflate(title_, 60, 40);
  ASSERT_EQ(kRecUpdateAnchorZone(0, Page(), II_CURRENT, &around, 0), REC_OK);
  WCHAR* text = nullptr;
  ASSERT_EQ(kRecGetAnchorText(Page(), 0, &text), REC_OK);
  EXPECT_EQ(std::u16string_view(text), u"INVOICE");
  kRecFree(text);
  const RECT fitted = page_->UserZone(0)->rect;
  EXPECT_NEAR(fitted.left, title_.left, 3);
  EXPECT_NEAR(fitted.top, title_.top, 3);
  EXPECT_NEAR(fitted.right, title_.right, 3);
  EXPECT_NEAR(fitted.bottom, title_.bottom, 3);
}

// What the library saves it loads: a template whose anchors are a text and a picture of the same title.
TEST_F(AnchorZones, ATemplateOfTextAndBitmapAnchorsLoadsAgain) {
  const RECT around = Inflate(title_, 60, 40);
  for (const int content : {AC_TEXT, AC_BITMAP}) {
    ASSERT_EQ(kRecInsertAnchorZone(0, Page(), content, AT_POSITIONAL, -1), REC_OK);
    // The zone was just added at the end, so its index is the count less one.
    ASSERT_EQ(kRecUpdateAnchorZone(0, Page(), II_CURRENT, &around, Count() - 1), REC_OK);
  }
  const test::TempFolder folder;
  const std::string path = folder.Path("both.zon");
  ASSERT_EQ(kRecSaveFormTemplateU8(0, Page(), path.c_str()), REC_OK);
  HFORMTEMPLATE loaded = nullptr;
  ASSERT_EQ(kRecLoadFormTemplateU8(0, &loaded, path.c_str()), REC_OK);
  // made refers to the loaded template itself, so it must not be used once the handle is freed at
  // the end.
  const CFormTemplate& made = *CFormTemplate::CheckHandle(loaded);
  ASSERT_EQ(made.AnchorCount(), 2);
  EXPECT_EQ(made.anchorZones[0]->GetAnchorInfo()->GetType(), AC_TEXT);
  EXPECT_EQ(made.anchorZones[1]->GetAnchorInfo()->GetType(), AC_BITMAP);
  EXPECT_EQ(kRecFreeFormTemplate(loaded), REC_OK);
}

// A zone that cannot take the update keeps its rectangle.
TEST_F(AnchorZones, ARefusedUpdateLeavesTheZoneAlone) {
  ZONE field;
  kRecInitZone(&field);
  field.rect = {10, 10, 100, 100};
  ASSERT_EQ(kRecInsertZone(Page(), II_CURRENT, &field, -1), REC_OK);
  const RECT elsewhere = {500, 500, 900, 700};
  // Zone 0 is a field, not an anchor, so the update is refused for its kind. Index 3 below fails
  // because there is no such zone.
  EXPECT_EQ(kRecUpdateAnchorZone(0, Page(), II_CURRENT, &elsewhere, 0), API_PARAMETER_ERR);
  EXPECT_EQ(page_->UserZone(0)->rect, field.rect);
  EXPECT_EQ(kRecUpdateAnchorZone(0, Page(), II_CURRENT, &elsewhere, 3), ZONE_INDEX_ERR);

  // A rectangle past the image's edge is refused as a rectangle, and the anchor keeps the one it had.
  ASSERT_EQ(kRecInsertAnchorZone(0, Page(), AC_TEXT, AT_POSITIONAL, -1), REC_OK);
  const RECT around = Inflate(title_, 60, 40);
  ASSERT_EQ(kRecUpdateAnchorZone(0, Page(), II_CURRENT, &around, 1), REC_OK);
  const RECT kept = page_->UserZone(1)->rect;
  // The right edge at 1700 passes the image's width of 1600.
  const RECT past_the_edge = {1400, 900, 1700, 1100};
  EXPECT_EQ(kRecUpdateAnchorZone(0, Page(), II_CURRENT, &past_the_edge, 1), ZONE_RECT_ERR);
  EXPECT_EQ(page_->UserZone(1)->rect, kept);
}

TEST(AnchorTextLines, BlocksLineEndsAndEscapes) {
  // Makes a letter of 10 by 20 pixels with its top at 0, so a letter at 40 covers 40 to 50.
  const auto letter = [](char16_t code, uint16_t layout = 0, uint16_t left = 0) {
    LETTER made{};
    made.code = code;
    made.layout = layout;
    made.left = left;
    made.width = 10;
    made.height = 20;
    return made;
  };
  const LETTER escaped[] = {letter(u'a'), letter(u'\\'), letter(9), letter(u'b')};
  // With escaping on, a backslash is doubled and the control code 9 is spelled out as the four
  // characters \x09, so the text can be told apart from its escapes.
  auto records = LettersToTextLines(escaped, true);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, u"a\\\\\\x09b");

  // The paragraph end on "y" closes the first record. "z" starts a new one, whose rectangle covers
  // that letter alone.
  const LETTER blocks[] = {letter(u'x', 0, 5), letter(u'y', POS_PARA_END, 20), letter(u'z', 0, 40)};
  records = LettersToTextLines(blocks, false);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].text, u"xy");
  EXPECT_EQ(records[1].rect, (RECT{40, 0, 50, 20}));

  // A line end adds a newline after "a", while a blank with a line end turns into the newline
  // itself. Without escaping, control code 1 becomes U+FFFD.
  const LETTER lines[] = {letter(u'a', POS_LINE_END), letter(u' ', POS_LINE_END), letter(1)};
  EXPECT_EQ(LettersToTextLines(lines, false)[0].text, u"a\n\n\uFFFD");
  EXPECT_TRUE(LettersToTextLines({}, false).empty());

  for (char16_t code : std::u16string_view(u" -.:;_`{|}~"))
    EXPECT_TRUE(IsAnchorSeparator(code)) << static_cast<int>(code);
  // These characters border on the separator ranges or are plain letters and digits, so a range
  // that is one too wide would show here.
  for (char16_t code : std::u16string_view(u"0aZ@[")) EXPECT_FALSE(IsAnchorSeparator(code)) << static_cast<int>(code);
}

}  // namespace
}  // namespace velmora
