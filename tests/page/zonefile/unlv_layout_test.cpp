// The rectangles of an OCR zone that a UNLV zone file is written with, on a page whose OCR image was enlarged: they
// lie in the image that was asked for, as the ordinary zone layout gives them.
#include <gtest/gtest.h>
#include <velmora/geometry.h>
#include <velmora/page_images.h>

#include <cstdlib>
#include <vector>

#include "core/settings/keys/image.h"
#include "page/page.h"
#include "page/zonefile/unlv_zones.h"
#include "page/zones/zone_lists.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// Rectangles that differ by no more than the pixel that the enlarged OCR image adds to their far edges.
bool Near(const RECT& a, const RECT& b) {
  constexpr int kSlack = 2;
  return std::abs(a.left - b.left) <= kSlack && std::abs(a.top - b.top) <= kSlack &&
         std::abs(a.right - b.right) <= kSlack && std::abs(a.bottom - b.bottom) <= kSlack;
}

TEST(UnlvLayout, AnEnlargedOcrImageGivesItsZonesInTheImageAskedFor) {
  test::StartedLibrary library;
  sts_imgResolEnhancement = RE_STANDARD;
  test::PagePainter painter(900, 600, 150);
  painter.Line(60, 200, "Zones of a low resolution page");
  const auto page = test::PageOf(painter);
  // Turned a quarter, the current image no longer shares the original's coordinates.
  ASSERT_EQ(kRecRotateImg(0, page.get(), ROT_RIGHT), REC_OK);
  ASSERT_TRUE(page->CreateImage(II_BW));
  ASSERT_GE(page->GetEnhRatePre2Ocr(), 2.0F);
  ZONE zone = {};
  zone.rect = {40, 100, 400, 700};
  zone.type = ZT_FLOW;
  ASSERT_TRUE(page->InsertOCRZone(0, zone));
  for (const IMAGEINDEX image : {II_ORIGINAL, II_CURRENT}) {
    std::vector<RECT> expected, written;
    ASSERT_EQ(OCRZoneGetLayout(*page, image, &expected, 0), REC_OK);
    ASSERT_EQ(GetOCRZoneLayoutForUNLV(*page, image, &written, 0), REC_OK);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(Near(written[0], expected[0]))
        << image << ": " << written[0].left << "," << written[0].top << "," << written[0].right << ","
        << written[0].bottom << " against " << expected[0].left << "," << expected[0].top << "," << expected[0].right
        << "," << expected[0].bottom;
  }
}

}  // namespace
}  // namespace velmora
