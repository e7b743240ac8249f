// Templates applied to filled copies of drawn forms: every field must be read in its own zone, whether the template
// is found by a search first or applied directly.
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/library.h>
#include <velmora/recognition.h>

#include <string>

#include "page/zones/zone.h"
#include "tests/forms/form_drawings.h"
#include "tests/support/edit_distance.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

constexpr int kShift = 59;  // 5 mm at 300 dpi
constexpr double kTurn = 1.0;
constexpr double kLeastRead = 0.95;

// The trimmed text read in the OCR zone that came from user zone `zone`.
std::string TextOfZone(CPage& page, int zone) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (page.OCRZone(i)->u_zone_ind != zone) continue;
    WCHAR* text = nullptr;
    int length = 0;
    if (kRecGetOCRZoneTextW(0, &page, i, &text, &length) != REC_OK || !text) return {};
    // The fills are ASCII: anything else counts as a wrong character.
    std::string read;
    for (const WCHAR* unit = text; *unit; ++unit) read.push_back(*unit < 0x80 ? static_cast<char>(*unit) : '?');
    kRecFree(text);
    const size_t first = read.find_first_not_of(" \r\n"), last = read.find_last_not_of(" \r\n");
    return first == std::string::npos ? std::string() : read.substr(first, last - first + 1);
  }
  return {};
}

class ApplyTemplate : public testing::Test {
 protected:
  void LoadTemplate(int kind) {
    const std::unique_ptr<CPage> page = test::MakeTemplatePage(kind);
    const std::string path = folder_.Path(test::FormKinds()[kind].name + ".zon");
    ASSERT_EQ(kRecSaveFormTemplateU8(0, page.get(), path.c_str()), REC_OK);
    ASSERT_EQ(kRecLoadFormTemplateU8(0, &template_, path.c_str()), REC_OK);
  }
  ~ApplyTemplate() override {
    if (template_) kRecFreeFormTemplate(template_);
  }

  // Recognises the page and counts the characters of each field's fill that its own zone reads.
  void ReadFields(CPage& page, int copy, int& right, int& total) {
    ASSERT_EQ(kRecRecognizeU8(0, &page, nullptr), REC_OK);
    const std::vector<std::string> fills = test::FillTexts(copy);
    for (size_t k = 0; k < fills.size(); ++k) {
      int zone = -1;
      ASSERT_EQ(kRecGetNextZoneByNameU8(&page, test::FormFields()[k].name.c_str(), -1, &zone), REC_OK);
      const std::string read = TextOfZone(page, zone);
      const size_t wrong = std::min(test::EditDistance(read, fills[k]), fills[k].size());
      right += static_cast<int>(fills[k].size() - wrong);
      total += static_cast<int>(fills[k].size());
      EXPECT_EQ(read, fills[k]) << "copy " << copy << ", field " << k;
    }
  }

  test::StartedLibrary library_;
  test::TempFolder folder_;
  HFORMTEMPLATE template_ = nullptr;
};

TEST_F(ApplyTemplate, AMatchOfTheSearchPutsEachFieldInItsZone) {
  int right = 0, total = 0;
  for (int copy = 0; copy < 4; ++copy) {
    const int kind = copy % 2;
    if (template_) kRecFreeFormTemplate(template_), template_ = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadTemplate(kind));
    const int sign = copy % 2 == 0 ? 1 : -1;
    const std::unique_ptr<CPage> page = test::FilledPage(kind, copy, sign * kShift, kShift, sign * kTurn);
    HFORMTMPLCOLLECTION collection = nullptr;
    HMATCHINGID best = nullptr;
    int confidence = 0, matches = 0;
    ASSERT_EQ(kRecFindFormTemplateU8(0, page.get(), &template_, 1, nullptr, -1, -1, &collection, &best, &confidence,
                                     &matches),
              REC_OK);
    const RECERR applied = kRecApplyFormTemplateEx(0, page.get(), best);
    kRecFreeFormTemplateCollection(collection);
    ASSERT_FALSE(Failed(applied)) << std::hex << applied;
    EXPECT_TRUE(page->Has(PageFlag::kZonesFromTemplate));
    ReadFields(*page, copy, right, total);
  }
  EXPECT_GE(static_cast<double>(right) / total, kLeastRead);
}

TEST_F(ApplyTemplate, ATemplateWithTextAnchorsIsSearchedForWhenAppliedDirectly) {
  ASSERT_NO_FATAL_FAILURE(LoadTemplate(2));
  const std::unique_ptr<CPage> page = test::FilledPage(2, 1, -kShift, kShift, -kTurn);
  const RECERR applied = kRecApplyFormTemplate(0, page.get(), template_);
  ASSERT_FALSE(Failed(applied)) << std::hex << applied;
  int right = 0, total = 0;
  ReadFields(*page, 1, right, total);
  EXPECT_GE(static_cast<double>(right) / total, kLeastRead);
}

TEST_F(ApplyTemplate, BadHandlesAndArgumentsAreRefused) {
  ASSERT_NO_FATAL_FAILURE(LoadTemplate(0));
  const std::unique_ptr<CPage> page = test::FilledPage(0, 0, 0, 0, 0);
  EXPECT_EQ(kRecApplyFormTemplate(0, page.get(), reinterpret_cast<HFORMTEMPLATE>(page.get())), PAGE_HANDLE_ERR);
  EXPECT_EQ(kRecApplyFormTemplate(0, nullptr, template_), PAGE_HANDLE_ERR);
  EXPECT_EQ(kRecApplyFormTemplateEx(0, page.get(), reinterpret_cast<HMATCHINGID>(template_)), IMG_MATCHHANDLE_ERR);
  EXPECT_EQ(kRecApplyFormTemplateFileU8(0, page.get(), nullptr), API_PARAMETER_ERR);
  EXPECT_TRUE(Failed(kRecApplyFormTemplateFileU8(0, page.get(), folder_.Path("missing.zon").c_str())));
  EXPECT_EQ(page->UserZoneCount(), 0);
}

}  // namespace
}  // namespace velmora
