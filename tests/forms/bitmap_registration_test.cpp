// Filled forms drawn shifted and scaled against their blank template, registered by the template's bitmap anchors:
// the drawing knows where every field's ink lies, and each zone must cover it.
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/zone_calls.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/keys/form_registration.h"
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tunable_scope.h"

namespace velmora {
namespace {

constexpr int kWidth = 1700, kHeight = 2200;
constexpr double kLeastCoverage = 0.95;

// How a filled copy lies against its template: scaled about the origin, then shifted.
struct Placement {
  double scale = 1;
  int dx = 0, dy = 0;
  int X(int x) const { return static_cast<int>(std::lround(x * scale)) + dx; }
  int Y(int y) const { return static_cast<int>(std::lround(y * scale)) + dy; }
  RECT Rect(const RECT& r) const { return {X(r.left), Y(r.top), X(r.right), Y(r.bottom)}; }
};

// Four marks near the corners, each a different pattern of bars, so that none is like another nearby.
struct Mark {
  RECT area;
  std::vector<RECT> bars;
};

std::vector<Mark> Marks() {
  std::vector<Mark> marks;
  const POINT corners[] = {{150, 150}, {1250, 160}, {140, 1850}, {1260, 1840}};
  for (int k = 0; k < 4; ++k) {
    const POINT at = corners[k];
    Mark mark;
    mark.area = {at.x - 20, at.y - 20, at.x + 260, at.y + 140};
    // A frame, and inside it bars whose widths and gaps depend on the mark.
    mark.bars.push_back({at.x, at.y, at.x + 240, at.y + 12});
    mark.bars.push_back({at.x, at.y + 108, at.x + 240, at.y + 120});
    mark.bars.push_back({at.x, at.y, at.x + 12, at.y + 120});
    int x = at.x + 30;
    for (int bar = 0; bar < 5; ++bar) {
      const int width = 8 + 6 * ((bar + k) % 4), height = 30 + 15 * ((bar * 3 + k) % 4);
      mark.bars.push_back({x, at.y + 100 - height, x + width, at.y + 100});
      x += width + 14 + 4 * k;
    }
    marks.push_back(mark);
  }
  return marks;
}

constexpr int kZoneMargin = 12;  // pixels around a field's ink on the template
constexpr double kFieldPoints = 20;

struct Field {
  int left, baseline;
  std::string text;
};

const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      {330, 690, "Margaret Holloway"},
      {330, 990, "4172 Larch Avenue"},
      {330, 1290, "31 05 2024"},
  };
  return fields;
}

// Where the field's text lies when it is written into the blank form itself: the zone is drawn tight around it.
RECT FieldZone(const Field& field) {
  test::PagePainter scratch(kWidth, kHeight);
  return Inflate(scratch.Line(field.left, field.baseline, field.text, {.points = kFieldPoints}), kZoneMargin,
                 kZoneMargin);
}

void DrawMarks(test::PagePainter& painter, const Placement& placement) {
  for (const Mark& mark : Marks()) {
    for (const RECT& bar : mark.bars) painter.Fill(placement.Rect(bar));
  }
}

int64_t Ink(const test::Picture& picture, const RECT& area) {
  int64_t count = 0;
  for (int y = std::max(0, static_cast<int>(area.top)); y < std::min(picture.height, static_cast<int>(area.bottom));
       ++y) {
    for (int x = std::max(0, static_cast<int>(area.left)); x < std::min(picture.width, static_cast<int>(area.right));
         ++x) {
      count += picture.At(x, y) < 128;
    }
  }
  return count;
}

// Scale, shift, search mode, and whether the template is applied from its file.
class BitmapRegistration : public testing::TestWithParam<std::tuple<double, int, int, int, bool>> {
 protected:
  // The blank form with its bitmap anchors and field zones, saved and loaded as a template file.
  void MakeTemplate() {
    test::PagePainter blank(kWidth, kHeight);
    DrawMarks(blank, {});
    std::unique_ptr<CPage> page = test::PageOf(blank);
    for (const Mark& mark : Marks()) {
      ASSERT_EQ(kRecInsertAnchorZone(0, page.get(), AC_BITMAP, AT_POSITIONAL, -1), REC_OK);
      ASSERT_EQ(kRecUpdateAnchorZone(0, page.get(), II_CURRENT, &mark.area, -1), REC_OK);
    }
    for (const Field& field : Fields()) {
      ZONE zone;
      kRecInitZone(&zone);
      zone.type = ZT_FLOW;
      zone.rect = FieldZone(field);
      ASSERT_EQ(kRecInsertZone(page.get(), II_CURRENT, &zone, -1), REC_OK);
    }
    ASSERT_EQ(kRecSaveFormTemplateU8(0, page.get(), Path().c_str()), REC_OK);
    ASSERT_EQ(kRecLoadFormTemplateU8(0, &template_, Path().c_str()), REC_OK);
  }

  std::string Path() const { return folder_.Path("form.zon"); }

  ~BitmapRegistration() override {
    if (template_) kRecFreeFormTemplate(template_);
  }

  test::StartedLibrary library_;
  test::TempFolder folder_;
  HFORMTEMPLATE template_ = nullptr;
};

TEST_P(BitmapRegistration, EveryZoneCoversItsFieldsInk) {
  const auto [scale, dx, dy, mode, from_file] = GetParam();
  const test::TunableScope search_mode(QTM_register_mode, mode);
  ASSERT_NO_FATAL_FAILURE(MakeTemplate());

  const Placement placement{scale, dx, dy};
  test::PagePainter filled(kWidth, kHeight);
  DrawMarks(filled, placement);
  std::vector<RECT> inks;
  for (const Field& field : Fields()) {
    inks.push_back(filled.Line(placement.X(field.left), placement.Y(field.baseline), field.text,
                               {.points = kFieldPoints * scale}));
  }
  std::unique_ptr<CPage> page = test::PageOf(filled);
  const RECERR result = from_file ? kRecApplyFormTemplateFileU8(0, page.get(), Path().c_str())
                                  : kRecApplyFormTemplate(0, page.get(), template_);
  ASSERT_FALSE(Failed(result)) << std::hex << result;
  EXPECT_TRUE(page->Has(PageFlag::kZonesFromTemplate));

  std::vector<const CZone*> fields;
  for (const auto& zone : page->UserZones()) {
    if (zone->type == ZT_FLOW) fields.push_back(zone.get());
  }
  ASSERT_EQ(fields.size(), Fields().size());
  for (size_t k = 0; k < fields.size(); ++k) {
    const int64_t ink = Ink(filled.Pixels(), inks[k]);
    RECT covered;
    ASSERT_TRUE(GetOverlapRect(fields[k]->rect, inks[k], covered)) << "field " << k;
    EXPECT_GE(static_cast<double>(Ink(filled.Pixels(), covered)) / ink, kLeastCoverage) << "field " << k;
    // The template's own zone would miss the ink: the registration moved it.
    RECT unmoved = {};
    GetOverlapRect(FieldZone(Fields()[k]), inks[k], unmoved);
    EXPECT_LT(static_cast<double>(Ink(filled.Pixels(), unmoved)) / ink, kLeastCoverage) << "field " << k;
  }
  EXPECT_NEAR(QTM_registration_rate, mode == 1 ? scale * 100 : 100, 2) << "the scale found";
}

// The scaled run search follows scales of 96 to 104 %, the exhaustive difference search shifts only.
INSTANTIATE_TEST_SUITE_P(ShiftsAndScales, BitmapRegistration,
                         testing::Values(std::tuple(1.0, 60, -40, 1, false), std::tuple(0.96, -45, 70, 1, false),
                                         std::tuple(1.04, 30, 25, 1, true), std::tuple(1.02, -30, 40, 1, false),
                                         std::tuple(1.0, 50, -30, 0, false), std::tuple(1.0, -70, 45, 0, true)));

using BitmapAnchorMiss = BitmapRegistration;

// On a page too small to hold the anchor, the exhaustive search fits it nowhere: its difference reads as -1, the
// value that says so, not as a large count.
TEST_F(BitmapAnchorMiss, ExhaustiveSearchReportsAnAnchorThatFitsNowhere) {
  const test::TunableScope exhaustive(QTM_register_mode, 0);
  ASSERT_NO_FATAL_FAILURE(MakeTemplate());
  test::PagePainter small(200, 200);
  std::unique_ptr<CPage> page = test::PageOf(small);
  QTM_confidence_0 = 12345;
  (void)kRecApplyFormTemplate(0, page.get(), template_);
  EXPECT_EQ(static_cast<int>(QTM_confidence_0), -1);
}

}  // namespace
}  // namespace velmora
