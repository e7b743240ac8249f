#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/zone_calls.h>

#include <string>

#include "page/anchors/anchor.h"
#include "page/images/new_page.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/format.h"
#include "tests/forms/template_page.h"
#include "tests/support/layouts.h"
#include "tests/support/page_painter.h"

namespace velmora {
namespace {

class TemplateCheck : public test::TemplatePageTest {
 protected:
  std::unique_ptr<CAnchor> Text(std::u16string_view text) {
    auto anchor = std::make_unique<CTextAnchor>();
    anchor->SetText(text);
    return anchor;
  }

  // The findings recorded by the check, as the error list shows them.
  std::string Check(RECERR expected) {
    ResetErrors();
    EXPECT_EQ(kRecCheckFormTemplate(0, page_.get()), expected);
    return ThreadError().xml;
  }
  static bool Holds(const std::string& findings, RECERR code, int zone = -1) {
    const std::string entry = Format("code=\"0x%08X\"", code);
    for (size_t at = findings.find(entry); at != std::string::npos; at = findings.find(entry, at + 1)) {
      const size_t end = findings.find('\n', at);
      const std::string line = findings.substr(at, end == std::string::npos ? end : end - at);
      // The information text of a finding is escaped inside the list's own attribute.
      if (zone < 0 || line.find(Format("zoneindex=&#34;%d&#34;", zone)) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(TemplateCheck, APageWithoutZonesOrAnchors) {
  EXPECT_TRUE(Holds(Check(ZONE_NOTFOUND_ERR), ZONE_NOTFOUND_ERR));
  AddZone(ZT_FLOW, {100, 100, 600, 200});
  const std::string findings = Check(REC_OK);
  EXPECT_TRUE(Holds(findings, IMG_NOANCHORS_ERR));
  EXPECT_TRUE(Holds(findings, IMG_UNANCHOREDFIELD_WARN));
}

TEST_F(TemplateCheck, AnIgnoreZoneWithoutAnAnchorIsNoField) {
  // Ignore zones without anchors beside an anchor: the template still has no field, and no field lacks an anchor.
  const int ignored = AddZone(ZT_IGNORE, {100, 1000, 600, 1100});
  AddAnchor({100, 100, 600, 200}, Text(u"Customer"), AT_REFERENCE);
  std::string findings = Check(REC_OK);
  EXPECT_TRUE(Holds(findings, IMG_NOFIELDS_WARN));
  EXPECT_FALSE(Holds(findings, IMG_UNANCHOREDFIELD_WARN, ignored));
  // A field beside them lacks an anchor: only the field is named.
  const int field = AddZone(ZT_FLOW, {1000, 1500, 1400, 1600});
  findings = Check(REC_OK);
  EXPECT_FALSE(Holds(findings, IMG_NOFIELDS_WARN));
  EXPECT_TRUE(Holds(findings, IMG_UNANCHOREDFIELD_WARN, field));
  EXPECT_FALSE(Holds(findings, IMG_UNANCHOREDFIELD_WARN, ignored));
}

TEST_F(TemplateCheck, SpreadLengthsAndDrifts) {
  AddZone(ZT_FLOW, {1000, 1500, 1400, 1600});
  // Three positional anchors, one of them short; a letter anchor has no text to be short.
  AddAnchor({100, 100, 600, 200}, Text(u"Form"), AT_POSITIONAL);
  AddAnchor({1800, 100, 2300, 200}, Text(u"Customer"), AT_POSITIONAL);
  const int letters = AddAnchor({100, 3000, 600, 3100}, std::make_unique<CLetterAnchor>(), AT_POSITIONAL);
  const int check = AddAnchor({1800, 3000, 2300, 3100}, Text(u"Signature"), AT_CHECK);
  page_->GetUserZoneAnchorInfo(check)->SetDrift({11, 10}, {300, 300});
  const int reference = AddAnchor({1000, 1000, 1400, 1100}, Text(u"Reference"), AT_REFERENCE);

  const std::string findings = Check(REC_OK);  // the test search of a blank page finds no anchor, which it records
  EXPECT_TRUE(Holds(findings, IMG_TOOFEWANCHORS_WARN));
  EXPECT_TRUE(Holds(findings, IMG_SHORTANCHOR_WARN, 1));
  EXPECT_FALSE(Holds(findings, IMG_SHORTANCHOR_WARN, letters));
  EXPECT_TRUE(Holds(findings, IMG_ANCHORDRIFT_WARN, check));
  EXPECT_TRUE(Holds(findings, IMG_UNUSEDANCHOR_WARN, reference));
  EXPECT_FALSE(Holds(findings, IMG_ANCHORCONTENT_ERR));
}

TEST_F(TemplateCheck, FourCornersAndAnUnsearchableAnchor) {
  for (const RECT& rect :
       {RECT{100, 100, 600, 200}, RECT{1800, 100, 2300, 200}, RECT{100, 3000, 600, 3100}, RECT{1800, 3000, 2300, 3100}})
    AddAnchor(rect, Text(u"Corner text"), AT_POSITIONAL);
  AddZone(ZT_FLOW, {1000, 1500, 1400, 1600});
  const int bitmap = AddAnchor({1000, 1000, 1400, 1100}, std::make_unique<CBitmapAnchor>(), AT_POSITIONAL);
  const std::string findings = Check(REC_OK);  // no test search with a bitmap anchor
  EXPECT_FALSE(Holds(findings, IMG_ANCHORSPREAD_WARN));
  EXPECT_TRUE(Holds(findings, IMG_ANCHORCONTENT_ERR, bitmap));

  // Only selector anchors: nothing to search with.
  page_->FreeUserZoneBuffer();
  AddZone(ZT_FLOW, {1000, 1500, 1400, 1600});
  AddAnchor({100, 100, 600, 200}, Text(u"Selector"), AT_SELECTOR);
  Check(REC_OK);
}

// The corner thirds are whole pixels counted from the edge: on an image 2402 pixels wide the right third begins after
// pixel 1601 (2 x 2402 / 3), not after 1600 (twice a third).
TEST_F(TemplateCheck, AnAnchorOnTheBorderOfTheRightThirdMarksNoCorner) {
  ASSERT_EQ(ImgNewPage({2402, 3302}, kResolution, 1, &page_), REC_OK);
  for (const RECT& rect : {RECT{100, 100, 600, 200}, RECT{100, 3000, 600, 3100}, RECT{1800, 3000, 2300, 3100}})
    AddAnchor(rect, Text(u"Corner text"), AT_POSITIONAL);
  AddZone(ZT_FLOW, {1000, 1500, 1400, 1600});
  const int border = AddAnchor({1591, 100, 1611, 200}, Text(u"Corner text"), AT_POSITIONAL);
  EXPECT_TRUE(Holds(Check(REC_OK), IMG_ANCHORSPREAD_WARN));
  page_->GetUserZoneAnchorInfo(border)->refPoint = RefPointRule::kTopRight;  // its point at x 1611
  EXPECT_FALSE(Holds(Check(REC_OK), IMG_ANCHORSPREAD_WARN));
}

// The contents of every anchor are judged before the reference anchors that no zone uses.
TEST_F(TemplateCheck, ContentFindingsComeBeforeUnusedReferences) {
  AddZone(ZT_FLOW, {1000, 1500, 1400, 1600});
  const int reference = AddAnchor({1000, 1000, 1400, 1100}, Text(u"Reference"), AT_REFERENCE);
  const int shorter = AddAnchor({100, 100, 600, 200}, Text(u"Form"), AT_POSITIONAL);
  const std::string findings = Check(REC_OK);
  ASSERT_TRUE(Holds(findings, IMG_SHORTANCHOR_WARN, shorter));
  ASSERT_TRUE(Holds(findings, IMG_UNUSEDANCHOR_WARN, reference));
  EXPECT_LT(findings.find(Format("code=\"0x%08X\"", IMG_SHORTANCHOR_WARN)),
            findings.find(Format("code=\"0x%08X\"", IMG_UNUSEDANCHOR_WARN)));
}

// The test search reads the template's own page: an anchor text printed twice within its drift is ambiguous.
TEST(TemplateCheckSearch, AnAnchorTextPrintedTwiceNearItsPlaceIsReported) {
  const test::StartedLibrary library;
  test::PagePainter painter(2000, 2600);
  const RECT first = painter.Line(200, 400, "Reference number", {.points = 14});
  painter.Line(200, 560, "Reference number", {.points = 14});
  const RECT unique = painter.Line(1200, 2300, "Signature of witness", {.points = 14});
  const std::unique_ptr<CPage> page = test::PageOf(painter);
  for (const RECT& rect : {first, unique}) {
    ASSERT_EQ(kRecInsertAnchorZone(0, page.get(), ANCHOR_CONTENT_TEXT, ANCHOR_TYPE_POSITIONAL, -1), REC_OK);
    const RECT around = {rect.left - 10, rect.top - 10, rect.right + 10, rect.bottom + 10};
    ASSERT_EQ(kRecUpdateAnchorZone(0, page.get(), II_CURRENT, &around, -1), REC_OK);
  }
  ZONE field;
  kRecInitZone(&field);
  field.rect = {800, 1200, 1600, 1300};
  ASSERT_EQ(kRecInsertZone(page.get(), II_CURRENT, &field, -1), REC_OK);

  ResetErrors();
  EXPECT_EQ(kRecCheckFormTemplate(0, page.get()), REC_OK);
  const std::string findings = ThreadError().xml;
  EXPECT_NE(findings.find(Format("code=\"0x%08X\"", IMG_REPEATEDANCHOR_WARN)), std::string::npos) << findings;
  EXPECT_NE(findings.find("zoneindex=&#34;0&#34;"), std::string::npos);
  EXPECT_EQ(findings.find("zoneindex=&#34;1&#34;"), std::string::npos) << findings;
}

}  // namespace
}  // namespace velmora
