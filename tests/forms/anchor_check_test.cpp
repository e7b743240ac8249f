/*
 * Checks the test that a template's anchors undergo against the letters read from its own page. A
 * fixture makes a template with an area, the tests place letters in it, and CheckTemplateAnchors
 * compares the two. Findings about single anchors go into each anchor's checkStatus and the
 * thread's error record, while the call itself can still return REC_OK. A test therefore has to
 * look in all three places.
 */
#include "forms/template/anchor_check.h"

#include <gtest/gtest.h>

#include <memory>

#include "page/page.h"
#include "support/error.h"
#include "tests/forms/template_fixture.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

class AnchorCheckTest : public testing_forms::TemplateWithArea {
 protected:
  // Errors are cleared first, so ThreadError afterwards holds what this check reported and nothing
  // from building the template. The check covers template 0, the one that Make built.
  RECERR Check() {
    ResetErrors();
    return CheckTemplateAnchors(page, collection, 0);
  }
  const ANCHORDATA& Data(int anchor) { return *Entry().anchorZones[anchor]->GetAnchorInfo()->data; }

  test::StartedLibrary library{1};
  CPage page;
};

TEST_F(AnchorCheckTest, ARepeatedTextNamesItsZoneAndTheOtherPlace) {
  Make(TemplateBuilder()
           .Add(TextAnchorZone({100, 100, 150, 120}, u"Total"))
           .Add(TextAnchorZone({100, 800, 170, 820}, u"Invoice")));
  // Both anchors get the same drift, since giving it to just one of them brings a warning about
  // mixed drifts, as the next test shows.
  for (CZone* zone : Entry().anchorZones) zone->GetAnchorInfo()->SetDrift({-1, -1}, {300, 300});
  Letters(u"Total", 100, 100);
  Letters(u"Invoice", 100, 800);
  // The second "Total" lies far from its zone at 100, 100, yet it still makes the anchor
  // ambiguous.
  Letters(u"Total", 600, 1500);
  EXPECT_EQ(Check(), REC_OK);
  EXPECT_EQ(Data(0).checkStatus, IMG_REPEATEDANCHOR_WARN);
  EXPECT_EQ(Data(1).checkStatus, REC_OK);
  const std::string& xml = ThreadError().xml;
  // The quotes around the values are themselves escaped in the XML, so the search must use &#34;
  // and not a plain quote.
  EXPECT_NE(xml.find("zoneindex=&#34;0&#34;"), std::string::npos) << xml;
  EXPECT_NE(xml.find("left=&#34;600&#34;"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("0x0004C729"), std::string::npos);
}

TEST_F(AnchorCheckTest, MixedDriftsAndMissingTextsAreReported) {
  Make(TemplateBuilder()
           .Add(TextAnchorZone({100, 100, 150, 120}, u"Total"))
           .Add(TextAnchorZone({100, 800, 170, 820}, u"Invoice")));
  Entry().anchorZones[0]->GetAnchorInfo()->SetDrift({-1, -1}, {300, 300});
  Letters(u"Total", 100, 100);
  EXPECT_EQ(Check(), REC_OK);
  // "Invoice" has no letters on the page, which marks that anchor but doesn't fail the check. The
  // mixed drift is the last error recorded.
  EXPECT_EQ(Data(1).checkStatus, IMG_SHORTANCHOR_WARN);
  EXPECT_EQ(ThreadError().last, IMG_MIXEDDRIFT_WARN);
}

TEST_F(AnchorCheckTest, AnAreaWithoutLettersEndsTheCheck) {
  Make(TemplateBuilder().Add(TextAnchorZone({100, 100, 150, 120}, u"Total")));
  // With no letters in the area at all, the call returns an error instead of a warning on the
  // anchor.
  EXPECT_EQ(Check(), IMG_EMPTYANCHOR_ERR);
}

TEST_F(AnchorCheckTest, AnchorsWithoutAnAreaArePassedOver) {
  Make(TemplateBuilder().Add(TextAnchorZone({100, 100, 150, 120}, u"Total")));
  // Index -1 means the anchor has no area. It is skipped with a clean status, although the same
  // template without letters fails when the area is there.
  Entry().anchorZones[0]->GetAnchorInfo()->data->areaIndex = -1;
  EXPECT_EQ(Check(), REC_OK);
  EXPECT_EQ(Data(0).checkStatus, REC_OK);
  EXPECT_EQ(CheckTemplateAnchors(page, collection, 4), PAGE_HANDLE_ERR);
}

}  // namespace
}  // namespace velmora
