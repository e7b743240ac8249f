/*
 * Paints a form whose field rectangles are known, turns the painting into a page, and checks what
 * ZoneLocateForm and CreateOCRImg make of it. The tests compare the located objects with the
 * painted rectangles, or count black pixels inside them. Where an OCR image is wanted the order is
 * fixed: insert the form zone, locate its objects, then build the image. One test stands apart and
 * checks how temporary file names are put together.
 */
#include <gtest/gtest.h>
#include <velmora/zone_calls.h>
#include <velmora/zoning.h>

#include "core/settings/keys/image.h"
#include "engine/form/form_zoning.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/form/form_object.h"
#include "page/form/form_page.h"
#include "page/zones/zone.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora {
namespace {

// A form whose objects are known: a name box, an underline, three check boxes and a comb of six cells, with labels.
struct DrawnForm {
  DrawnForm() : painter(2400, 1600) {
    painter.Line(150, 200, "Name", {.points = 12});
    name_box = {500, 120, 1500, 240};
    Frame(name_box);
    painter.Line(150, 420, "Signature", {.points = 12});
    underline = {600, 400, 1500, 405};
    painter.Fill(underline);
    for (int i = 0; i < 3; ++i) {
      const RECT box = {200 + 300 * i, 600, 248 + 300 * i, 648};
      Frame(box);
      check_boxes.push_back(box);
      painter.Line(box.right + 20, 640, "Yes", {.points = 11});
    }
    // Six cells of 70 pixels make the comb 420 wide, from 500 to 920. The five dividers start 50
    // below the top and so cover just the lower 40 of its 90 rows, as teeth rather than full
    // walls.
    comb = {500, 900, 500 + 6 * 70, 990};
    Frame(comb);
    for (int i = 1; i < 6; ++i)
      painter.Fill({comb.left + 70 * i - 1, comb.top + 50, comb.left + 70 * i + 2, comb.bottom});
  }

  void Frame(const RECT& box, int thickness = 3) {
    painter.Fill({box.left, box.top, box.right, box.top + thickness});
    painter.Fill({box.left, box.bottom - thickness, box.right, box.bottom});
    painter.Fill({box.left, box.top, box.left + thickness, box.bottom});
    painter.Fill({box.right - thickness, box.top, box.right, box.bottom});
  }

  test::PagePainter painter;
  RECT name_box, underline, comb;
  std::vector<RECT> check_boxes;
};

// Each side is compared by itself and the slack is inclusive: with a slack of 3, a left edge of
// 503 matches 500 and 504 does not.
bool Near(const RECT& a, const RECT& b, int slack) {
  return std::abs(a.left - b.left) <= slack && std::abs(a.top - b.top) <= slack &&
         std::abs(a.right - b.right) <= slack && std::abs(a.bottom - b.bottom) <= slack;
}

TEST(FormZoning, TheModuleFindsTheObjectsOfAFormZone) {
  const test::StartedLibrary library;
  const DrawnForm drawn;
  auto page = test::PageOf(drawn.painter);
  ZONE flow, form;
  kRecInitZone(&flow);
  flow.rect = {0, 1300, 2400, 1600};
  kRecInitZone(&form);
  form.type = ZT_FORM;
  form.rect = {0, 0, 2400, 1200};
  // The flow zone goes in first so that the form zone gets user index 1. At index 0, the check of
  // u_zone_ind below could not tell the user zone's index from that of the OCR zone.
  ASSERT_EQ(kRecInsertZone(page.get(), II_CURRENT, &flow, -1), REC_OK);
  ASSERT_EQ(kRecInsertZone(page.get(), II_CURRENT, &form, -1), REC_OK);

  ASSERT_EQ(ZoneLocateForm(*page), REC_OK);
  ASSERT_EQ(page->OCRZoneCount(), 1);
  const CZone& zone = *page->OCRZone(0);
  EXPECT_EQ(zone.zorder, 1);
  EXPECT_EQ(zone.u_zone_ind, 1);
  EXPECT_TRUE(zone.Has(kZoneForm));
  const CXFFormPage* found = page->GetFormInfoFromOCRZone(0);
  ASSERT_NE(found, nullptr);

  const auto boxes = found->ObjectsOf<CXFCheckboxObject>();
  ASSERT_EQ(boxes.size(), drawn.check_boxes.size());
  for (const RECT& expected : drawn.check_boxes) {
    EXPECT_TRUE(std::ranges::any_of(boxes, [&](const CXFCheckboxObject* box) { return Near(box->rect, expected, 3); }));
  }
  const auto combs = found->ObjectsOf<CXFCombObject>();
  ASSERT_EQ(combs.size(), 1u);
  EXPECT_TRUE(Near(combs[0]->rect, drawn.comb, 3));
  EXPECT_EQ(combs[0]->Children().size(), 6u);

  const auto fills = found->ObjectsOf<CXFSingleFillObject>();
  ASSERT_EQ(fills.size(), 2u);  // the name box and the underline
  // The fill is expected at the inside of the frame. Shrunk by 2, the name box starts at 502, and
  // the slack of 4 accepts a left edge from 498 to 506.
  EXPECT_TRUE(std::ranges::any_of(
      fills, [&](const CXFSingleFillObject* fill) { return Near(fill->rect, Inflate(drawn.name_box, -2, -2), 4); }));
  // An underline closes its field only from below, so two sides are tested: the bottom must lie
  // within 4 pixels of the line's top at 400, and the left within 3 of 600.
  EXPECT_TRUE(std::ranges::any_of(fills, [&](const CXFSingleFillObject* fill) {
    return std::abs(fill->rect.bottom - drawn.underline.top) <= 4 &&
           std::abs(fill->rect.left - drawn.underline.left) <= 3;
  }));

  // Labels: Name, Signature and the three Yes.
  const auto lines = found->ObjectsOf<CXFTextLineObject>();
  EXPECT_EQ(lines.size(), 5u);

  // The zone's form fields come from these objects.
  EXPECT_EQ(CZone(*combs[0]).GetCombCellCount(), 6);
}

TEST(FormZoning, APageWithoutFormZonesLoadsNoModule) {
  const test::StartedLibrary library;
  const DrawnForm drawn;
  auto page = test::PageOf(drawn.painter);
  EXPECT_EQ(ZoneLocateForm(*page), REC_OK);
  EXPECT_EQ(page->OCRZoneCount(), 0);
}

// The numbers 3 and 0 are marked P and Z, then come the text x and the 2 marked I. A null prefix
// gives QTM, and -1 drops the last number together with its I. A directory without its slash and
// an extension with its dot still give one of each.
TEST(FormZoning, TemporaryNames) {
  char name[256] = {};
  EXPECT_STREQ(ImgFormGetTmpFileName(name, sizeof name, "/tmp/", nullptr, "tif", 3, 0, "x", 2), "/tmp/QTM_3P0Zx2I.tif");
  EXPECT_STREQ(ImgFormGetTmpFileName(name, sizeof name, "/tmp", "F", ".tif", 3, 0, "x", -1), "/tmp/F_3P0Zx.tif");
  ImgFormGetTmpFileName(name, sizeof name, "<TMP>", nullptr, "tif", 1, 2, nullptr, 0);
  EXPECT_NE(std::string_view(name).find("QTM_1P2Z"), std::string_view::npos);
  EXPECT_NE(std::string_view(name).find(".tif"), std::string_view::npos);
  std::remove(name);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A pixel is one bit, the leftmost in the highest bit, and a set bit is black: x = 10 is found in
// byte 1 after a shift by 5. There is no range check, so x and y must lie within the image.
bool IsBlack(const CImage& image, int x, int y) { return (image.Row(y)[x / 8] >> (7 - x % 8)) & 1; }

int BlackIn(const CImage& image, const RECT& rect) {
  int black = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) black += IsBlack(image, x, y);
  return black;
}

// The OCR image of a form zone keeps what is written and drops the printed frames.
TEST(FormZoning, TheOcrImageKeepsTheTextAndDropsTheFrames) {
  const test::StartedLibrary library;
  DrawnForm drawn;
  const RECT written = drawn.painter.Line(560, 200, "John Smith", {.points = 14});
  auto page = test::PageOf(drawn.painter);
  ZONE form;
  kRecInitZone(&form);
  form.type = ZT_FORM;
  form.rect = {0, 0, 2400, 1200};
  ASSERT_EQ(kRecInsertZone(page.get(), II_CURRENT, &form, -1), REC_OK);
  ASSERT_EQ(ZoneLocateForm(*page), REC_OK);
  ASSERT_TRUE(page->CreateOCRImg());
  const CImage* ocr = page->GetImage(II_OCR);
  ASSERT_NE(ocr, nullptr);
  const CImage& bw = *page->GetImage(II_BW);
  EXPECT_EQ(BlackIn(*ocr, written), BlackIn(bw, written));
  const RECT top_edge = {drawn.name_box.left, drawn.name_box.top, drawn.name_box.right, drawn.name_box.top + 3};
  // The edge covers 1000 by 3 pixels. Finding over 2000 of them black in the scan proves that
  // there was a frame to drop; otherwise a misplaced rectangle could also give the 0 expected
  // next.
  EXPECT_GT(BlackIn(bw, top_edge), 2000);
  EXPECT_EQ(BlackIn(*ocr, top_edge), 0);
  EXPECT_EQ(BlackIn(*ocr, drawn.check_boxes[0]), 0);
}

// Only a zone read as machine print is turned the right way in the OCR image; other readers get the line as scanned.
TEST(FormZoning, TheOcrImageInvertsWhiteOnBlackOnlyForMachinePrint) {
  const test::StartedLibrary library;
  const ScopedSetting invert(sts_ImgInvert, int{INV_AUTO});
  DrawnForm drawn;
  drawn.painter.Fill({150, 1050, 1500, 1170});
  const RECT written = drawn.painter.Line(200, 1135, "DEPARTMENT OF RECORDS", {.points = 16, .gray = 255});
  for (const auto& [method, inverted] : {std::pair{FM_PLIXFONT, true}, {FM_HANDPRINT, false}}) {
    auto page = test::PageOf(drawn.painter);
    ZONE form;
    kRecInitZone(&form);
    form.type = ZT_FORM;
    form.fm = method;
    form.rect = {0, 0, 2400, 1300};
    ASSERT_EQ(kRecInsertZone(page.get(), II_CURRENT, &form, -1), REC_OK);
    ASSERT_EQ(ZoneLocateForm(*page), REC_OK);
    ASSERT_TRUE(page->CreateOCRImg());
    // Black where the scan is white: the letters, once the line is turned.
    const CImage& ocr = *page->GetImage(II_OCR);
    const CImage& bw = *page->GetImage(II_BW);
    int turned = 0;
    // On the black bar, a pixel that is black in the OCR image and white in the scan belongs to a
    // turned letter. An unturned line leaves its letters white in both images, so the count stays
    // low.
    for (int y = written.top; y < written.bottom; ++y)
      for (int x = written.left; x < written.right; ++x) turned += IsBlack(ocr, x, y) && !IsBlack(bw, x, y);
    EXPECT_EQ(turned > 1000, inverted) << method << ": " << turned;
  }
}

}  // namespace
}  // namespace velmora
