// A template whose anchors are the letters read from its blank form, applied to filled copies that are moved and
// turned: the anchors are found again by their text, and every field is read in its own zone.
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/recognition.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/keys/form_registration.h"
#include "forms/register/apply_template.h"
#include "forms/template/form_template.h"
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/forms/form_drawings.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

constexpr int kShift = 59;  // 5 mm at 300 dpi

// The blank form with a letter anchor for each corner label, made of the letters that recognition reads there.
CFormTemplate LetterTemplate(int kind) {
  const test::DrawnForm blank = test::DrawForm(kind);
  std::unique_ptr<CPage> page = test::PageOf(blank.painter);
  std::vector<RECT> areas;
  for (const RECT& corner : blank.corners) {
    areas.push_back(test::Grown(corner, 12));
    CZone zone;
    zone.type = ZT_FLOW;
    zone.rect = areas.back();
    EXPECT_TRUE(page->InsertUserZone(page->UserZoneCount(), zone));
  }
  EXPECT_EQ(kRecRecognizeU8(0, page.get(), nullptr), REC_OK);
  std::map<int, std::vector<LETTER>> read;
  for (const LETTER& letter : page->GetLetters()) {
    const CZone* ocr = page->OCRZone(letter.zone);
    if (ocr) read[ocr->u_zone_ind].push_back(letter);
  }
  page->FreeUserZoneBuffer();
  page->FreeOCRZoneBuffer();
  for (size_t k = 0; k < areas.size(); ++k) {
    CZone zone;
    zone.type = ZT_IGNORE;
    zone.rect = areas[k];
    EXPECT_TRUE(page->InsertUserZone(page->UserZoneCount(), zone));
    std::vector<LETTER>& letters = read[static_cast<int>(k)];
    EXPECT_FALSE(letters.empty()) << "corner " << k;
    if (!letters.empty()) letters.back().layout |= POS_LINE_END;
    EXPECT_EQ(page->SetUserZoneAnchorInfo(page->UserZoneCount() - 1, std::make_unique<CLetterAnchor>(letters)), REC_OK);
  }
  for (const test::FormField& field : test::FormFields()) {
    CZone zone;
    zone.type = ZT_FLOW;
    zone.rect = field.box;
    zone.name = std::u16string(field.name.begin(), field.name.end());
    EXPECT_TRUE(page->InsertUserZone(page->UserZoneCount(), zone));
  }
  CFormTemplate made;
  EXPECT_EQ(made.Init(page.get()), REC_OK);
  return made;
}

std::string TextOfZone(CPage& page, int zone) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (page.OCRZone(i)->u_zone_ind != zone) continue;
    char* text = nullptr;
    int length = 0;
    if (kRecGetOCRZoneTextU8(0, &page, i, &text, &length) != REC_OK || !text) return {};
    std::string read(text);
    kRecFree(text);
    const size_t first = read.find_first_not_of(" \r\n"), last = read.find_last_not_of(" \r\n");
    return first == std::string::npos ? std::string() : read.substr(first, last - first + 1);
  }
  return {};
}

TEST(LetterRegistration, MovedAndTurnedCopiesAreReadFieldByField) {
  test::StartedLibrary library;
  const CFormTemplate made = LetterTemplate(3);
  ASSERT_EQ(made.AnchorCount(), 4);
  // The registration method 3 turns the image and moves the zones by the rest; method 1 warps the image alone.
  struct Placement {
    int dx, dy;
    double degrees;
    int method;
  };
  const Placement placements[] = {
      {kShift, kShift, 1.0, 3}, {-kShift, kShift, -1.0, 3}, {-40, -kShift, 0.5, 3}, {kShift, -kShift, -1.0, 1}};
  for (int copy = 0; copy < 4; ++copy) {
    const Placement& at = placements[copy];
    sts_FormApplyFormTemplateMethod = at.method;
    const std::unique_ptr<CPage> page = test::FilledPage(3, copy, at.dx, at.dy, at.degrees);
    ASSERT_EQ(ApplyFormTemplate(*page, made), REC_OK) << "copy " << copy;
    EXPECT_EQ(QTM_OUTRECT, 4);
    if (at.method == 1) {
      // The image was warped onto the template: the zones kept the template's places.
      EXPECT_EQ(page->UserZone(4)->rect, test::FormFields()[0].box);
    }
    ASSERT_EQ(kRecRecognizeU8(0, page.get(), nullptr), REC_OK);
    const std::vector<std::string> fills = test::FillTexts(copy);
    for (size_t k = 0; k < fills.size(); ++k) {
      int zone = -1;
      ASSERT_EQ(kRecGetNextZoneByNameU8(page.get(), test::FormFields()[k].name.c_str(), -1, &zone), REC_OK);
      EXPECT_EQ(TextOfZone(*page, zone), fills[k]) << "copy " << copy << ", field " << k;
    }
  }
}

}  // namespace
}  // namespace velmora
