// Zone location with the check-box finder on: the boxes' marks survive recognition in their zones.
#include <gtest/gtest.h>

#include "core/settings/keys/layout.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "page/formpasses/checkbox_results.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/zoning/zone_locate.h"
#include "support/scope_exit.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

constexpr int kBox = 48;
constexpr uint32_t kMarkBits = 0xFFFF;

bool AnyBlack(const CImage& image, const RECT& area) {
  const ImageReadLock reading(image);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (IsBlackPixel(image, x, y)) return true;
    }
  }
  return false;
}

TEST(CheckboxZoning, MarksAreParkedInIgnoredZonesAndTheBoxesErased) {
  const test::StartedLibrary library;
  test::PagePainter painter(1600, 700);
  painter.Line(100, 150, "Please tick what applies to you", {.points = 12});
  const RECT boxes[] = {{100, 300, 100 + kBox, 300 + kBox}, {400, 300, 400 + kBox, 300 + kBox}};
  for (const RECT& box : boxes) painter.Grid(box, 1, 1, 3);
  painter.Fill({boxes[1].left + 12, boxes[1].top + 12, boxes[1].right - 12, boxes[1].bottom - 12});
  const auto page = test::PageOf(painter);

  const bool was_on = sts_DecompFindCheckboxes;
  sts_DecompFindCheckboxes = true;
  const ScopeExit restore([&] { sts_DecompFindCheckboxes = was_on; });
  ZoneLocate(*page);

  const char16_t expected[] = {u'0', u'1'};
  for (int b = 0; b < 2; ++b) {
    int found = -1;
    for (int z = 0; z < page->OCRZoneCount(); ++z) {
      if (page->OCRZone(z)->rm == RM_OMR && Inside(Inflate(page->OCRZone(z)->rect, 3, 3), boxes[b])) found = z;
    }
    ASSERT_GE(found, 0) << "box " << b;
    const CZone& zone = *page->OCRZone(found);
    EXPECT_EQ(zone.type, ZT_IGNORE);
    EXPECT_EQ(zone.fm, FM_NO_OCR);
    EXPECT_EQ(zone.userdata & kMarkBits, expected[b]);
    EXPECT_FALSE(AnyBlack(*page->GetImage(II_BW), zone.rect)) << "box " << b << " is still drawn";
  }
}

TEST(CheckboxZoning, StoringKeepsEachZonesMarkAndDropsTheLetters) {
  const test::StartedLibrary library;
  test::PagePainter painter(400, 200);
  painter.Fill({50, 50, 90, 90});
  const auto page = test::PageOf(painter);
  _ZONE box = {};
  box.rect = {45, 45, 95, 95};
  box.rm = RM_OMR;
  box.fm = FM_OMR;
  ASSERT_TRUE(page->InsertOCRZone(0, box));
  LETTER mark = MakeLetter(u'1');
  mark.uncertainty = 7;
  LETTER space = MakeLetter(CODE_SPACE);
  for (LETTER* letter : {&mark, &space}) {
    letter->zone = 0;
    page->GetLetters().AddLetter(*letter);
  }
  ASSERT_EQ(ImgFormStoreCheckboxInfo(*page), REC_OK);
  EXPECT_EQ(page->OCRZone(0)->userdata, (7u << 16) | u'1');
  EXPECT_EQ(page->GetLetters().Count(), 0);
  EXPECT_FALSE(AnyBlack(*page->GetImage(II_BW), box.rect));
}

}  // namespace
}  // namespace velmora
