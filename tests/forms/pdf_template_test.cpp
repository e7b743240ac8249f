// Templates made from the fields of PDF forms. A script draws the forms with real form fields, and qpdf, reading the
// same files, says which fields there are and where: each must become a zone of its kind there, the values filled in
// must not become anchors, and the template must find and read a filled copy.
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/image_files.h>
#include <velmora/page_images.h>
#include <velmora/recognition.h>
#include <velmora/zoning.h>

#include <sstream>
#include <string>
#include <vector>

#include "forms/create/pdf_form_fields.h"
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/form/form_field.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "page/zones/zone.h"
#include "support/text.h"
#include "tests/forms/form_drawings.h"
#include "tests/forms/zone_text.h"
#include "tests/support/edit_distance.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// Overlap is common area over joined area. A field of the right size that lies a quarter of its
// width too far to one side just reaches the limit: 0.75 / 1.25 = 0.6.
constexpr double kLeastOverlap = 0.6;
constexpr double kLeastRead = 0.95;
// These must equal the pagesize in the Python scripts, because PixelsOf derives its scale from
// them.
constexpr int kPageWidthPoints = 612, kPageHeightPoints = 792;

// A freight declaration with three text fields and two check boxes, written blank and filled.
constexpr std::string_view kMakeForms = R"(import sys
from reportlab.pdfgen import canvas
from reportlab.lib.colors import black, white
def form(path, filled):
    c = canvas.Canvas(path, pagesize=(612, 792))
    c.setFont('Helvetica', 14)
    c.drawString(40, 750, 'Harbour Freight Declaration')
    c.drawString(400, 750, 'Customs Office Copy')
    c.drawString(40, 30, 'Keep this sheet')
    c.drawString(400, 30, 'Signed declarations only')
    c.setFont('Helvetica', 12)
    fields = [('consignee', 'Consignee name', 'ATLANTIC TRADERS', 650),
              ('port', 'Port of loading', 'ROTTERDAM', 590),
              ('value', 'Declared value', 'FOUR THOUSAND', 530)]
    for name, label, value, y in fields:
        c.drawString(40, y + 8, label)
        c.acroForm.textfield(name=name, x=200, y=y, width=300, height=28, borderWidth=1,
                             borderColor=black, fillColor=white, textColor=black, forceBorder=True,
                             fontName='Helvetica', fontSize=14, value=value if filled else '')
    for i, (name, label) in enumerate([('insured', 'Insured'), ('fragile', 'Fragile goods')]):
        y = 450 - i * 50
        c.drawString(40, y + 4, label)
        c.acroForm.checkbox(name=name, x=200, y=y, size=20, buttonStyle='cross', borderWidth=1,
                            borderColor=black, fillColor=white, textColor=black, forceBorder=True,
                            checked=filled and i == 0)
    c.showPage()
    c.save()
form('blank.pdf', False)
form('filled.pdf', True)
)";

// Lists the form fields of a file as qpdf reads them: name, kind and rectangle in points.
constexpr std::string_view kListFields = R"(import json, subprocess, sys
doc = json.loads(subprocess.run(['qpdf', '--json', sys.argv[1]], capture_output=True, check=True).stdout)
objects = doc['qpdf'][1]
for field in doc['acroform']['fields']:
    annotation = objects['obj:' + field['annotation']['object']]['value']
    x1, y1, x2, y2 = annotation['/Rect']
    kind = 'check' if field['ischeckbox'] else 'text' if field['istext'] else 'other'
    print(field['fullname'], kind, x1, y1, x2, y2)
)";

// Names and values repeat those of the fields list in kMakeForms and have to change together with
// it. The names are also the zone names by which the values are looked up.
const std::vector<std::pair<std::string, std::string>> kFilledValues = {
    {"consignee", "ATLANTIC TRADERS"}, {"port", "ROTTERDAM"}, {"value", "FOUR THOUSAND"}};

// One field as qpdf reports it, the yardstick for the zones. The checkBox flag is false for a text
// field and for a field of another kind, such as a radio button.
struct JudgedField {
  std::string name;
  bool checkBox = false;
  double x1, y1, x2, y2;  // points, y upwards
};

// Intersection over union, so a zone is marked down both for missing part of the field and for
// reaching beyond it. Rectangles of 100 by 20 that lie 20 apart sideways share 1600 of 2400 pixels
// and give 0.67.
double Overlap(const RECT& a, const RECT& b) {
  const double common = static_cast<double>(Area(Intersection(a, b)));
  const double both = static_cast<double>(Area(a) + Area(b)) - common;
  // Two empty rectangles count as no overlap instead of dividing by zero.
  return both > 0 ? common / both : 0;
}

// Gives the first user zone of that name, or null. The result points at a zone of the page, so use
// it before the page is freed.
const CZone* ZoneNamed(const CPage& page, const std::string& name) {
  for (int i = 0; i < page.UserZoneCount(); ++i)
    if (ToUtf8(page.UserZone(i)->name) == name) return page.UserZone(i);
  return nullptr;
}

// Draws the forms anew for each test in a folder of its own and keeps the fields of blank.pdf as
// the truth to compare with.
class PdfTemplate : public testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("make.py", kMakeForms);
    folder_.Write("fields.py", kListFields);
    // The scripts name their PDF files without a path, so they have to run inside the folder. A
    // machine that cannot draw the forms skips the tests, whereas a failure to list the fields
    // afterwards counts as an error.
    if (!test::RunProgram("/usr/bin/python3 make.py", folder_.Path()).Succeeded())
      GTEST_SKIP() << "the forms cannot be drawn";
    const test::ProgramResult listed = test::RunProgram("/usr/bin/python3 fields.py blank.pdf", folder_.Path());
    ASSERT_TRUE(listed.Succeeded());
    std::istringstream lines(listed.output);
    // Each output line holds six items parted by blanks, so a field name must not contain a blank.
    // Reading a name fails at the end of the output and ends the loop. One variable serves all
    // lines, since every member is set again for each of them.
    for (JudgedField field; lines >> field.name;) {
      std::string kind;
      lines >> kind >> field.x1 >> field.y1 >> field.x2 >> field.y2;
      field.checkBox = kind == "check";
      judged_.push_back(field);
    }
    ASSERT_EQ(judged_.size(), 5u);
  }

  // Gives null if loading fails. The expectation here does not stop the test, so callers assert
  // the handle before using it, and they free it with kRecFreeImg.
  HPAGE Load(const std::string& name) {
    HPAGE page = nullptr;
    EXPECT_EQ(kRecLoadImgFU8(0, folder_.Path(name).c_str(), &page, 0), REC_OK);
    return page;
  }

  // A field's rectangle in pixels of the loaded page.
  static RECT PixelsOf(const JudgedField& field, const CPage& page) {
    // The scale comes from the size of the loaded image, so the tests do not depend on the
    // resolution at which the PDF is drawn.
    const SIZE size = page.GetImage(II_BW)->GetSize();
    const double sx = static_cast<double>(size.cx) / kPageWidthPoints;
    const double sy = static_cast<double>(size.cy) / kPageHeightPoints;
    // PDF heights count upwards and pixels downwards, so y2 gives the top and y1 the bottom. On an
    // image of 1224 by 1584 pixels the scale is 2, and a field from y 650 to 678 runs from (792 -
    // 678) * 2 = 228 to (792 - 650) * 2 = 284.
    return {static_cast<int>(field.x1 * sx), static_cast<int>((kPageHeightPoints - field.y2) * sy),
            static_cast<int>(field.x2 * sx), static_cast<int>((kPageHeightPoints - field.y1) * sy)};
  }

  // Collects the texts of the text anchors among the user zones. The cast gives null for a zone
  // without anchor data as well as for another kind of anchor, so both are passed over.
  static std::vector<std::u16string> AnchorTexts(const CPage& page) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < page.UserZoneCount(); ++i)
      if (const auto* anchor = dynamic_cast<const CTextAnchor*>(page.UserZone(i)->GetAnchorInfo()))
        texts.push_back(anchor->GetText());
    return texts;
  }

  // Declared first, so it is set up before the other members and destroyed after them.
  test::StartedLibrary library_;
  test::TempFolder folder_;
  // Read from blank.pdf but valid for filled.pdf too, because one function draws both with the
  // same names and places.
  std::vector<JudgedField> judged_;
};

TEST_F(PdfTemplate, EveryFieldBecomesAZoneOfItsKindAndTheTemplateReadsAFilledCopy) {
  HPAGE blank = Load("blank.pdf");
  ASSERT_TRUE(blank);
  CPage& page = *CPage::CheckHandle(blank);
  // A premise of the test: the page must count as a PDF with text of its own before the template
  // is made.
  ASSERT_TRUE(page.isTextualPdf());
  ASSERT_EQ(kRecCreateFormTemplate(0, blank), REC_OK);

  for (const JudgedField& field : judged_) {
    const CZone* zone = ZoneNamed(page, field.name);
    ASSERT_TRUE(zone) << field.name;
    ASSERT_TRUE(zone->formField) << field.name;
    EXPECT_EQ(zone->formField->Type(), field.checkBox ? EFormFieldType::kCheckBox : EFormFieldType::kFillText);
    // Checks both directions: a check box must have this filling method, and a text field must
    // not.
    EXPECT_EQ(zone->fm == FM_OMR, field.checkBox) << field.name;
    EXPECT_GE(Overlap(zone->rect, PixelsOf(field, page)), kLeastOverlap) << field.name;
  }
  const std::vector<std::u16string> anchors = AnchorTexts(page);
  EXPECT_GE(anchors.size(), 2u);
  for (int i = 0; i < page.UserZoneCount(); ++i) EXPECT_NE(page.UserZone(i)->type, ZT_FORM);

  // The template goes through a file and the blank page is freed, so the filled copy is matched
  // with what was saved and not with the page in memory.
  const std::string path = folder_.Path("declaration.zon");
  ASSERT_EQ(kRecSaveFormTemplateU8(0, blank, path.c_str()), REC_OK);
  // The reference named page is invalid from here on.
  kRecFreeImg(blank);
  HFORMTEMPLATE loaded = nullptr;
  ASSERT_EQ(kRecLoadFormTemplateU8(0, &loaded, path.c_str()), REC_OK);

  HPAGE filled = Load("filled.pdf");
  ASSERT_TRUE(filled);
  HFORMTMPLCOLLECTION collection = nullptr;
  HMATCHINGID best = nullptr;
  int confidence = 0, matches = 0;
  EXPECT_EQ(kRecFindFormTemplateU8(0, filled, &loaded, 1, nullptr, -1, -1, &collection, &best, &confidence, &matches),
            REC_OK);
  EXPECT_GE(confidence, 65);
  ASSERT_TRUE(best);
  // Applying the match gives the filled page its named zones, so it has to come before
  // recognition, whose results are then read zone by zone.
  ASSERT_EQ(kRecApplyFormTemplateEx(0, filled, best), REC_OK);
  ASSERT_EQ(kRecRecognizeU8(0, filled, nullptr), REC_OK);
  int right = 0, total = 0;
  for (const auto& [name, value] : kFilledValues) {
    int zone = -1;
    ASSERT_EQ(kRecGetNextZoneByNameU8(filled, name.c_str(), -1, &zone), REC_OK) << name;
    const std::string read = test::TextOfZone(*CPage::CheckHandle(filled), zone);
    // The distance can exceed the length of the value when too much was read. The cap keeps the
    // unsigned subtraction below from wrapping round. ROTTERDAM with one wrong letter scores 9 - 1
    // = 8, and a reading of 30 characters scores 0.
    const size_t wrong = std::min(test::EditDistance(read, value), value.size());
    right += static_cast<int>(value.size() - wrong);
    total += static_cast<int>(value.size());
    EXPECT_EQ(read, value) << name;
  }
  // The three values have 16 + 9 + 13 = 38 characters and 0.95 * 38 is 36.1, so at least 37 must
  // be right. The message shows how far a poor reading fell short.
  EXPECT_GE(right, kLeastRead * total) << right << " of " << total;
  kRecFreeFormTemplateCollection(collection);
  kRecFreeFormTemplate(loaded);
  kRecFreeImg(filled);
}

// The template is made from the filled form itself here, so the values are on the page when the
// anchors are chosen.
TEST_F(PdfTemplate, TheValuesOfAFilledFormAreNoAnchors) {
  HPAGE filled = Load("filled.pdf");
  ASSERT_TRUE(filled);
  ASSERT_EQ(kRecCreateFormTemplate(0, filled), REC_OK);
  const CPage& page = *CPage::CheckHandle(filled);
  // The words are searched one by one, so an anchor that took up just a part of a value is caught
  // as well.
  for (const std::u16string& text : AnchorTexts(page))
    for (const char* word : {"ATLANTIC", "TRADERS", "ROTTERDAM", "FOUR", "THOUSAND"})
      EXPECT_EQ(ToUtf8(text).find(word), std::string::npos) << ToUtf8(text);
  for (const JudgedField& field : judged_) EXPECT_TRUE(ZoneNamed(page, field.name)) << field.name;
  kRecFreeImg(filled);
}

// A shipping order with a group of three radio buttons beside a text field: the group becomes one zone that holds
// the three buttons where qpdf puts them, and none of the buttons is a zone of its own.
constexpr std::string_view kMakeRadioForm = R"(from reportlab.pdfgen import canvas
c = canvas.Canvas('radio.pdf', pagesize=(612, 792))
c.setFont('Helvetica', 14)
c.drawString(40, 750, 'Shipping order for the northern route')
c.drawString(40, 600, 'Carrier')
c.acroForm.textfield(name='sender', x=200, y=690, width=300, height=28, fontName='Helvetica', fontSize=14)
for i, value in enumerate(['road', 'rail', 'sea']):
    c.drawString(228 + 80 * i, 604, value)
    c.acroForm.radio(name='carrier', value=value, selected=i == 0, x=200 + 80 * i, y=600, size=20)
c.showPage()
c.save()
)";

// SetUp has already put fields.py into the folder, so only the drawing script is added.
TEST_F(PdfTemplate, ARadioGroupBecomesOneGroupZoneOverItsButtons) {
  folder_.Write("radio.py", kMakeRadioForm);
  ASSERT_TRUE(test::RunProgram("/usr/bin/python3 radio.py", folder_.Path()).Succeeded());
  const test::ProgramResult listed = test::RunProgram("/usr/bin/python3 fields.py radio.pdf", folder_.Path());
  ASSERT_TRUE(listed.Succeeded());
  std::vector<JudgedField> buttons;
  std::istringstream lines(listed.output);
  for (JudgedField field; lines >> field.name;) {
    // Needed to step over the second item of the line; the buttons are picked by name instead.
    std::string kind;
    lines >> kind >> field.x1 >> field.y1 >> field.x2 >> field.y2;
    // The buttons share the name of their group, so qpdf lists it three times with different
    // rectangles.
    if (field.name == "carrier") buttons.push_back(field);
  }
  ASSERT_EQ(buttons.size(), 3u);

  HPAGE handle = Load("radio.pdf");
  ASSERT_TRUE(handle);
  CPage& page = *CPage::CheckHandle(handle);
  ASSERT_EQ(kRecCreateFormTemplate(0, handle), REC_OK);
  int groups = 0;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    // The null test has to come first, as a zone need not have a form field.
    if (!zone.formField || zone.formField->Type() != EFormFieldType::kGroup) continue;
    ++groups;
    EXPECT_EQ(ToUtf8(zone.name), "carrier");
    EXPECT_EQ(zone.fm, FM_OMR);
    EXPECT_GE(zone.RectCount(), 3);
    // Each button needs a rectangle of its own. One box round the whole group would be 180 points
    // wide against 20 for a button, an overlap of about 0.11.
    for (const JudgedField& button : buttons) {
      const RECT truth = PixelsOf(button, page);
      const bool found =
          std::ranges::any_of(zone.Rects(), [&](const RECT& rect) { return Overlap(rect, truth) >= kLeastOverlap; });
      EXPECT_TRUE(found) << button.x1;
    }
  }
  // Without this count the test would pass when no group was made, since the checks in the loop
  // would never run.
  EXPECT_EQ(groups, 1);
  EXPECT_TRUE(ZoneNamed(page, "sender"));
  kRecFreeImg(handle);
}

}  // namespace
}  // namespace velmora
