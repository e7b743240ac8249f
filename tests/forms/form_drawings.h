// Forms drawn with known texts: five kinds, each with four labels near its corners that no other kind prints, and
// the same fields. A template is made from a blank form with the anchor-zone calls; filled copies may be moved and
// turned as a scanner would.
#pragma once

#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/zone_calls.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "page/page.h"
#include "tests/support/layouts.h"
#include "tests/support/page_painter.h"

namespace velmora::test {

inline constexpr int kFormWidth = 2000;
inline constexpr int kFormHeight = 2600;
inline constexpr int kFormKinds = 5;

struct FormKind {
  std::string name;
  std::array<std::string, 4> corners;  // top left, top right, bottom left, bottom right
};

inline const std::array<FormKind, kFormKinds>& FormKinds() {
  static const std::array<FormKind, kFormKinds> kinds = {{
      {"invoice", {"INVOICE", "Customer Account", "Printed in Springfield", "Audit Copy"}},
      {"shipment", {"SHIPMENT", "Harbour Terminal", "Carrier Signature", "Freight Class"}},
      {"warranty", {"WARRANTY", "Product Serial", "Retailer Stamp", "Coverage Period"}},
      {"admission", {"ADMISSION", "Patient Ward", "Physician Notes", "Emergency Contact"}},
      {"payroll", {"PAYROLL", "Employee Grade", "Overtime Hours", "Bank Routing"}},
  }};
  return kinds;
}

struct FormField {
  std::string name;
  std::string label;
  RECT box;  // where it is filled, on the blank form
};

inline const std::vector<FormField>& FormFields() {
  static const std::vector<FormField> fields = {
      {"surname", "Surname:", {560, 570, 1500, 670}}, {"city", "City:", {560, 820, 1500, 920}},
      {"amount", "Amount:", {560, 1070, 1500, 1170}}, {"street", "Street:", {560, 1320, 1500, 1420}},
      {"phone", "Phone:", {560, 1570, 1500, 1670}},   {"country", "Country:", {560, 1820, 1500, 1920}},
  };
  return fields;
}

// The texts written into the fields of filled copy `copy`.
inline std::vector<std::string> FillTexts(int copy) {
  static const std::array<const char*, 5> surnames = {"MILLER", "HARTMANN", "OKONKWO", "LINDQVIST", "FERREIRA"};
  static const std::array<const char*, 5> cities = {"BRISTOL", "GRANADA", "TAMPERE", "KRAKOW", "PORTO"};
  static const std::array<const char*, 5> amounts = {"4721", "1936", "8054", "2517", "6390"};
  return {surnames[copy % 5], cities[(copy + 2) % 5], amounts[(copy + 4) % 5]};
}

struct DrawnForm {
  PagePainter painter{kFormWidth, kFormHeight};
  std::array<RECT, 4> corners{};  // the boxes of the corner labels
};

// A form of kind `kind`, moved by (dx, dy); filled with `fills` when given.
inline DrawnForm DrawForm(int kind, int dx = 0, int dy = 0, const std::vector<std::string>& fills = {}) {
  DrawnForm form;
  const FormKind& shown = FormKinds()[kind];
  const TextStyle title = {.points = 20};
  const TextStyle label = {.points = 16};
  form.corners[0] = form.painter.Line(160 + dx, 300 + dy, shown.corners[0], title);
  form.corners[1] = form.painter.Line(1280 + dx, 300 + dy, shown.corners[1], label);
  form.corners[2] = form.painter.Line(160 + dx, 2380 + dy, shown.corners[2], label);
  form.corners[3] = form.painter.Line(1280 + dx, 2380 + dy, shown.corners[3], label);
  const std::vector<FormField>& fields = FormFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const RECT& box = fields[i].box;
    form.painter.Line(160 + dx, box.bottom - 25 + dy, fields[i].label, label);
    form.painter.Fill({box.left + dx, box.bottom + dy, box.right + dx, box.bottom + 4 + dy});
    if (i < fills.size()) form.painter.Line(box.left + 30 + dx, box.bottom - 20 + dy, fills[i], {.points = 16});
  }
  return form;
}

inline RECT Grown(const RECT& rect, int by) {
  return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

// A template page of kind `kind`: four text anchors read from the blank form, and a named zone for each field.
inline std::unique_ptr<CPage> MakeTemplatePage(int kind) {
  const DrawnForm blank = DrawForm(kind);
  std::unique_ptr<CPage> page = PageOf(blank.painter);
  for (const RECT& corner : blank.corners) {
    EXPECT_EQ(kRecInsertAnchorZone(0, page.get(), ANCHOR_CONTENT_TEXT, ANCHOR_TYPE_POSITIONAL, -1), REC_OK);
    const RECT around = Grown(corner, 12);
    EXPECT_EQ(kRecUpdateAnchorZone(0, page.get(), II_CURRENT, &around, -1), REC_OK);
  }
  for (const FormField& field : FormFields()) {
    ZONE zone;
    kRecInitZone(&zone);
    zone.type = ZT_FLOW;
    zone.rect = field.box;
    EXPECT_EQ(kRecInsertZone(page.get(), II_CURRENT, &zone, -1), REC_OK);
    const std::u16string name(field.name.begin(), field.name.end());
    EXPECT_EQ(kRecSetZoneFormFieldName(page.get(), page->UserZoneCount() - 1, name.c_str()), REC_OK);
  }
  return page;
}

// A filled copy of kind `kind`, moved by (dx, dy) and turned by `degrees`.
inline std::unique_ptr<CPage> FilledPage(int kind, int copy, int dx, int dy, double degrees) {
  DrawnForm filled = DrawForm(kind, dx, dy, FillTexts(copy));
  if (degrees != 0) filled.painter.Pixels() = Skewed(filled.painter.Pixels(), degrees);
  return PageOf(filled.painter);
}

}  // namespace velmora::test
