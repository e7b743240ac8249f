#include <gtest/gtest.h>
#include <velmora/zone_calls.h>

#include "engine/form/form_cleanup.h"
#include "forms/register/template_anchors.h"
#include "forms/template/form_template.h"
#include "geometry/rect.h"
#include "image/combine/bitmap_logic.h"
#include "page/anchors/anchor.h"
#include "page/images/new_page.h"
#include "page/zones/zone.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora {
namespace {

int BlackIn(const CImage& image, const RECT& rect) {
  const test::Picture picture = test::ToPicture(image);
  int black = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) black += picture.At(x, y) == 0;
  return black;
}

TEST(TemplateAnchors, AnchorsAreScaledToThePage) {
  const test::StartedLibrary library;
  std::unique_ptr<CPage> page;
  ASSERT_EQ(ImgNewPage({1700, 2200}, {200, 200}, 1, &page), REC_OK);
  CFormTemplate made;
  made.resolution = {300, 300};
  for (const RECT& rect : {RECT{30, 30, 330, 90}, RECT{600, 600, 900, 660}}) {
    auto zone = std::make_unique<CZone>();
    zone->type = ZT_IGNORE;
    zone->rect = rect;
    ImagePtr bitmap;
    ASSERT_EQ(ImgNew({300, 60}, {300, 300}, 1, &bitmap), REC_OK);
    zone->AttachAnchorInfo(std::make_unique<CBitmapAnchor>(std::move(bitmap)));
    made.zones.push_back(std::move(zone));
  }
  LETTER letter{};
  letter.left = 30, letter.top = 45, letter.width = 20, letter.height = 31, letter.code = u'A';
  auto letters = std::make_unique<CLetterAnchor>(std::vector<LETTER>{letter});
  auto zone = std::make_unique<CZone>();
  zone->type = ZT_IGNORE;
  zone->rect = {30, 45, 50, 76};
  zone->AttachAnchorInfo(std::move(letters));
  made.zones.push_back(std::move(zone));
  made = CFormTemplate(made);  // rebuilds the anchor list

  CPageAnchorMng anchors;
  ASSERT_TRUE(PrepareTemplateAnchors(made, *page, anchors));
  ASSERT_EQ(anchors.count, 3);
  EXPECT_EQ(anchors.rects[0], (RECT{20, 20, 220, 60}));
  ASSERT_NE(anchors.images[0], nullptr);
  EXPECT_EQ(anchors.images[0]->GetSize(), (SIZE{200, 40}));
  EXPECT_EQ(anchors.rects[2], (RECT{0, 0, 0, 0}));
  ASSERT_EQ(anchors.letterCounts[2], 1);
  EXPECT_EQ(anchors.letters[2][0].left, 20);
  EXPECT_EQ(anchors.letters[2][0].top, 30);
  EXPECT_EQ(anchors.letters[2][0].width, 13);   // 50 → 33, less 20
  EXPECT_EQ(anchors.letters[2][0].height, 21);  // 76 → 51, less 30
  EXPECT_FLOAT_EQ(anchors.letterRects[2][0].right, 50 * 2.0f / 3);

  // A template at the page's resolution keeps the sizes, with copies of the bitmaps.
  made.resolution = {200, 200};
  CPageAnchorMng same;
  ASSERT_TRUE(PrepareTemplateAnchors(made, *page, same));
  EXPECT_EQ(same.images[0]->GetSize(), (SIZE{300, 60}));
  EXPECT_NE(same.images[0], static_cast<CBitmapAnchor*>(made.anchorZones[0]->GetAnchorInfo())->image.get());

  CPageAnchorMng untouched;
  ASSERT_TRUE(PrepareTemplateAnchors(CFormTemplate(), *page, untouched));
  EXPECT_EQ(untouched.count, 0);
}

TEST(FormCleanup, LineRemovalSparesBarcodeAreas) {
  const test::StartedLibrary library;
  test::PagePainter painter(1600, 1200);
  painter.Fill({100, 300, 1500, 306});
  painter.Fill({100, 800, 1500, 806});
  painter.Line(200, 500, "Name and address", {.points = 14});
  auto page = test::PageOf(painter);
  ZONE barcode;
  kRecInitZone(&barcode);
  barcode.rect = {900, 700, 1300, 900};
  barcode.fm = FM_BARCODE;
  ASSERT_EQ(kRecInsertZone(page.get(), II_CURRENT, &barcode, -1), REC_OK);
  ASSERT_NE(page->CreateImage(II_BW), nullptr);
  const ImagePtr before = page->GetImage(II_BW)->Copy();

  ASSERT_EQ(ImgFormRemoveLines(*page), REC_OK);
  const CImage& after = *page->GetImage(II_BW);
  EXPECT_EQ(BlackIn(after, barcode.rect), BlackIn(*before, barcode.rect));
  EXPECT_LT(BlackIn(after, {100, 290, 1500, 316}), BlackIn(*before, {100, 290, 1500, 316}) / 10);
  EXPECT_LT(BlackIn(after, {100, 790, 880, 816}), BlackIn(*before, {100, 790, 880, 816}) / 10);
}

// The stems and arms of a bold title of 110 pixels are as long and as thick as a rule, but they belong to letters: the
// rules of the form go, heavy ones included, and the letters stay whole.
TEST(FormCleanup, LineRemovalKeepsTheStrokesOfBoldTitles) {
  const test::StartedLibrary library;
  for (const char* font : {"LiberationSans-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
    SCOPED_TRACE(font);
    test::PagePainter painter(1600, 1200);
    constexpr double kTitlePoints = 26.4;  // 110 pixels at 300 dpi
    const RECT title = painter.Line(150, 250, "HTI HILL", {.font = font, .points = kTitlePoints});
    painter.Line(200, 600, "Name and address", {.points = 14});
    const std::vector<RECT> rules = {{100, 400, 1500, 406},
                                     {100, 400, 106, 1100},
                                     {1494, 400, 1500, 1100},
                                     {100, 1094, 1500, 1100},
                                     // a heavy box whose sides are no longer than a stem is stout
                                     {300, 800, 900, 808},
                                     {300, 867, 900, 875},
                                     {300, 800, 308, 875},
                                     {892, 800, 900, 875}};
    for (const RECT& rule : rules) painter.Fill(rule);
    auto page = test::PageOf(painter);
    ASSERT_NE(page->CreateImage(II_BW), nullptr);
    const ImagePtr before = page->GetImage(II_BW)->Copy();

    ASSERT_EQ(ImgFormRemoveLines(*page), REC_OK);
    const CImage& after = *page->GetImage(II_BW);
    for (const test::DrawnWord& word : painter.Words()) {
      if (word.box.top >= title.bottom) continue;
      for (const RECT& letter : word.letters) {
        EXPECT_GE(BlackIn(after, letter), BlackIn(*before, letter) * 99 / 100) << word.text << " at x " << letter.left;
      }
    }
    for (const RECT& rule : rules) {
      EXPECT_LT(BlackIn(after, rule), BlackIn(*before, rule) / 10) << "rule at " << rule.left << ", " << rule.top;
    }
  }
}

TEST(FormCleanup, XorIntoNeedsImagesOfOneShape) {
  ImagePtr a, b, c;
  ASSERT_EQ(ImgNew({64, 10}, {300, 300}, 1, &a), REC_OK);
  ASSERT_EQ(ImgNew({64, 10}, {300, 300}, 1, &b), REC_OK);
  ASSERT_EQ(ImgNew({72, 10}, {300, 300}, 1, &c), REC_OK);
  const RECT some = {3, 2, 20, 7};
  b->nsW32_SetRect(&some);
  EXPECT_FALSE(XorImageInto(a.get(), c.get()));
  EXPECT_EQ(BlackIn(*a, a->Bounds()), 0);
  EXPECT_TRUE(XorImageInto(a.get(), b.get()));
  EXPECT_EQ(BlackIn(*a, a->Bounds()), 17 * 5);
}

}  // namespace
}  // namespace velmora
