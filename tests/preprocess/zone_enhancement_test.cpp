#include <gtest/gtest.h>

#include "core/tunables/by_name.h"
#include "geometry/rect.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/bwres/resolution_enhancement.h"
#include "preprocess/conversion.h"
#include "preprocess/derived_images.h"
#include "tests/support/library.h"
#include "tests/support/scans.h"

namespace velmora::test {
namespace {

std::unique_ptr<CPage> PageOf(const Picture& picture, int depth, int dpi = 300) {
  auto page = std::make_unique<CPage>();
  if (!page->Attach(II_ORIGINAL, ToImage(picture, depth, dpi))) throw std::runtime_error("no page");
  return page;
}

class ZoneEnhancement : public testing::Test {
  StartedLibrary library_;
};

// Each text zone is binarized on its own after the whole page; the zones found for it are not kept.
TEST_F(ZoneEnhancement, ZonesOfAShadedPageAreBinarizedEachByItself) {
  const Picture text = Text();
  const auto page = PageOf(Scanned(text, 0.35), 8);
  ASSERT_EQ(ImgBinarizeInZones(page.get()), REC_OK);
  const CImage* bw = page->GetImage(II_BW);
  ASSERT_TRUE(bw);
  EXPECT_EQ(page->OCRZoneCount(), 0);
  EXPECT_GT(FMeasure(*bw, text), 0.85);
  EXPECT_GT(LenientFMeasure(*bw, text), 0.95);
  RecordProperty("f_measure", std::to_string(FMeasure(*bw, text)));

  // A page below an inch gets only the conversion of the whole; one of black and white none.
  const auto small = PageOf(Picture(200, 200, 90), 8);
  ASSERT_EQ(ImgBinarizeInZones(small.get()), REC_OK);
  EXPECT_TRUE(small->GetImage(II_BW));
  EXPECT_EQ(ImgBinarizeInZones(PageOf(text, 1).get()), IMG_BITSPERPIXEL_ERR);
}

// A 150 dpi page doubled stays close to its pixels doubled, with a user zone mended by its own measures and the
// rest of the page by the page's.
TEST_F(ZoneEnhancement, ADoubledPageStaysLegibleInsideAndOutsideItsZones) {
  const Picture small = Text(150);
  Picture large(2 * small.width, 2 * small.height);
  for (int y = 0; y < large.height; ++y) {
    for (int x = 0; x < large.width; ++x) large.At(x, y) = small.At(x / 2, y / 2);
  }
  for (const bool zoned : {false, true}) {
    const auto page = PageOf(small, 1, 150);
    if (zoned) {
      CZone zone;
      zone.rect = {18, 18, 250, 282};
      zone.type = ZT_FLOW;
      ASSERT_TRUE(page->InsertUserZone(0, zone));
    }
    const CImage* bw = page->GetImage(II_CURRENT);
    ASSERT_TRUE(bw);
    ImagePtr doubled;
    ASSERT_EQ(CreateBWEnhance_M(page.get(), bw, &doubled), REC_OK);
    ASSERT_EQ(doubled->GetSize(), (SIZE{901, 601}));
    CImage cut;
    const RECT drawn = {0, 0, 900, 600};
    ASSERT_TRUE(cut.GetImageArea(doubled.get(), &drawn));
    EXPECT_GT(LenientFMeasure(cut, large), 0.75) << zoned;
    RecordProperty(zoned ? "zoned" : "plain",
                   std::to_string(FMeasure(cut, large)) + " " + std::to_string(LenientFMeasure(cut, large)));
    if (getenv("VELMORA_PICTURES")) WritePnm(*doubled, zoned ? "/tmp/doubled_zoned.pbm" : "/tmp/doubled.pbm");
  }
}

}  // namespace
}  // namespace velmora::test
