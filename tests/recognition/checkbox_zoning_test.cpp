// Zone location with the check-box finder on: the boxes' marks survive recognition in their zones.
#include <gtest/gtest.h>
#include <velmora/forms.h>

#include "core/settings/keys/layout.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "page/formpasses/checkbox_results.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page_flags.h"
#include "page/pdf/pdf_info.h"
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

// On a page with a text layer, the boxes are sought without the page's background layer, and the zoning that
// follows keeps it hidden, so that both see the same pixels.
TEST(CheckboxZoning, ATextPdfPageIsZonedWithoutItsBackgroundOnceTheBoxesWereSought) {
  const test::StartedLibrary library;
  test::PagePainter painter(1600, 700);
  painter.Line(100, 150, "Please tick what applies to you", {.points = 12});
  painter.Grid({100, 300, 100 + kBox, 300 + kBox}, 1, 1, 3);
  const auto page = test::PageOf(painter);
  // A text layer of one letter over the drawn line, and the page's own pixels as its background layer.
  LETTER letter = MakeLetter(u'P');
  SetBox(letter, {100, 120, 120, 150});
  CLetterCont layer;
  layer.AddLetter(letter);
  page->SetPdfInfo(createPDFINFO(layer));
  ASSERT_TRUE(page->Attach(II_BGLAYER, page->GetImage(II_CURRENT)->Copy()));
  ASSERT_TRUE(page->isTextualPdf());

  const bool was_on = sts_DecompFindCheckboxes;
  const ScopeExit restore([&] { sts_DecompFindCheckboxes = was_on; });
  for (const bool find_boxes : {false, true}) {
    sts_DecompFindCheckboxes = find_boxes;
    ZoneLocate(*page);
    EXPECT_EQ(page->GetPreprocFlags(Preproc::kBackgroundHidden) != 0, find_boxes) << find_boxes;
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

// A page with one text zone holding the line "ab" and three check-box zones: level with the line right of it, above
// the line, and outside the text zone. A host runs the post-processing after recognition.
TEST(CheckboxZoning, PostProcessingPutsEachMarkWhereItStands) {
  const test::StartedLibrary library;
  test::PagePainter painter(1000, 600);
  const auto page = test::PageOf(painter);
  _ZONE text = {};
  text.rect = {100, 100, 600, 400};
  ASSERT_TRUE(page->InsertOCRZone(0, text));
  const RECT boxes[] = {{400, 302, 440, 342}, {150, 150, 190, 190}, {700, 100, 740, 140}};
  const char16_t marks[] = {u'1', u'0', u'1'};
  for (int b = 0; b < 3; ++b) {
    _ZONE box = {};
    box.rect = boxes[b];
    box.rm = RM_OMR;
    box.fm = FM_NO_OCR;
    box.userdata = marks[b];
    ASSERT_TRUE(page->InsertOCRZone(b + 1, box));
    page->OCRZone(b + 1)->type = ZT_IGNORE;  // as parked by zone location
  }
  CLetterCont& letters = page->GetLetters();
  for (int i = 0; i < 2; ++i) {
    LETTER letter = MakeLetter(static_cast<char16_t>(u'a' + i));
    SetBox(letter, {120 + 40 * i, 300, 150 + 40 * i, 340});
    letter.baseLine = 340;
    letters.AddLetter(letter);
  }
  letters.AddLineEnd();

  // The host's call, by the library's exported name; a handle that is no page is refused.
  int not_a_page = 0;
  EXPECT_EQ(::ImgFormPostProcessCheckboxInfo(reinterpret_cast<HPAGE>(&not_a_page)), PAGE_HANDLE_ERR);
  ASSERT_EQ(::ImgFormPostProcessCheckboxInfo(page.get()), REC_OK);
  std::u16string zone_text, own_text;
  for (const LETTER& letter : letters) {
    if (letter.zone == 0 && letter.code != CODE_SPACE) zone_text += letter.code;
    if (letter.zone == 3) own_text += letter.code;
  }
  EXPECT_EQ(zone_text, u"0ab1");  // the box above is a line of its own before the line it stands over
  EXPECT_EQ(own_text.substr(0, 1), u"1");
  EXPECT_EQ(page->OCRZone(3)->type, ZT_FLOW);
  EXPECT_EQ(page->OCRZone(3)->fm, FM_OMR);
  int line_ends = 0;
  for (const LETTER& letter : letters) line_ends += letter.zone == 0 && (letter.layout & POS_LINE_END) != 0;
  EXPECT_EQ(line_ends, 2);
}

}  // namespace
}  // namespace velmora
