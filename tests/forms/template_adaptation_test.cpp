/*
 * Checks that a template made for one edition of a form can be carried over to a changed, blank
 * edition. The adaptor compares the original form with the new one, moves the template's zones
 * along with the words near them, and puts the results on the new page as user zones. The tests
 * cover the public calls with handles and with files, then drive FormTemplateAdaptor directly on
 * wordless pages, where only the resolutions are left to go by, and finally test the size
 * statistic alone.
 */
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/image_files.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/tunables/by_name.h"
#include "forms/adapt/template_adaptor.h"
#include "forms/template/form_template.h"
#include "geometry/rect.h"
#include "page/images/new_page.h"
#include "page/letters/letter_store.h"
#include "page/zones/zone.h"
#include "tests/forms/form_drawings.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// An offset in pixels of the drawing, added to both edges of a box so that its size stays the
// same.
struct Move {
  int dx, dy;
};

// The new edition of form kind 0: every corner label and every field (its label and its line) moved on its own.
struct Edition {
  std::array<Move, 4> corners = {{{40, 30}, {-50, 20}, {30, -40}, {-20, -30}}};
  // One move for each entry of FormFields, in the same order; DrawEdition indexes this list by
  // field, so a new field needs a move here too.
  std::vector<Move> fields = {{80, 150}, {120, 100}, {-60, 200}, {40, 60}, {-30, 120}, {70, 90}};
};

std::unique_ptr<CPage> DrawEdition(const Edition& edition) {
  test::PagePainter painter(test::kFormWidth, test::kFormHeight);
  const test::FormKind& kind = test::FormKinds()[0];
  const test::TextStyle title = {.points = 20}, label = {.points = 16};
  // The unmoved places of the corner labels. They must agree with those of the template page,
  // since the expected zones are worked out from its zones plus the moves.
  const std::array<POINT, 4> corner_at = {{{160, 300}, {1280, 300}, {160, 2380}, {1280, 2380}}};
  for (int c = 0; c < 4; ++c)
    painter.Line(corner_at[c].x + edition.corners[c].dx, corner_at[c].y + edition.corners[c].dy, kind.corners[c],
                 c == 0 ? title : label);
  for (size_t i = 0; i < test::FormFields().size(); ++i) {
    const test::FormField& field = test::FormFields()[i];
    const Move move = edition.fields[i];
    painter.Line(160 + move.dx, field.box.bottom - 25 + move.dy, field.label, label);
    // The writing line, 4 pixels thick, just below the field's box. It moves together with its
    // label, so the two still belong together in the new edition.
    painter.Fill({field.box.left + move.dx, field.box.bottom + move.dy, field.box.right + move.dx,
                  field.box.bottom + 4 + move.dy});
  }
  return test::PageOf(painter);
}

// Compares only the top left corners; a difference in size goes unnoticed.
bool Near(const RECT& a, const RECT& b, int tolerance) {
  return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance;
}

// A blank form at 150 dpi, its original at 300 without a word on it, and a template of one flow zone at 300.
struct HalfResolutionForms {
  std::unique_ptr<CPage> blank, original;
  CFormTemplate form_template;
};

// Both pages have the same physical size, 1000 pixels at 150 dpi and 2000 at 300, so a zone has to
// shrink by half on its way to the blank. Callers wrap this in ASSERT_NO_FATAL_FAILURE because an
// assertion in here ends only the helper.
void MakeHalfResolutionForms(std::unique_ptr<CZone> zone, HalfResolutionForms& forms) {
  ASSERT_EQ(ImgNewPage({1000, 1000}, {150, 150}, 1, &forms.blank), REC_OK);
  ASSERT_EQ(ImgNewPage({2000, 2000}, {300, 300}, 1, &forms.original), REC_OK);
  zone->type = ZT_FLOW;
  forms.form_template.zones.push_back(std::move(zone));
  forms.form_template.resolution = {300, 300};
}

std::unique_ptr<CZone> ZoneAt(const RECT& rect) {
  auto zone = std::make_unique<CZone>();
  zone->rect = rect;
  return zone;
}

TEST(TemplateAdaptation, ZonesFollowTheirLabelsOntoAReLaidOutForm) {
  const test::StartedLibrary library;
  const std::unique_ptr<CPage> template_page = test::MakeTemplatePage(0);
  CFormTemplate form_template;
  ASSERT_EQ(form_template.Init(template_page.get()), REC_OK);
  // The original edition may come as a blank scan or as the template page itself, whose zones are no part of what
  // is read on it.
  for (const bool with_zones : {false, true}) {
    SCOPED_TRACE(with_zones);
    const std::unique_ptr<CPage> original =
        with_zones ? test::MakeTemplatePage(0) : test::PageOf(test::DrawForm(0).painter);
    const Edition edition;
    const std::unique_ptr<CPage> changed = DrawEdition(edition);

    // The public handle is an opaque pointer to a CFormTemplate, so a template built in memory can
    // be passed without saving and loading it.
    ASSERT_EQ(kRecAdaptFormTemplate(0, changed.get(), reinterpret_cast<HFORMTEMPLATE>(&form_template), original.get()),
              REC_OK);
    ASSERT_EQ(changed->UserZoneCount(), form_template.ZoneCount());
    constexpr int kTolerance = 10;
    // The engine may read a label's colon on one edition only; a zone placed by that label is then off by its width.
    int placed = 0;
    std::string misses;
    for (int k = 0; k < form_template.ZoneCount(); ++k) {
      // Relies on the zone order of the template page: the four corner anchors first, then the
      // fields. Zone 4 is therefore the first field and takes fields[0], a move of 80 right and
      // 150 down.
      const Move move = k < 4 ? edition.corners[k] : edition.fields[k - 4];
      RECT expected = form_template.zones[k]->rect;
      expected = {expected.left + move.dx, expected.top + move.dy, expected.right + move.dx, expected.bottom + move.dy};
      const RECT& got = changed->UserZone(k)->rect;
      if (Near(got, expected, kTolerance))
        ++placed;
      else
        misses += " " + std::to_string(k);
      EXPECT_EQ(changed->UserZone(k)->FTEZoneState, FTE_OK) << k;
    }
    // Nine zones in ten must be in place, so one out of ten may miss. Whole numbers keep the limit
    // free of rounding.
    EXPECT_GE(placed * 10, form_template.ZoneCount() * 9) << "misplaced:" << misses;
    EXPECT_EQ(changed->UserZone(4)->name, u"surname");
    // The pages are read to find the labels, but those letters must not be left behind on the
    // caller's page.
    EXPECT_TRUE(changed->GetLetters().Empty());
    // The caller's original page keeps its zones.
    if (with_zones) {
      // The zones have to be out of the way while the original is read, yet the caller must get
      // the page back with all of them.
      EXPECT_EQ(original->UserZoneCount(), template_page->UserZoneCount());
    }
  }
}

TEST(TemplateAdaptation, TheFileFormsLoadTheTemplateAndTheOriginalForm) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  const std::unique_ptr<CPage> template_page = test::MakeTemplatePage(0);
  const std::string template_path = folder.Path("form.zon"), original_path = folder.Path("original.tif");
  ASSERT_EQ(kRecSaveFormTemplateU8(0, template_page.get(), template_path.c_str()), REC_OK);
  const std::unique_ptr<CPage> original = test::PageOf(test::DrawForm(0).painter);
  // Group 4 TIFF holds black and white only, which is enough for a drawn form.
  ASSERT_EQ(kRecSaveImgFU8(0, original_path.c_str(), FF_TIFG4, original.get(), II_CURRENT, false), REC_OK);
  const std::unique_ptr<CPage> changed = DrawEdition(Edition());
  // A template path alone is not enough: without the original form there is nothing to compare the
  // new edition with.
  EXPECT_EQ(kRecAdaptFormTemplateFileU8(0, changed.get(), template_path.c_str(), nullptr), API_PARAMETER_ERR);
  ASSERT_EQ(kRecAdaptFormTemplateFileU8(0, changed.get(), template_path.c_str(), original_path.c_str()), REC_OK);
  EXPECT_EQ(changed->UserZoneCount(), template_page->UserZoneCount());
  // A missing handle is answered without going on record.
  EXPECT_EQ(kRecAdaptFormTemplate(0, changed.get(), nullptr, original.get()), API_PARAMETER_ERR);
  // Must come right after the refused call and before the missing file below, whose failure could
  // put an error on record.
  EXPECT_EQ(kRecGetLastErrorU8(nullptr, nullptr, 0), REC_OK);
  EXPECT_EQ(kRecAdaptFormTemplateFileU8(0, changed.get(), folder.Path("missing.zon").c_str(), original_path.c_str()),
            FILE_OPEN_ERR);
}

// With no words on either page, the resolutions alone decide: 150 / 300 halves {300, 600, 900,
// 750} to {150, 300, 450, 375}. The zone is still delivered, but marked as unknown and not
// adapted.
TEST(TemplateAdaptation, AZoneWithoutLandmarksIsOnlyRescaled) {
  const test::StartedLibrary library;
  HalfResolutionForms forms;
  ASSERT_NO_FATAL_FAILURE(MakeHalfResolutionForms(ZoneAt({300, 600, 900, 750}), forms));
  CPage* const blank = forms.blank.get();
  FormTemplateAdaptor adaptor(0, *blank, forms.form_template, *forms.original);
  ASSERT_EQ(adaptor.Run(), REC_OK);
  ASSERT_EQ(blank->UserZoneCount(), 1);
  EXPECT_EQ(blank->UserZone(0)->rect, (RECT{150, 300, 450, 375}));
  EXPECT_EQ(blank->UserZone(0)->FTEZoneState, FTE_UNKNOWN);
  EXPECT_FALSE(adaptor.ZoneData()[0].adapted);
}

// With no sample asked for, a statistic of no word pairs has no mean: the resolutions of the images stay in force.
TEST(TemplateAdaptation, AnEmptySizeStatisticLeavesTheResolutions) {
  const test::StartedLibrary library;
  ASSERT_TRUE(set_value("formtemplateadaptor_neworisizestat_nlimit", "0"));
  HalfResolutionForms forms;
  ASSERT_NO_FATAL_FAILURE(MakeHalfResolutionForms(ZoneAt({300, 600, 900, 750}), forms));
  CPage* const blank = forms.blank.get();
  FormTemplateAdaptor adaptor(0, *blank, forms.form_template, *forms.original);
  const RECERR result = adaptor.Run();
  // The setting outlives this test, so it is put back before the result is asserted; a failing
  // assertion would otherwise leave it at 0 for the tests that follow.
  EXPECT_TRUE(set_value("formtemplateadaptor_neworisizestat_nlimit", "32"));
  ASSERT_EQ(result, REC_OK);
  ASSERT_EQ(blank->UserZoneCount(), 1);
  EXPECT_EQ(blank->UserZone(0)->rect, (RECT{150, 300, 450, 375}));
}

// A zone of several rectangles keeps its shape: its box is what moves, whatever rectangle comes first.
TEST(TemplateAdaptation, AZoneOfSeveralRectanglesKeepsItsShape) {
  const test::StartedLibrary library;
  auto zone = std::make_unique<CZone>();
  // The box round both rectangles is {300, 300, 900, 600}, but the first one given starts at 500.
  // Placing the zone by that rectangle instead of by the box would put it 100 pixels off after
  // halving.
  const std::vector<RECT> shape = {{500, 300, 900, 400}, {300, 400, 900, 600}};
  ASSERT_TRUE(zone->SetRects(shape));
  ASSERT_EQ(zone->RectCount(), 2);
  // Read back from the zone, whose own order of rectangles is what counts, and taken now because
  // the zone is moved away below.
  const RECT first = zone->Rects().front();
  HalfResolutionForms forms;
  ASSERT_NO_FATAL_FAILURE(MakeHalfResolutionForms(std::move(zone), forms));
  CPage* const blank = forms.blank.get();
  FormTemplateAdaptor adaptor(0, *blank, forms.form_template, *forms.original);
  ASSERT_EQ(adaptor.Run(), REC_OK);
  ASSERT_EQ(blank->UserZoneCount(), 1);
  const CZone& moved = *blank->UserZone(0);
  EXPECT_EQ(moved.rect, (RECT{150, 150, 450, 300}));
  ASSERT_EQ(moved.RectCount(), 2);
  EXPECT_EQ(moved.Rects().front(), (RECT{first.left / 2, first.top / 2, first.right / 2, first.bottom / 2}));
}

// The mean is worked out again after each removal, so the order of the ratios matters. For {1, 1,
// 1.5} it starts at 1.167 and the first 1 goes; at 1.25 the second goes too; then 1.5 is its own
// mean and stays. Against a fixed mean, 1.5 would have been the furthest off.
TEST(TemplateAdaptation, OutliersAreJudgedAgainstTheMeanOfTheMoment) {
  struct Case {
    std::vector<double> ratios;
    std::vector<double> kept;
    double mean;
  };
  const Case cases[] = {
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1.0},
      {{1, 1, 1.5}, {1.5}, 1.5},
  };
  for (const Case& test_case : cases) {
    NewOriSizeStat stat;
    // The first box is 100 wide and the second `ratio` times that, so the statistic stores second
    // over first: 150 / 100 gives 1.5.
    for (const double ratio : test_case.ratios)
      stat.Add({0, 0, 100, 100}, {0, 0, static_cast<int>(ratio * 100), static_cast<int>(ratio * 100)});
    stat.RemoveOutliers();
    EXPECT_EQ(stat.xRatios, test_case.kept);
    EXPECT_NEAR(stat.averageX, test_case.mean, 1e-9);
  }
  NewOriSizeStat stat;
  // The first box has no width, so a ratio would divide by zero; the pair is left out altogether.
  stat.Add({0, 0, 0, 10}, {0, 0, 10, 10});  // an empty box says nothing
  EXPECT_TRUE(stat.xRatios.empty());
}

}  // namespace
}  // namespace velmora
