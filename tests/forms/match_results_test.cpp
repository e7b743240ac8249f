/*
 * Runs the public calls for match results and field names against data set by hand, so no matching
 * takes place. The fixture fills a collection with three templates, ranks two of them as matches
 * and lists the third as a non-match. Handles are plain pointers to these objects, so an id is
 * good only while its collection lives.
 */
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/zone_calls.h>

#include "forms/match/match_template.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor.h"
#include "page/images/new_page.h"
#include "page/zones/zone.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

class MatchResults : public testing::Test {
 protected:
  MatchResults() {
    for (const char16_t* name : {u"Invoice/Invoice.1", u"Invoice/Invoice.2", u"Letter"}) {
      CFormTemplate made;
      made.name = name;
      auto zone = std::make_unique<CZone>();
      zone->type = ZT_IGNORE;
      zone->AttachAnchorInfo(std::make_unique<CTextAnchor>());
      made.zones.push_back(std::move(zone));
      made = CFormTemplate(made);
      collection_->AddTemplate(&made, true);
    }
    collection_->matches = std::make_unique<MatchList>();
    collection_->nonMatches = std::make_unique<MatchList>();
    // Rank and template index differ on purpose: rank 0 is template 1 with 0.904, rank 1 is
    // template 0 with 0.7. A call that mixes them up returns the wrong confidence.
    for (auto [index, confidence] : {std::pair{1, 0.904}, std::pair{0, 0.7}}) {
      auto& added = collection_->matches->emplace_back(std::make_unique<CMatchTemplate>(collection_.get(), index));
      added->confidence = confidence;
    }
    collection_->nonMatches->emplace_back(std::make_unique<CMatchTemplate>(collection_.get(), 2));
    collection_->nonMatches->back()->anchorStatus = {IMG_ANCHORNOTFOUND_ERR};
  }

  HMATCHINGID Match(int rank) const { return reinterpret_cast<HMATCHINGID>((*collection_->matches)[rank].get()); }
  HFORMTMPLCOLLECTION Collection() const { return reinterpret_cast<HFORMTMPLCOLLECTION>(collection_.get()); }

  // Declared before the collection and therefore destroyed after it, so the library is still
  // started while the collection is taken down.
  test::StartedLibrary library_;
  std::unique_ptr<CFormTemplateCollection> collection_ = std::make_unique<CFormTemplateCollection>();
};

// The form is the part of the name before the slash and the page is the number at its end. Two
// templates belong to Invoice, hence two pages. Both strings are handed to the caller, who
// releases them with kRecFree.
TEST_F(MatchResults, InfoNamesTheFormAndCountsItsPages) {
  WCHAR* name = nullptr;
  WCHAR* form = nullptr;
  int page = -1, pages = -1;
  ASSERT_EQ(kRecGetMatchingInfoW(Match(0), &name, &form, &page, &pages), REC_OK);
  EXPECT_EQ(std::u16string_view(name), u"Invoice/Invoice.2");
  EXPECT_EQ(std::u16string_view(form), u"Invoice");
  EXPECT_EQ(page, 2);
  EXPECT_EQ(pages, 2);
  kRecFree(name);
  kRecFree(form);
  // The refused id is on record as an invalid handle; the call's own answer is not.
  EXPECT_EQ(kRecGetMatchingInfoW(reinterpret_cast<HMATCHINGID>(collection_.get()), &name, &form, &page, &pages),
            IMG_MATCHHANDLE_ERR);
  EXPECT_EQ(kRecGetLastErrorU8(nullptr, nullptr, 0), PAGE_HANDLE_ERR);
}

TEST_F(MatchResults, TheResultsAreWalkedInRankOrder) {
  HMATCHINGID next = nullptr;
  int confidence = -1;
  ASSERT_EQ(kRecGetNextMatchingTemplate(Match(0), &next, &confidence), REC_OK);
  EXPECT_EQ(next, Match(1));
  EXPECT_EQ(confidence, 70);
  EXPECT_EQ(kRecGetNextMatchingTemplate(Match(1), &next, &confidence), IMG_NOMORE_WARN);
  EXPECT_EQ(next, nullptr);

  ANCHORINFORMATION verdicts[1] = {};
  // This call takes the template index, not the rank: 1 gives 90, whereas rank 1 would give 70.
  // Template 2 is found among the non-matches and reports a confidence of 0 with its anchor's
  // status.
  ASSERT_EQ(kRecGetMathingInfo(Collection(), 1, verdicts, &confidence), REC_OK);
  EXPECT_EQ(confidence, 90);
  ASSERT_EQ(kRecGetMathingInfo(Collection(), 2, verdicts, &confidence), REC_OK);
  EXPECT_EQ(confidence, 0);
  EXPECT_EQ(verdicts[0].status, IMG_ANCHORNOTFOUND_ERR);
  EXPECT_EQ(verdicts[0].zoneIndex, 0);
  EXPECT_EQ(kRecGetMathingInfo(Collection(), 3, verdicts, &confidence), API_PARAMETER_ERR);

  // The match ids die with their collection.
  const HMATCHINGID stale = Match(0);
  ASSERT_EQ(kRecFreeFormTemplateCollection(Collection()), REC_OK);
  // The call above has already freed the collection. The fixture must give up its pointer, or its
  // destructor would delete the object a second time.
  collection_.release();
  EXPECT_EQ(kRecGetNextMatchingTemplate(stale, &next, &confidence), PAGE_HANDLE_ERR);
}

TEST_F(MatchResults, ZonesAreFoundByFieldName) {
  std::unique_ptr<CPage> page;
  ASSERT_EQ(ImgNewPage({1000, 1000}, {300, 300}, 1, &page), REC_OK);
  for (const char16_t* name : {u"Total", u"Name", u"Total"}) {
    ZONE zone;
    kRecInitZone(&zone);
    zone.rect = {10, 10, 100, 100};
    ASSERT_EQ(kRecInsertZone(page.get(), II_CURRENT, &zone, -1), REC_OK);
    ASSERT_EQ(kRecSetZoneFormFieldName(page.get(), -1, name), REC_OK);
  }
  int found = 5;
  ASSERT_EQ(kRecGetNextZoneByNameU8(page.get(), "Total", -7, &found), REC_OK);
  EXPECT_EQ(found, 0);
  // The search begins after the given index, so a start at 0 skips the zone just found and returns
  // 2. Passing found as both start and result lets a caller loop until the warning, which sets it
  // to -1.
  ASSERT_EQ(kRecGetNextZoneByNameW(page.get(), u"Total", found, &found), REC_OK);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(kRecGetNextZoneByNameW(page.get(), u"Total", 2, &found), IMG_NOMORE_WARN);
  EXPECT_EQ(found, -1);
}

}  // namespace
}  // namespace velmora
