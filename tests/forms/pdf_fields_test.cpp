// The rules by which a PDF form's fields become zones, tried on a page whose text layer and fields are set by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/create/pdf_form_fields.h"
#include "geometry/rect.h"
#include "page/form/form_field.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "page/zones/zone.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

LETTER LetterAt(char16_t code, RECT box, bool word_end = false) {
  LETTER letter{};
  letter.code = code;
  SetBox(letter, box);
  if (word_end) letter.layout = POS_WORD_END;
  return letter;
}

// Links between fields count from one: a next of 5 means the fifth field in the list, and 0 ends
// the chain.
PDACROFORMFIELD Field(uint32_t kind, RECT rect, const char* name, uint32_t next = 0, bool present = true) {
  PDACROFORMFIELD field;
  field.kind = kind;
  field.rect = rect;
  field.text = name;
  field.next_kid = next;
  field.present = present;
  return field;
}

class PdfFields : public testing::Test {
 protected:
  // Replaces whatever PDF information the page had, so a test may call it again with other flags.
  // The fields keep their order, on which their links depend.
  void Use(const std::vector<LETTER>& letters, std::vector<PDACROFORMFIELD> fields, uint32_t load_flags = 0) {
    CLetterCont layer;
    for (const LETTER& letter : letters) layer.AddLetter(letter);
    std::shared_ptr<PDFINFO> info = createPDFINFO(layer);
    info->form_fields = std::move(fields);
    info->load_flags = load_flags;
    page_->SetPdfInfo(info);
  }

  const test::StartedLibrary library_;
  std::unique_ptr<CPage> page_ = test::PageOf(test::PagePainter(1000, 1000));
};

// For each side, the cost is how far it must move to clear the letter. In the first case the left
// side needs 10 pixels, top and bottom 35 each and the right 210, so the left edge goes to 110. In
// the corner case left and top both need 5.
TEST(MovedOffLetters, TheShallowestSideGivesWay) {
  const RECT field = {100, 100, 300, 140};
  const struct {
    RECT letter;
    RECT moved;
  } cases[] = {
      {{90, 105, 110, 135}, {110, 100, 300, 140}},   // from the left
      {{290, 105, 310, 135}, {100, 100, 290, 140}},  // from the right
      {{150, 90, 170, 104}, {100, 104, 300, 140}},   // from above
      {{150, 134, 170, 150}, {100, 100, 300, 134}},  // from below
      {{95, 95, 105, 105}, {105, 100, 300, 140}},    // a corner: left before top on a tie
      {{400, 100, 420, 140}, field},                 // outside
  };
  for (const auto& one : cases) {
    const LETTER letter = LetterAt(u'x', one.letter);
    EXPECT_EQ(MovedOffLetters(field, std::span(&letter, 1)), one.moved) << one.letter.left << "," << one.letter.top;
  }
  // Spaces, empty boxes and doubtful letters stay where they are.
  LETTER space = LetterAt(u' ', {90, 105, 110, 135}), empty = LetterAt(u'x', {90, 105, 90, 135});
  // The box is that of the first case above, so without the mark the left edge would move from 100
  // to 110.
  LETTER doubtful = LetterAt(u'x', {90, 105, 110, 135});
  doubtful.uncertainty = UNC_SUSPECT;
  const LETTER ignored[] = {space, empty, doubtful};
  EXPECT_EQ(MovedOffLetters(field, ignored), field);
}

// Nine fields give three zones. The group follows its links to the fifth and sixth fields, which
// then get no zones of their own. The field not present, the one reaching past the page's width of
// 1000, the one of kind 4 and the one whose left lies beyond its right are left out.
TEST_F(PdfFields, UsableFieldsBecomeZonesInFieldOrderAndGroupsTakeTheirWidgets) {
  Use({LetterAt(u'N', {80, 200, 130, 240}, true)},
      {Field(PDACROFORMFIELD::kText, {100, 200, 500, 240}, "name"),           // label sticks in from the left
       Field(PDACROFORMFIELD::kCheckBox, {100, 300, 130, 330}, "agree"),      //
       Field(PDACROFORMFIELD::kRadioGroup, {100, 400, 130, 430}, "size", 5),  // with the widgets 5 and 6
       Field(PDACROFORMFIELD::kText, {100, 500, 500, 540}, "hidden", 0, false),
       Field(PDACROFORMFIELD::kCheckBox, {200, 400, 230, 430}, "small", 6),
       Field(PDACROFORMFIELD::kCheckBox, {300, 400, 330, 430}, "large"),
       Field(PDACROFORMFIELD::kText, {900, 600, 1100, 640}, "off the page"),
       Field(4, {100, 700, 300, 740}, "push button"), Field(PDACROFORMFIELD::kText, {300, 800, 200, 840}, "inverted")});
  std::vector<std::unique_ptr<CZone>> zones;
  ASSERT_EQ(MakeAcroFormZones(*page_, zones), REC_OK);
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_EQ(zones[0]->rect, (RECT{130, 200, 500, 240}));
  EXPECT_EQ(zones[0]->formField->name, u"name");
  EXPECT_EQ(zones[1]->fm, FM_OMR);
  EXPECT_EQ(zones[1]->formField->Type(), EFormFieldType::kCheckBox);
  EXPECT_EQ(zones[2]->formField->Type(), EFormFieldType::kGroup);
  // One rectangle is the group's own and two come from its widgets.
  EXPECT_EQ(zones[2]->RectCount(), 3);
}

TEST_F(PdfFields, AFieldMovedTooFarKeepsItsRectangle) {
  // Moving off this label would take more than a quarter of the field's width.
  Use({LetterAt(u'W', {90, 200, 260, 240}, true)}, {Field(PDACROFORMFIELD::kText, {100, 200, 400, 240}, "wide")});
  std::vector<std::unique_ptr<CZone>> zones;
  ASSERT_EQ(MakeAcroFormZones(*page_, zones), REC_OK);
  ASSERT_EQ(zones.size(), 1u);
  // Clearing the letter on the left would take 160 of 300 pixels, and over the top or bottom the
  // full height of 40. The name field in the test before gave up just 30 of 400 and was moved.
  EXPECT_EQ(zones[0]->rect, (RECT{100, 200, 400, 240}));
}

// The letter shows that a text layer alone is not enough: without fields the result is a warning
// and the list stays empty.
TEST_F(PdfFields, APdfWithoutFieldsGivesTheWarning) {
  Use({LetterAt(u'A', {10, 10, 30, 40}, true)}, {});
  std::vector<std::unique_ptr<CZone>> zones;
  EXPECT_EQ(MakeAcroFormZones(*page_, zones), ZONE_NOTFOUND_WARN);
  EXPECT_TRUE(zones.empty());
}

TEST_F(PdfFields, FieldValuesLeaveTheLettersOnlyWhereTheTextLayerHoldsThem) {
  std::vector<LETTER> letters;
  const std::u16string text = u"Name JONES Town";
  for (size_t i = 0; i < text.size(); ++i)
    letters.push_back(LetterAt(text[i], RectOfSize({20, 30}, {static_cast<int>(10 + 22 * i), 100})));
  PDACROFORMFIELD field = Field(PDACROFORMFIELD::kText, {120, 90, 240, 140}, "name");
  // The end is exclusive: 5 to 10 covers the five letters of JONES and leaves the blanks on both
  // sides, which is why two blanks meet in the expected text. The second range, 14 to 400, removes
  // just the final n at index 14.
  field.letterStart = 5;
  field.letterEnd = 10;
  PDACROFORMFIELD beyond = field;  // a range past the end is cut at the end
  beyond.letterStart = 14;
  beyond.letterEnd = 400;
  const auto kept = [&](uint32_t flags) {
    Use(letters, {field, beyond}, flags);
    std::u16string left;
    for (const LETTER& letter : PdfLettersWithoutFieldValues(*page_)) left += letter.code;
    return left;
  };
  EXPECT_EQ(kept(PDFINFO::kFieldValuesInText), u"Name  Tow");
  // Without the flag, the letter ranges of the same fields are ignored and the whole text comes
  // back.
  EXPECT_EQ(kept(0), text);
}

TEST_F(PdfFields, CheckBoxesFitTheirGlyphAndFieldsKeepTheLettersAroundThem) {
  // Two check boxes drawn by the same glyph, the first with the start of its label sticking in.
  Use({LetterAt(u'o', {102, 302, 128, 328}, true), LetterAt(u'L', {125, 305, 160, 325}, true),
       LetterAt(u'o', {202, 298, 232, 330}, true)},
      {Field(PDACROFORMFIELD::kRadioGroup, {100, 300, 130, 330}, "pick", 2),
       Field(PDACROFORMFIELD::kCheckBox, {200, 300, 230, 330}, "other")});
  std::vector<std::unique_ptr<CZone>> zones;
  ASSERT_EQ(MakeAcroFormZones(*page_, zones), REC_OK);
  ASSERT_EQ(zones.size(), 1u);
  // The next two calls work on the user zones of the page, not on the list, so the zone has to be
  // inserted first.
  ASSERT_TRUE(page_->InsertUserZone(0, *zones[0]));
  FitCheckMarkZones(*page_);
  const CZone& group = *page_->UserZone(0);
  ASSERT_EQ(group.RectCount(), 2);
  // The label is pushed out, the second box grows to its glyph.
  EXPECT_LE(group.Rects()[0].right, 125);
  // The result is the union of box and glyph: left and bottom stay with the box at 200 and 330,
  // while the glyph moves the top from 300 to 298 and the right from 230 to 232.
  EXPECT_EQ(group.Rects()[1], (RECT{200, 298, 232, 330}));

  KeepSurroundingLetters(*page_);
  const CFormField& kept = *page_->UserZone(0)->formField;
  // Both glyphs and the label are kept. Their displacement runs from the zone's corner to the
  // corner of the letters' common bounds, whose left of 102 comes from the first glyph and whose
  // top of 298 comes from the second.
  EXPECT_EQ(kept.envLetters.Count(), 3);
  const RECT bounds = page_->UserZone(0)->rect;
  EXPECT_EQ(kept.envLetterRelDispl.x, 102 - bounds.left);
  EXPECT_EQ(kept.envLetterRelDispl.y, 298 - bounds.top);
}

TEST(FrameLines, AFillInZoneIsPulledInsideItsFrameAndASmallOneIsLeft) {
  const test::StartedLibrary library;
  test::PagePainter painter(1000, 1000);
  const RECT frame = {100, 100, 600, 180}, small = {100, 400, 150, 420};
  painter.Grid(frame, 1, 1, 4);
  painter.Grid(small, 1, 1, 4);
  const std::unique_ptr<CPage> page = test::PageOf(painter);
  for (const RECT& rect : {frame, small}) {
    CZone zone;
    zone.rect = rect;
    ASSERT_TRUE(page->InsertUserZone(page->UserZoneCount(), zone));
  }
  PullInsideFrameLines(*page);
  const RECT pulled = page->UserZone(0)->rect;
  // The frame's lines are 4 pixels thick. The zone must lie within the frame shrunk by 3 and still
  // contain the frame shrunk by 6, so a left edge from 103 to 106 passes.
  EXPECT_TRUE(Inside(Inflate(frame, -3, -3), pulled) && Inside(pulled, Inflate(frame, -6, -6)))
      << pulled.left << "," << pulled.top << "," << pulled.right << "," << pulled.bottom;
  EXPECT_EQ(page->UserZone(1)->rect, small);  // narrower than a third of an inch
}

}  // namespace
}  // namespace velmora
