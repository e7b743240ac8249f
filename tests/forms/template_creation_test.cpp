/*
 * Builds form templates from drawn pages and checks the zones and anchors that result. The main
 * test draws a blank form with known field rectangles, compares them with the created zones by
 * overlap, then saves the template, loads it and matches it against a filled, slightly skewed
 * copy. The others turn text anchors off, offer a page of plain prose, or call the zone sorting
 * directly on hand-made zones.
 */
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/settings.h>

#include <vector>

#include "forms/create/template_creation.h"
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/forms/form_drawings.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// Small fields are the strict case. A zone 10 pixels larger on each side of a 1100 x 110 box still
// scores 121000 / 145600 = 0.83, but around a 48 x 48 check box it scores 2304 / 4624 = 0.50 and
// misses.
constexpr double kLeastOverlap = 0.6;

// Shared area divided by the area covered by either rectangle: 1 for equal rectangles, 0 for
// separate ones. Two empty rectangles give 0 instead of a division by zero.
double Overlap(const RECT& a, const RECT& b) {
  const double common = static_cast<double>(Area(Intersection(a, b)));
  const double both = static_cast<double>(Area(a) + Area(b)) - common;
  return both > 0 ? common / both : 0;
}

// A blank form of corner labels, framed fields, check boxes and a comb, with the fields' rectangles.
struct BlankForm {
  test::PagePainter painter{test::kFormWidth, test::kFormHeight};
  // Seven in all: three boxes, three check boxes and one comb.
  std::vector<RECT> fields;

  BlankForm() {
    const test::FormKind& kind = test::FormKinds()[1];
    const test::TextStyle label = {.points = 16};
    painter.Line(160, 300, kind.corners[0], {.points = 20});
    painter.Line(1280, 300, kind.corners[1], label);
    painter.Line(160, 2380, kind.corners[2], label);
    painter.Line(1280, 2380, kind.corners[3], label);
    const char* labels[] = {"Consignee name", "Port of loading", "Declared value"};
    for (int i = 0; i < 3; ++i) {
      const int top = 500 + i * 260;
      painter.Line(160, top + 70, labels[i], label);
      const RECT box = {700, top, 1800, top + 110};
      painter.Grid(box, 1, 1, 4);
      fields.push_back(box);
    }
    for (int i = 0; i < 3; ++i) {
      const RECT box = {700 + i * 300, 1400, 748 + i * 300, 1448};
      painter.Grid(box, 1, 1, 3);
      fields.push_back(box);
    }
    const RECT comb = {700, 1700, 1500, 1800};
    painter.Grid(comb, 1, 8, 3);
    // The comb counts as one field. A zone over just one of its eight cells would overlap it by
    // 1/8, far below the limit.
    fields.push_back(comb);
  }
};

TEST(TemplateCreation, TheFieldsOfADrawnBlankFormBecomeZonesWithAnchorsThatFindAFilledCopy) {
  const test::StartedLibrary library;
  BlankForm blank;
  const std::unique_ptr<CPage> page = test::PageOf(blank.painter);
  ASSERT_EQ(kRecCreateFormTemplate(0, page.get()), REC_OK);

  int anchors = 0, found = 0;
  std::vector<RECT> zones;
  for (int i = 0; i < page->UserZoneCount(); ++i) {
    const CZone& zone = *page->UserZone(i);
    EXPECT_NE(zone.type, ZT_FORM);
    if (zone.type == ZT_IGNORE && zone.GetAnchorInfo()) {
      ++anchors;
      // The count before this anchor equals its index only if no other kind of zone came earlier.
      EXPECT_EQ(anchors - 1, i) << "anchor zones come first";
    } else {
      // Ignore zones without an anchor land here too.
      zones.push_back(zone.rect);
    }
  }
  for (const RECT& field : blank.fields)
    found += std::ranges::any_of(zones, [&](const RECT& zone) { return Overlap(zone, field) >= kLeastOverlap; });
  // Nine tenths in whole numbers. With seven fields the limit is 63, so six hits (60) fail and all
  // seven are needed.
  EXPECT_GE(found * 10, static_cast<int>(blank.fields.size()) * 9) << found << " of " << blank.fields.size();
  EXPECT_GE(anchors, 2);

  // The new template finds a filled copy of its form.
  const test::TempFolder folder;
  const std::string path = folder.Path("created.zon");
  ASSERT_EQ(kRecSaveFormTemplateU8(0, page.get(), path.c_str()), REC_OK);
  HFORMTEMPLATE loaded = nullptr;
  ASSERT_EQ(kRecLoadFormTemplateU8(0, &loaded, path.c_str()), REC_OK);
  BlankForm filled;
  filled.painter.Line(760, 600, "ATLANTIC TRADERS", {.points = 16});
  // The skew is applied after the text is drawn, so form and entry turn together.
  filled.painter.Pixels() = Skewed(filled.painter.Pixels(), 0.5);
  const std::unique_ptr<CPage> copy = test::PageOf(filled.painter);
  HFORMTMPLCOLLECTION collection = nullptr;
  HMATCHINGID best = nullptr;
  int confidence = 0, matches = 0;
  EXPECT_EQ(
      kRecFindFormTemplateU8(0, copy.get(), &loaded, 1, nullptr, -1, -1, &collection, &best, &confidence, &matches),
      REC_OK);
  EXPECT_GE(confidence, 65);
  // best is used before the collection and the loaded template are freed below.
  ASSERT_EQ(kRecApplyFormTemplateEx(0, copy.get(), best), REC_OK);
  EXPECT_EQ(copy->UserZoneCount(), page->UserZoneCount());
  kRecFreeFormTemplateCollection(collection);
  kRecFreeFormTemplate(loaded);
}

TEST(TemplateCreation, WithoutTextAnchorsTheCornersGetBitmapAnchors) {
  const test::StartedLibrary library;
  // Must be set before the template is created, as the choice of anchors is made there.
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.Form.AnchorSel.CreateTextAnchors", 0), REC_OK);
  BlankForm blank;
  const std::unique_ptr<CPage> page = test::PageOf(blank.painter);
  ASSERT_EQ(kRecCreateFormTemplate(0, page.get()), REC_OK);
  int bitmaps = 0;
  for (int i = 0; i < page->UserZoneCount(); ++i) {
    const CAnchor* anchor = page->UserZone(i)->GetAnchorInfo();
    if (anchor) {
      EXPECT_EQ(anchor->GetType(), AC_BITMAP);
    }
    bitmaps += anchor != nullptr;
  }
  EXPECT_GE(bitmaps, 3);
  EXPECT_EQ(page->GetLetters().Count(), 0);  // nothing was read for them
}

TEST(TemplateCreation, PlainProseGivesNoFieldZones) {
  const test::StartedLibrary library;
  test::PagePainter painter(test::kFormWidth, test::kFormHeight);
  painter.Paragraph({160, 200, 1840, 1400}, test::Prose(120, 3), {.points = 12});
  const std::unique_ptr<CPage> page = test::PageOf(painter);
  ASSERT_EQ(kRecCreateFormTemplate(0, page.get()), REC_OK);
  // Anchors may still be placed on the prose, and a page with no zones passes as well.
  for (int i = 0; i < page->UserZoneCount(); ++i) EXPECT_EQ(page->UserZone(i)->type, ZT_IGNORE) << i;
}

TEST(TemplateCreation, ZonesAreReadRowByRowAfterTheAnchors) {
  const test::StartedLibrary library;
  const std::unique_ptr<CPage> page = test::PageOf(test::PagePainter(1000, 1000));
  // The first two rectangles share the rows from 110 to 150 and so form one line, read from the
  // left: the one at x 100 comes first although its top is 10 pixels lower. Sorting by top alone
  // would swap them. The third starts at 400, on a line of its own, and the fourth becomes the
  // anchor zone.
  const RECT rects[] = {{500, 100, 600, 150}, {100, 110, 200, 160}, {100, 400, 200, 450}, {0, 0, 50, 50}};
  for (int i = 0; i < 4; ++i) {
    CZone zone;
    zone.type = i == 3 ? ZT_IGNORE : ZT_FLOW;
    zone.rect = rects[i];
    if (i == 3) zone.AttachAnchorInfo(std::make_unique<CTextAnchor>());
    page->InsertUserZone(i, zone);
  }
  SortZonesInReadingOrder(*page);
  EXPECT_EQ(page->UserZone(0)->rect, rects[3]);
  EXPECT_EQ(page->UserZone(1)->rect, rects[1]);
  EXPECT_EQ(page->UserZone(2)->rect, rects[0]);
  EXPECT_EQ(page->UserZone(3)->rect, rects[2]);
}

}  // namespace
}  // namespace velmora
