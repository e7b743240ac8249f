#include <gtest/gtest.h>

#include <memory>

#include "image/image.h"
#include "page/form/form_object.h"
#include "page/form/form_page.h"
#include "page/formpasses/form_ocr_image.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora {
namespace {

constexpr RECT kText = {100, 50, 300, 150};  // a printed text object, inverse
constexpr RECT kLine = {150, 90, 250, 110};  // its text line
constexpr POINT kInTextOnly = {104, 54};     // beyond the line and its growth
constexpr POINT kOnLine = {200, 92};         // black between the two lines of white letters

// A page whose form zone holds one text object over black, with one text line; the module marks the text with its
// indent word.
std::unique_ptr<CPage> MarkedTextPage(int indent) {
  test::PagePainter painter(400, 200);
  painter.Line(108, 86, "Amount due", {.points = 9});
  painter.Line(108, 128, "Paid in full", {.points = 9});
  std::unique_ptr<CPage> page = test::PageOf(painter);
  CImage* bw = page->CreateImage(II_BW);
  bw->InvertRect(&kText);  // white letters on black: inverse print
  CZone zone;
  zone.type = ZT_FORM;
  zone.rect = {0, 0, 400, 200};
  page->InsertOCRZone(0, zone);
  auto* form = new CXFFormPage(&page->GetLetters(), 0);
  auto* whole = form->Add(std::make_unique<CXFBoxObject>());
  whole->rect = zone.rect;
  auto* text = static_cast<CXFRegTextObject*>(form->Add(std::make_unique<CXFRegTextObject>()));
  text->rect = kText;
  text->module_word = 1;
  text->text.first_line_indent = indent;
  auto* line = static_cast<CXFTextLineObject*>(form->Add(std::make_unique<CXFTextLineObject>()));
  line->rect = kLine;
  line->text_box = kLine;
  line->character_count = 4;
  line->parent.Set(text);
  EXPECT_TRUE(page->AttachForm2OCRZone(0, form));
  return page;
}

TEST(FormOcrImage, AMarkedTextIsTestedOverItsWholeRectangleOnlyWhenIndented) {
  const test::StartedLibrary library;
  struct Case {
    int indent;
    bool whole_text_kept;
  };
  for (const Case test_case : {Case{12, true}, Case{0, false}}) {
    const std::unique_ptr<CPage> page = MarkedTextPage(test_case.indent);
    CImage target;
    ASSERT_TRUE(target.CreateWhite({400, 200}, {300, 300}, 1));
    ASSERT_EQ(ImgFormFilterOCRInterestArea(target, *page, nullptr, false, 0), REC_OK);
    EXPECT_EQ(target.GetPixel(kInTextOnly.x, kInTextOnly.y) != 0, test_case.whole_text_kept) << test_case.indent;
    EXPECT_NE(target.GetPixel(kOnLine.x, kOnLine.y), 0u) << test_case.indent;
  }
}

}  // namespace
}  // namespace velmora
