// A template made automatically from a blank form drawn in faces that no other form test uses, saved and read back
// field for field, then applied to filled copies that a scanner moved, turned, scaled or speckled: each field's
// fill, drawn where the form puts it, must be read in the zone that the template made for that field.
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/recognition.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/template/form_template.h"
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/form/form_field.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/forms/zone_text.h"
#include "tests/support/edit_distance.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

constexpr const char* kFaceFolder = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";
constexpr double kLeastOverlap = 0.6;
constexpr double kLeastRead = 0.9;

std::string Face(const char* file) { return std::string(kFaceFolder) + file; }

double Overlap(const RECT& a, const RECT& b) {
  const double common = static_cast<double>(Area(Intersection(a, b)));
  const double both = static_cast<double>(Area(a) + Area(b)) - common;
  return both > 0 ? common / both : 0;
}

// How a copy lies on the scan: drawn at `dpi` (the form's 300 dpi scaled), moved by (dx, dy) pixels of that dpi.
struct Scan {
  const char* what;
  int dpi = 300;
  int dx = 0, dy = 0;
  double degrees = 0;
  double noise = 0;
};

// A blank form: a heading and three corner labels in one face, framed fields with their labels in another.
struct FormDrawing {
  static constexpr int kWidth = 2000, kHeight = 2600;
  static constexpr std::array<const char*, 3> kLabels = {"Beneficiary", "Remittance bank", "Settlement date"};

  test::PagePainter painter;
  std::vector<RECT> fields;  // at 300 dpi, unmoved

  explicit FormDrawing(const Scan& scan = {}, const std::vector<std::string>& fills = {})
      : painter(kWidth * scan.dpi / 300, kHeight * scan.dpi / 300, scan.dpi) {
    const auto at = [&](int v, int shift) { return v * scan.dpi / 300 + shift; };
    const test::TextStyle heading = {.font = Face("texgyreheros-regular.otf"), .points = 22};
    const test::TextStyle label = {.font = Face("texgyreschola-regular.otf"), .points = 15};
    painter.Line(at(160, scan.dx), at(300, scan.dy), "TRANSFER ORDER", heading);
    painter.Line(at(1250, scan.dx), at(300, scan.dy), "Clearing Office", label);
    painter.Line(at(160, scan.dx), at(2380, scan.dy), "Authorised Signatory", label);
    painter.Line(at(1250, scan.dx), at(2380, scan.dy), "Branch Register", label);
    for (size_t i = 0; i < kLabels.size(); ++i) {
      const int top = 560 + static_cast<int>(i) * 300;
      painter.Line(at(160, scan.dx), at(top + 70, scan.dy), kLabels[i], label);
      const RECT box = {700, top, 1800, top + 110};
      painter.Grid({at(box.left, scan.dx), at(box.top, scan.dy), at(box.right, scan.dx), at(box.bottom, scan.dy)}, 1, 1,
                   4);
      if (i < fills.size())
        painter.Line(at(box.left + 40, scan.dx), at(box.bottom - 30, scan.dy), fills[i], {.points = 16});
      fields.push_back(box);
    }
    if (scan.degrees != 0) painter.Pixels() = Skewed(painter.Pixels(), scan.degrees);
    if (scan.noise != 0) painter.Pixels() = WithNoise(painter.Pixels(), scan.noise, 7);
  }
};

// The user zone of `page` that covers a drawn field best, or -1.
int ZoneOfField(const CPage& page, const RECT& field) {
  int best = -1;
  double best_overlap = kLeastOverlap;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const double overlap = Overlap(page.UserZone(i)->rect, field);
    if (overlap >= best_overlap) best = i, best_overlap = overlap;
  }
  return best;
}

// Everything of a zone that a template file stores, as text, so that two zones compare field for field; the
// rectangle at 300 dpi from the given resolution.
std::string Described(const CZone& zone, int dpi = 300) {
  const auto at300 = [&](int v) { return std::to_string(static_cast<int>(std::lround(v * 300.0 / dpi))); };
  std::string text = "type " + std::to_string(zone.type) + " rect " + at300(zone.rect.left) + "," +
                     at300(zone.rect.top) + "," + at300(zone.rect.right) + "," + at300(zone.rect.bottom) + " rects " +
                     std::to_string(zone.RectCount()) + " refmode " + std::to_string(zone.refAnchorMode) + " name " +
                     std::string(zone.name.begin(), zone.name.end());
  for (const int reference : zone.refAnchors) text += " ref " + std::to_string(reference);
  if (const CAnchor* anchor = zone.GetAnchorInfo()) {
    const SIZE drift = anchor->GetDrift({300, 300});
    text += " anchor " + std::to_string(anchor->GetType()) + " role " + std::to_string(anchor->type) + " drift " +
            std::to_string(drift.cx) + "x" + std::to_string(drift.cy);
    if (const CReadableAnchor* readable = AsReadable(anchor))
      text += " text " + std::string(readable->GetText().begin(), readable->GetText().end());
  }
  return text;
}

TEST(TemplateRoundTrip, ACreatedTemplateComesBackFieldForFieldAndPlacesTheFieldsOfMovedCopies) {
  if (!std::filesystem::exists(Face("texgyreschola-regular.otf"))) GTEST_SKIP() << "the TeX Gyre faces are missing";
  const test::StartedLibrary library;
  const test::TempFolder folder;
  const FormDrawing blank;
  const std::unique_ptr<CPage> page = test::PageOf(blank.painter);
  ASSERT_EQ(kRecCreateFormTemplate(0, page.get()), REC_OK);
  std::vector<int> field_zones;
  for (const RECT& field : blank.fields) field_zones.push_back(ZoneOfField(*page, field));
  ASSERT_EQ(std::ranges::count(field_zones, -1), 0) << "every drawn field gets a zone";

  const std::string path = folder.Path("transfer.zon");
  ASSERT_EQ(kRecSaveFormTemplateU8(0, page.get(), path.c_str()), REC_OK);
  HFORMTEMPLATE loaded = nullptr;
  ASSERT_EQ(kRecLoadFormTemplateU8(0, &loaded, path.c_str()), REC_OK);
  const CFormTemplate& read_back = *CFormTemplate::CheckHandle(loaded);
  ASSERT_EQ(read_back.ZoneCount(), page->UserZoneCount());
  for (int i = 0; i < page->UserZoneCount(); ++i)
    EXPECT_EQ(Described(*read_back.zones[i], read_back.resolution.cx), Described(*page->UserZone(i))) << "zone " << i;
  EXPECT_EQ(read_back.name, u"transfer");

  const std::vector<std::string> fills = {"HOLLOWAY TRUST", "NORDBANK 4471", "14 MARCH 2026"};
  const Scan scans[] = {
      {"moved", 300, 47, -38},
      {"turned", 300, -20, 25, 1.2},
      {"scaled", 240, 15, 10},
      {"speckled", 300, 30, 30, 0, 28},
  };
  for (const Scan& scan : scans) {
    SCOPED_TRACE(scan.what);
    const FormDrawing filled(scan, fills);
    const std::unique_ptr<CPage> copy = test::PageOf(filled.painter);
    const RECERR applied = kRecApplyFormTemplate(0, copy.get(), loaded);
    ASSERT_FALSE(Failed(applied)) << std::hex << applied;
    ASSERT_EQ(copy->UserZoneCount(), page->UserZoneCount());
    ASSERT_EQ(kRecRecognizeU8(0, copy.get(), nullptr), REC_OK);
    size_t right = 0, total = 0;
    for (size_t k = 0; k < fills.size(); ++k) {
      const std::string read = test::TextOfZone(*copy, field_zones[k]);
      right += fills[k].size() - std::min(test::EditDistance(read, fills[k]), fills[k].size());
      total += fills[k].size();
      EXPECT_EQ(read, fills[k]) << "field " << k;
    }
    EXPECT_GE(static_cast<double>(right) / total, kLeastRead);
  }

  // Adapted to a reprint at a lower resolution, moved on its sheet, the fields follow their labels there.
  const Scan reprint = {"reprinted", 240, 36, -22};
  const FormDrawing original, changed(reprint);
  const std::unique_ptr<CPage> original_page = test::PageOf(original.painter);
  const std::unique_ptr<CPage> changed_page = test::PageOf(changed.painter);
  ASSERT_EQ(kRecAdaptFormTemplate(0, changed_page.get(), loaded, original_page.get()), REC_OK);
  ASSERT_EQ(changed_page->UserZoneCount(), page->UserZoneCount());
  constexpr int kTolerance = 6;
  const auto on_reprint = [&](int v, int shift) { return v * reprint.dpi / 300 + shift; };
  for (size_t k = 0; k < field_zones.size(); ++k) {
    const RECT& was = page->UserZone(field_zones[k])->rect;
    const RECT& got = changed_page->UserZone(field_zones[k])->rect;
    EXPECT_NEAR(got.left, on_reprint(was.left, reprint.dx), kTolerance) << "field " << k;
    EXPECT_NEAR(got.top, on_reprint(was.top, reprint.dy), kTolerance) << "field " << k;
    EXPECT_NEAR(got.right, on_reprint(was.right, reprint.dx), kTolerance) << "field " << k;
    EXPECT_NEAR(got.bottom, on_reprint(was.bottom, reprint.dy), kTolerance) << "field " << k;
    EXPECT_EQ(changed_page->UserZone(field_zones[k])->FTEZoneState, FTE_OK) << "field " << k;
  }
  kRecFreeFormTemplate(loaded);
}

}  // namespace
}  // namespace velmora
