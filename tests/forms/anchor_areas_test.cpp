/*
 * Checks how text and barcode anchors of several templates are gathered into shared areas, so that
 * one reading serves many anchors. Templates are built, added to a collection over a new page, and
 * passed to PrepareAnchorAreas, which fills the collection's list of areas. Each anchor's data
 * then holds the index of its area, and the tests follow that index to see what is shared. The
 * stage and the layered flag given to the call decide which areas are made and how large they are.
 */
#include <gtest/gtest.h>

#include "forms/match/anchor_areas.h"
#include "forms/template/anchor_area.h"
#include "forms/template/form_template.h"
#include "image/image.h"
#include "page/anchors/anchor.h"
#include "page/anchors/anchor_data.h"
#include "page/images/new_page.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/forms/template_fixture.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

// Builds a zone that owns a barcode anchor. The anchor is moved into the zone, so it can't be used
// here after AttachAnchorInfo.
std::unique_ptr<CZone> BarcodeAnchorZone(RECT rect, std::initializer_list<BAR_TYPE> types) {
  auto zone = std::make_unique<CZone>();
  zone->type = ZT_IGNORE;
  zone->rect = rect;
  auto anchor = std::make_unique<CBarcodeAnchor>();
  anchor->SetText(u"4006381333931");
  zone->AttachAnchorInfo(std::move(anchor));
  // The table starts out all zero, so just the listed types are enabled and a test can tell which
  // anchor brought in which type.
  BAR_ENA enabled = {};
  for (const BAR_TYPE type : types) enabled[type] = 1;
  zone->SetBarTypes(enabled);
  return zone;
}

// The library is declared first, so it starts before the page is made and outlives both the page
// and the collection that points to it.
class AnchorAreas : public ::testing::Test {
 protected:
  AnchorAreas() {
    // EXPECT is used because the ASSERT macros return from the function, which a constructor
    // doesn't allow.
    EXPECT_EQ(ImgNewPage({2000, 2000}, {300, 300}, 1, &page_), REC_OK);
    collection_ = std::make_unique<CFormTemplateCollection>(page_.get());
  }
  void Add(const TemplateBuilder& builder) {
    const CFormTemplate made = builder.Build();
    // The template is a local that ends with this call, so the tests reach templates through the
    // collection and never through this pointer.
    collection_->AddTemplate(&made, true);
  }
  // Anchors are numbered within their template in the order they were added. Neither index is
  // checked.
  const ANCHORDATA& Data(int template_index, int anchor) {
    return *collection_->Template(template_index)->anchorZones[anchor]->GetAnchorInfo()->data;
  }

  test::StartedLibrary library_;
  std::unique_ptr<CPage> page_;
  std::unique_ptr<CFormTemplateCollection> collection_;
};

TEST_F(AnchorAreas, AnchorsOfOneKindShareAnAreaThatReadsAllTheirBarcodes) {
  Add(TemplateBuilder()
          .Add(TextAnchorZone({100, 100, 400, 140}, u"Account"))
          .Add(BarcodeAnchorZone({100, 1500, 600, 1600}, {BAR_EAN})));
  Add(TemplateBuilder()
          .Add(TextAnchorZone({1200, 100, 1500, 140}, u"Customer"))
          .Add(BarcodeAnchorZone({1200, 1500, 1700, 1600}, {BAR_C39})));
  // The collection is prepared twice on purpose: the selector stage succeeds without making an
  // area, and the full stage can follow on the same collection.
  ASSERT_EQ(PrepareAnchorAreas(*collection_, AreaStage::kSelectors, false), REC_OK);
  EXPECT_TRUE(collection_->areas.empty());  // only selector anchors make areas first
  ASSERT_EQ(PrepareAnchorAreas(*collection_, AreaStage::kAll, false), REC_OK);
  // Four anchors end up in two areas, one for the texts and one for the barcodes, although they
  // come from different templates.
  ASSERT_EQ(collection_->areas.size(), 2u);
  EXPECT_EQ(Data(0, 0).areaIndex, Data(1, 0).areaIndex);
  EXPECT_EQ(Data(0, 1).areaIndex, Data(1, 1).areaIndex);
  const AnchorOcrArea& barcodes = *collection_->areas[Data(0, 1).areaIndex];
  EXPECT_EQ(barcodes.fillingMethod, FM_BARCODE);
  EXPECT_EQ(barcodes.barTypes[BAR_EAN], 1);  // the first anchor's types stay read
  EXPECT_EQ(barcodes.barTypes[BAR_C39], 1);
}

TEST_F(AnchorAreas, AnUnlimitedDriftCopiesTheWholePageOnce) {
  auto wide = TextAnchorZone({100, 100, 400, 140}, u"Account");
  // One anchor with this drift is enough to widen the shared area to the page. The second anchor
  // keeps its own drift and still joins that area instead of getting another.
  wide->GetAnchorInfo()->drift = {CAnchor::kAutomaticDrift, CAnchor::kAutomaticDrift};
  Add(TemplateBuilder().Add(std::move(wide)).Add(TextAnchorZone({1200, 100, 1500, 140}, u"Customer")));
  ASSERT_EQ(PrepareAnchorAreas(*collection_, AreaStage::kAll, false), REC_OK);
  ASSERT_EQ(collection_->areas.size(), 1u);
  EXPECT_TRUE(collection_->areas[0]->wholePage);
}

// On a layered page the machine-print area takes the whole page, so that it can be read from the page's text layer;
// otherwise it takes the anchor's place widened by its drift.
TEST(AnchorAreaWindows, ALayeredPageReadsItsMachinePrintWhole) {
  const test::StartedLibrary library;
  std::unique_ptr<CPage> page;
  ASSERT_EQ(ImgNewPage({2000, 2000}, {300, 300}, 1, &page), REC_OK);
  for (const bool layered : {false, true}) {
    SCOPED_TRACE(layered);
    // The zone is moved into the builder, so each pass needs a new one. The collection is new as
    // well, or areas from the first pass would be counted in the second.
    auto zone = TextAnchorZone({100, 100, 400, 140}, u"Account");
    zone->fm = FM_PLIXFONT;
    const CFormTemplate made = TemplateBuilder().Add(std::move(zone)).Build();
    CFormTemplateCollection collection(page.get());
    collection.AddTemplate(&made, true);
    ASSERT_EQ(PrepareAnchorAreas(collection, AreaStage::kAll, layered), REC_OK);
    ASSERT_EQ(collection.areas.size(), 1u);
    EXPECT_EQ(collection.areas[0]->wholePage, layered);
  }
}

TEST_F(AnchorAreas, TemplatesWithoutTextOrBarcodeAnchorsHaveNothingToRead) {
  auto zone = std::make_unique<CZone>();
  zone->type = ZT_IGNORE;
  zone->rect = {100, 100, 300, 200};
  zone->AttachAnchorInfo(std::make_unique<CBitmapAnchor>());
  Add(TemplateBuilder().Add(std::move(zone)));
  // A bitmap anchor alone leaves nothing to read, which is a different error from a collection
  // that has no templates at all.
  EXPECT_EQ(PrepareAnchorAreas(*collection_, AreaStage::kAll, false), IMG_NOANCHORS_ERR);
  CFormTemplateCollection empty(page_.get());
  EXPECT_EQ(PrepareAnchorAreas(empty, AreaStage::kAll, false), API_PARAMETER_ERR);
}

}  // namespace
}  // namespace velmora
