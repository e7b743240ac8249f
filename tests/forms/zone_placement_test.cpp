/*
 * Checks how a field zone is placed on the page from the reference anchors found there. The
 * fixture puts the same three zones on the template and on the page; a test reports anchors
 * through Found, which fills result_ and moves the page's anchor zones, and then calls Place.
 * PlaceZoneByRefAnchors returns the new rectangle and may also mark the field zone on the page as
 * not to be read.
 */
#include <gtest/gtest.h>

#include "forms/match/match_template.h"
#include "forms/register/zone_placement.h"
#include "geometry/rect.h"
#include "geometry/transform/transform.h"
#include "page/images/new_page.h"
#include "page/page.h"
#include "tests/forms/template_fixture.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using testing_forms::FieldZone;
using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

// Zone indices, in the order the constructor adds the zones. The page receives them in the same
// order, so one index serves both.
constexpr int kFirstAnchorZone = 0, kSecondAnchorZone = 1, kFieldZone = 2;
constexpr RECT kFirstAnchor = {100, 100, 300, 140};
constexpr RECT kSecondAnchor = {100, 900, 300, 940};
constexpr RECT kField = {400, 500, 800, 560};

// A page with the template's zones, and a result that found its two reference anchors where the test puts them.
class ZonePlacement : public ::testing::Test {
 protected:
  ZonePlacement() {
    EXPECT_EQ(ImgNewPage({2000, 2000}, {300, 300}, 1, &page_), REC_OK);
    const CFormTemplate made = TemplateBuilder()
                                   .Add(TextAnchorZone(kFirstAnchor, u"Account", AT_REFERENCE))
                                   .Add(TextAnchorZone(kSecondAnchor, u"Signature", AT_REFERENCE))
                                   .Add(FieldZone(kField))
                                   .Build();
    collection_.AddTemplate(&made, true);
    for (const auto& zone : collection_.templates[0]->zones) page_->InsertUserZone(page_->UserZoneCount(), *zone);
    result_.collection = &collection_;
    result_.templateIndex = 0;
  }

  // The reference anchor of zone `zone` (anchor `anchor`) found at `found`, and the page's anchor zone moved there.
  void Found(int zone, int anchor, const RECT& on_template, const RECT& found, bool present = true,
             double quality = 1.0) {
    // The two lists run in parallel and altCount must keep step with them, so an entry is added to
    // both at once.
    CRecWord template_word(u"", 0, zone, on_template, 1.0, anchor, 1.0);
    CRecWord page_word(u"", present ? 1 : 0, zone, found, quality, anchor, 1.0);
    result_.altTemplateWords.push_back(template_word);
    result_.altPageWords.push_back(page_word);
    ++result_.altCount;
    page_->SetUserZoneRect(zone, found);
  }

  RECT Place(REF_ANCHOR_MODE mode, const CTransform& transform = CTransform()) {
    CZone field(*page_->UserZone(kFieldZone));
    field.refAnchorMode = mode;
    // Slot 0 names the first anchor and slot 1 the second. RAM_ONE goes by the first, RAM_TWO by
    // both.
    field.refAnchors = {kFirstAnchorZone, kSecondAnchorZone, kFirstAnchorZone, kSecondAnchorZone};
    // A rectangle no test expects, so a call that leaves it unset shows up.
    RECT placed = {-1, -1, -1, -1};
    EXPECT_EQ(PlaceZoneByRefAnchors(*page_, result_, field, kFieldZone, kField, transform, &placed), REC_OK);
    return placed;
  }

  // Declared first, so the library starts before the page is made and outlives it.
  test::StartedLibrary library_;
  std::unique_ptr<CPage> page_;
  CFormTemplateCollection collection_;
  CMatchTemplate result_;
};

TEST_F(ZonePlacement, OneReferenceAnchorCarriesTheZoneAlongAndKeepsItsSize) {
  Found(kFirstAnchorZone, 0, kFirstAnchor, {110, 100, 310, 140});
  EXPECT_EQ(Place(RAM_ONE), (RECT{410, 500, 810, 560}));
}

TEST_F(ZonePlacement, WithTwoTheFirstGivesXAndTheSecondY) {
  Found(kFirstAnchorZone, 0, kFirstAnchor, {100, 130, 300, 170});  // moved down: no effect
  Found(kSecondAnchorZone, 1, kSecondAnchor, {100, 920, 300, 960});
  EXPECT_EQ(Place(RAM_TWO), (RECT{400, 520, 800, 580}));
}

TEST_F(ZonePlacement, AWordPrintedTwiceAsWideDoublesOffsetAndSize) {
  Found(kFirstAnchorZone, 0, kFirstAnchor, {100, 100, 500, 140});
  // The word is 400 wide instead of 200, a ratio of 2 that applies in both directions. The field's
  // offset from the anchor grows from (300, 400) to (600, 800), giving (700, 900), and its size
  // from 400 by 60 to 800 by 120.
  EXPECT_EQ(Place(RAM_ONE), (RECT{700, 900, 1500, 1020}));
  result_.anchorsUsed = 2;  // placed by positional anchors too: no width ratio
  EXPECT_EQ(Place(RAM_ONE), (RECT{400, 500, 800, 560}));
}

TEST_F(ZonePlacement, AMissingAnchorLeavesTheZoneUnreadWhereTheTransformPutsIt) {
  CTransform shift;
  // A stretch by 1 changes nothing, so the transform puts the field at kField. Had the missing
  // anchor's move of 10 been used, left would be 410.
  shift.Stretch(1.0, 0, 0);
  Found(kFirstAnchorZone, 0, kFirstAnchor, {110, 100, 310, 140}, false);
  EXPECT_EQ(Place(RAM_ONE, shift), kField);
  EXPECT_EQ(page_->UserZone(kFieldZone)->fm, FM_NO_OCR);
  EXPECT_EQ(page_->UserZone(kFieldZone)->FTEZoneState, FTE_ANCHOR_NOT_FOUND);
}

// Only the second anchor has an entry, while RAM_ONE asks for the first. Unlike an entry marked as
// not present, this leaves the zone readable.
TEST_F(ZonePlacement, AnAnchorWithoutEntryIsMappedLikeAnOrdinaryZone) {
  Found(kSecondAnchorZone, 1, kSecondAnchor, {100, 920, 300, 960});
  EXPECT_EQ(Place(RAM_ONE), kField);
  EXPECT_EQ(page_->UserZone(kFieldZone)->fm, FM_DEFAULT);
}

TEST_F(ZonePlacement, FoundAnchorWordsBecomeTheAnchorZones) {
  Found(kFirstAnchorZone, 0, kFirstAnchor, {0, 0, 0, 0});
  // Set after Found, which has moved the page's zone to the empty rectangle, so only
  // StoreFoundAnchorRects can bring the new one there.
  result_.altPageWords[0].rect = {120, 130, 320, 170};
  StoreFoundAnchorRects(*page_, result_, CTransform());
  EXPECT_EQ(page_->UserZone(kFirstAnchorZone)->rect, (RECT{120, 130, 320, 170}));
}

}  // namespace
}  // namespace velmora
