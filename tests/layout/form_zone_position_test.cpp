#include "layout/position/form_zone_position.h"

#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/tunables/by_name.h"
#include "geometry/rect.h"
#include "page/form/form_field.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"

namespace velmora {
namespace {

constexpr int kOff = 12;  // pixels between the template's field and the drawn one

CFormFieldAppearance Framed(uint8_t sides) {
  CFormFieldAppearance look;
  look.borders = sides;
  look.borderWidth = FBW_1POINT;
  look.leftBorderHeight = look.rightBorderHeight = FBH_FULL;
  return look;
}

FormFieldPtr CheckBox(int size) {
  FormFieldPtr box = CFormField::Create(EFormFieldType::kCheckBox);
  box->rect = {0, 0, size, size};
  box->appearance = Framed(CFormFieldAppearance::kAllSides);
  return box;
}

FormFieldPtr Comb(int cells, int pitch, int height) {
  FormFieldPtr field = CFormField::Create(EFormFieldType::kComb);
  auto* comb = static_cast<CFormCombField*>(field.get());
  comb->rect = {0, 0, cells * pitch, height};
  comb->appearance = Framed(CFormFieldAppearance::kAllSides);
  for (int i = 0; i < cells; ++i) {
    CFormCombComponent cell(EFormCombComponentType::kFillText);
    cell.rect = {i * pitch, 0, (i + 1) * pitch, height};
    cell.appearance = Framed(CFormFieldAppearance::kLeft | CFormFieldAppearance::kRight);
    comb->cells.push_back(cell);
  }
  return field;
}

// Found lines go row by row, a row from left to right. Bottoms that chain within a few pixels admit no order that
// keeps every pair: then no line stands straight before one that should come before it.
TEST(FormZonePosition, SortsFoundLinesRowByRow) {
  const auto line = [](int bottom, int left) {
    return RECLINE{.x1 = left, .y1 = bottom - 2, .x2 = left + 40, .y2 = bottom};
  };
  const auto comes_after = [](const RECLINE& a, const RECLINE& b) {
    return std::abs(a.y2 - b.y2) > 6 ? a.y2 > b.y2 : a.x1 > b.x1;
  };
  const struct {
    const char* name;
    std::vector<RECLINE> lines;
    std::vector<int> lefts;  // of the sorted lines; empty where only neighbours are judged
  } cases[] = {
      {"two rows",
       {line(200, 300), line(103, 50), line(100, 200), line(198, 10), line(101, 120)},
       {50, 120, 200, 10, 300}},
      {"bottoms a row apart by seven", {line(107, 10), line(100, 90)}, {90, 10}},
      {"bottoms within six", {line(106, 10), line(100, 90)}, {10, 90}},
      {"a chain of bottoms five apart", {}, {}},
  };
  for (auto test : cases) {
    if (test.lines.empty()) {
      for (int i = 0; i < 40; ++i) test.lines.push_back(line(100 + 5 * (i % 9), (i * 37) % 101));
    }
    SortFrameLines(test.lines);
    if (!test.lefts.empty()) {
      std::vector<int> lefts;
      for (const RECLINE& sorted : test.lines) lefts.push_back(sorted.x1);
      EXPECT_EQ(lefts, test.lefts) << test.name;
    }
    for (size_t i = 1; i < test.lines.size(); ++i) {
      EXPECT_FALSE(comes_after(test.lines[i - 1], test.lines[i])) << test.name << " at " << i;
    }
  }
}

TEST(FormZonePosition, FindsTheDisplacementOfDrawnFrames) {
  const test::StartedLibrary library;
  const struct {
    const char* name;
    FormFieldPtr (*make)();
    int width, height, columns;
    int dx, dy;
  } cases[] = {
      {"check box", [] { return CheckBox(48); }, 48, 48, 1, kOff, kOff},
      {"check box up and left", [] { return CheckBox(48); }, 48, 48, 1, -kOff, -kOff},
      {"comb", [] { return Comb(6, 50, 60); }, 300, 60, 6, kOff, -kOff},
  };
  for (const auto& test : cases) {
    test::PagePainter painter(900, 600);
    const RECT zone_rect = {300, 250, 300 + test.width, 250 + test.height};
    painter.Grid(Offset(zone_rect, test.dx, test.dy), 1, test.columns, 4);
    const auto page = test::PageOf(painter);
    test::AddUserZone(*page, zone_rect, ZT_FLOW);
    CZone& zone = *page->UserZone(0);
    zone.SetField(test.make());

    int dx = kNoFormLine, dy = kNoFormLine;
    RECT sides;
    ASSERT_EQ(ImgFormZonePosition(*page->CreateImage(II_BW), 0, zone, dx, dy, sides, false), REC_OK) << test.name;
    EXPECT_LE(std::abs(dx - test.dx), 2) << test.name << ": dx " << dx;
    EXPECT_LE(std::abs(dy - test.dy), 2) << test.name << ": dy " << dy;
    EXPECT_FALSE(zone.formLines.empty()) << test.name;
    const RECT& moved = page->UserZone(0)->rect;
    EXPECT_LE(std::abs(moved.left - (zone_rect.left + test.dx)), 2) << test.name;
    EXPECT_LE(std::abs(moved.top - (zone_rect.top + test.dy)), 2) << test.name;
  }
}

TEST(FormZonePosition, CircleTextExpectsNoLines) {
  const test::StartedLibrary library;
  test::PagePainter painter(400, 300);
  painter.Grid({100, 100, 200, 160}, 1, 1, 4);
  const auto page = test::PageOf(painter);
  test::AddUserZone(*page, {110, 110, 210, 170}, ZT_FLOW);
  CZone& zone = *page->UserZone(0);
  FormFieldPtr circle = CFormField::Create(EFormFieldType::kCircleText);
  circle->rect = {0, 0, 100, 60};
  zone.SetField(std::move(circle));
  int dx = kNoFormLine, dy = kNoFormLine;
  RECT sides;
  ASSERT_EQ(ImgFormZonePosition(*page->CreateImage(II_BW), 0, zone, dx, dy, sides, false), REC_OK);
  EXPECT_EQ(dx, kNoFormLine);
  EXPECT_EQ(dy, kNoFormLine);
  EXPECT_EQ(sides.left, kNoFormLine);
  EXPECT_EQ(page->UserZone(0)->rect.left, 110);
}

TEST(FormZonePosition, LeavesAFieldAloneWhoseFrameHasNoAnchor) {
  const test::StartedLibrary library;
  // A tall box that draws only its top side: the one line found lies too far above the bottom to anchor it.
  const RECT zone_rect = {300, 200, 360, 320};
  test::PagePainter painter(900, 600);
  painter.Fill({zone_rect.left, zone_rect.top - 2, zone_rect.right, zone_rect.top + 2});
  const auto page = test::PageOf(painter);
  test::AddUserZone(*page, zone_rect, ZT_FLOW);
  CZone& zone = *page->UserZone(0);
  FormFieldPtr box = CFormField::Create(EFormFieldType::kCheckBox);
  box->rect = RectOfSize(SizeOf(zone_rect));
  box->appearance = Framed(CFormFieldAppearance::kTop);
  zone.SetField(std::move(box));

  int dx = kNoFormLine, dy = kNoFormLine;
  RECT sides;
  ASSERT_EQ(ImgFormZonePosition(*page->CreateImage(II_BW), 0, zone, dx, dy, sides, false), REC_OK);
  EXPECT_EQ(dy, kNoFormLine);
  EXPECT_EQ(sides.top, kNoFormLine);
  EXPECT_TRUE(zone.formLines.empty());
}

TEST(FormZonePosition, InputLinesSideBySideShareTheirTopAndBottomLines) {
  const test::StartedLibrary library;
  constexpr int kDrop = 8;
  const RECT zone_rect = {200, 200, 600, 260};
  test::PagePainter painter(900, 600);
  painter.Fill({zone_rect.left, zone_rect.top + kDrop - 2, zone_rect.right, zone_rect.top + kDrop + 2});
  painter.Fill({zone_rect.left, zone_rect.bottom + kDrop - 2, zone_rect.right, zone_rect.bottom + kDrop + 2});
  const auto page = test::PageOf(painter);
  test::AddUserZone(*page, zone_rect, ZT_FLOW);
  CZone& zone = *page->UserZone(0);
  FormFieldPtr field = CFormField::Create(EFormFieldType::kFillText);
  auto* text = static_cast<CFormFillTextField*>(field.get());
  text->rect = RectOfSize(SizeOf(zone_rect));
  for (const RECT& place : {RECT{0, 0, 198, 60}, RECT{202, 0, 400, 60}}) {
    CFormFieldComponent& line = text->inputLines.emplace_back();
    line.rect = place;
    line.appearance = Framed(CFormFieldAppearance::kTop | CFormFieldAppearance::kBottom);
  }
  zone.SetField(std::move(field));

  int dx = kNoFormLine, dy = kNoFormLine;
  RECT sides;
  ASSERT_EQ(ImgFormZonePosition(*page->CreateImage(II_BW), 0, zone, dx, dy, sides, false), REC_OK);
  EXPECT_LE(std::abs(dy - kDrop), 2) << dy;
  EXPECT_LE(std::abs(sides.top + kDrop), 2) << sides.top;
  EXPECT_LE(std::abs(sides.bottom - kDrop), 2) << sides.bottom;
  EXPECT_EQ(zone.formLines.size(), 2u);
}

// A fill-text field on an underline: its input line draws only the bottom border.
FormFieldPtr Underlined(int width, int height) {
  FormFieldPtr field = CFormField::Create(EFormFieldType::kFillText);
  auto* text = static_cast<CFormFillTextField*>(field.get());
  text->rect = {0, 0, width, height};
  CFormFieldComponent line;
  line.rect = text->rect;
  line.appearance = Framed(CFormFieldAppearance::kBottom);
  text->inputLines.push_back(line);
  return field;
}

TEST(FormZonePosition, PageMovesFillTextsOntoTheirUnderlines) {
  const test::StartedLibrary library;
  constexpr int kDrop = 8;  // pixels that the printed underlines lie below the template's
  test::PagePainter painter(1200, 1200);
  std::vector<RECT> zones;
  for (int i = 0; i < 6; ++i) {
    const RECT zone = {200, 150 + 150 * i, 800, 210 + 150 * i};
    zones.push_back(zone);
    painter.Fill({zone.left, zone.bottom + kDrop - 2, zone.right, zone.bottom + kDrop + 2});
  }
  const auto page = test::PageOf(painter);
  for (const RECT& zone : zones) {
    test::AddUserZone(*page, zone, ZT_FLOW);
    page->UserZone(page->UserZoneCount() - 1)->SetField(Underlined(Width(zone), Height(zone)));
  }
  ASSERT_EQ(ImgFormZonePosition(*page), REC_OK);
  for (int i = 0; i < 6; ++i) {
    const RECT& moved = page->UserZone(i)->rect;
    EXPECT_EQ(moved.left, zones[i].left) << "zone " << i;
    EXPECT_LE(std::abs(moved.top - (zones[i].top + kDrop)), 2) << "zone " << i << " top " << moved.top;
    EXPECT_FALSE(page->UserZone(i)->formLines.empty()) << "zone " << i;
  }
}

// When every field found its own underline there is nothing to predict: no fit replaces a measured displacement,
// not even one that stands out from the others.
TEST(FormZonePosition, PageKeepsEachMeasuredDisplacementWhenAllAreKnown) {
  const test::StartedLibrary library;
  const std::vector<int> drops = {4, 4, 4, 4, 4, 14};  // pixels that each printed underline lies below its field's
  test::PagePainter painter(1200, 1200);
  std::vector<RECT> zones;
  for (size_t i = 0; i < drops.size(); ++i) {
    const int top = 150 + 150 * static_cast<int>(i);
    const RECT zone = {200, top, 800, top + 60};
    zones.push_back(zone);
    painter.Fill({zone.left, zone.bottom + drops[i] - 2, zone.right, zone.bottom + drops[i] + 2});
  }
  const auto page = test::PageOf(painter);
  for (const RECT& zone : zones) {
    test::AddUserZone(*page, zone, ZT_FLOW);
    page->UserZone(page->UserZoneCount() - 1)->SetField(Underlined(Width(zone), Height(zone)));
  }
  ASSERT_EQ(ImgFormZonePosition(*page), REC_OK);
  for (size_t i = 0; i < drops.size(); ++i) {
    const int moved = page->UserZone(static_cast<int>(i))->rect.top - zones[i].top;
    EXPECT_LE(std::abs(moved - drops[i]), 2) << "zone " << i << " moved by " << moved;
  }
}

// A fill-text field framed on all four sides by its one input line.
FormFieldPtr FramedText(int width, int height) {
  FormFieldPtr field = Underlined(width, height);
  static_cast<CFormFillTextField&>(*field).inputLines[0].appearance = Framed(CFormFieldAppearance::kAllSides);
  return field;
}

// The drawn form page at `dpi`, for kRecFreeImg; null when it does not load.
HPAGE LoadFormPage(int dpi) {
  const std::string path = test::SourceFolder() + "tests/data/forms/form-" + std::to_string(dpi) + "dpi.png";
  HPAGE handle = nullptr;
  return kRecLoadImgFU8(0, path.c_str(), &handle, 0) == REC_OK ? handle : nullptr;
}

// Drawn form pages (tests/data/forms/draw_form_pages.py holds the frames' true places, in inches): each field's
// template zone stands a little right of and above its printed frame, and positioning brings it onto the frame.
TEST(FormZonePosition, BringsFieldsOfDrawnFormPagesOntoTheirFrames) {
  const test::StartedLibrary library;
  struct Field {
    const char* name;
    double left, top, right, bottom;  // inches
  };
  const Field fields[] = {{"framed", 0.9, 0.2, 3.6, 0.5},
                          {"yes", 0.9, 0.85, 1.05, 1.0},
                          {"no", 1.8, 0.85, 1.95, 1.0},
                          {"comb", 0.9, 1.4, 2.4, 1.7},
                          {"underline", 0.9, 2.1, 3.0, 2.4}};
  for (const int dpi : {200, 300}) {
    const auto px = [dpi](double inches) { return static_cast<int>(std::lround(inches * dpi)); };
    const int off_x = px(0.04), off_y = -px(0.03);
    const HPAGE handle = LoadFormPage(dpi);
    ASSERT_NE(handle, nullptr) << dpi;
    CPage& page = *static_cast<CPage*>(handle);
    CImage* image = page.CreateImage(II_BW);
    ASSERT_NE(image, nullptr);
    for (const Field& field : fields) {
      const std::string what = std::string(field.name) + " at " + std::to_string(dpi) + " dpi";
      const RECT truth = {px(field.left), px(field.top), px(field.right), px(field.bottom)};
      const RECT placed = Offset(truth, off_x, off_y);
      const int w = Width(placed), h = Height(placed);
      test::AddUserZone(page, placed, ZT_FLOW);
      const int index = page.UserZoneCount() - 1;
      CZone& zone = *page.UserZone(index);
      const std::string name = field.name;
      zone.SetField(name == "framed"      ? FramedText(w, h)
                    : name == "comb"      ? Comb(6, px(0.25), h)
                    : name == "underline" ? Underlined(w, h)
                                          : CheckBox(w));
      int dx = kNoFormLine, dy = kNoFormLine;
      RECT sides = {};
      ASSERT_EQ(ImgFormZonePosition(*image, index, zone, dx, dy, sides, false), REC_OK) << what;
      EXPECT_FALSE(zone.formLines.empty()) << what;
      if (name == "framed" || name == "underline") {
        // A fill text tells its displacement and stays for the page to move it.
        EXPECT_EQ(zone.rect.left, placed.left) << what;
        EXPECT_LE(std::abs(dy + off_y), 2) << what << " dy " << dy;
        if (name == "underline") {
          EXPECT_EQ(dx, kNoFormLine) << what;
        } else {
          EXPECT_LE(std::abs(dx + off_x), 2) << what << " dx " << dx;
        }
        continue;
      }
      EXPECT_LE(std::abs(zone.rect.left - truth.left), 2) << what << " left " << zone.rect.left;
      EXPECT_LE(std::abs(zone.rect.top - truth.top), 2) << what << " top " << zone.rect.top;
      EXPECT_EQ(Width(zone.rect), w) << what;
    }
    kRecFreeImg(handle);
  }
}

// A zone that reaches beyond its input line, below and to the right of it, as the zone of a field with room around
// its line does: the displacement brings the input line, not the zone's edge, onto the printed line.
TEST(FormZonePosition, MovesAnInsetInputLineOntoItsPrintedLine) {
  const test::StartedLibrary library;
  constexpr int kDpi = 300, kPad = 15, kOffX = 12, kOffY = -9;
  const std::string path = test::SourceFolder() + "tests/data/forms/form-300dpi.png";
  struct Case {
    const char* name;
    RECT line;  // the printed frame, in pixels
    uint8_t sides;
  };
  const Case cases[] = {
      {"underline",
       {90 * kDpi / 100, 210 * kDpi / 100, 300 * kDpi / 100, 240 * kDpi / 100},
       CFormFieldAppearance::kBottom},
      {"framed",
       {90 * kDpi / 100, 20 * kDpi / 100, 360 * kDpi / 100, 50 * kDpi / 100},
       CFormFieldAppearance::kAllSides},
      // A zone that starts well inside the frame, beyond reach of its left line: its right line places it.
      {"framed, placed by its right line",
       {90 * kDpi / 100 + 100, 20 * kDpi / 100, 360 * kDpi / 100, 50 * kDpi / 100},
       CFormFieldAppearance::kRight},
  };
  for (const Case& c : cases) {
    HPAGE handle = nullptr;
    ASSERT_EQ(kRecLoadImgFU8(0, path.c_str(), &handle, 0), REC_OK) << path;
    CPage& page = *static_cast<CPage*>(handle);
    CImage* image = page.CreateImage(II_BW);
    ASSERT_NE(image, nullptr);
    const RECT placed = Offset(c.line, kOffX, kOffY);
    const int below = c.sides & CFormFieldAppearance::kBottom ? kPad : 0;
    test::AddUserZone(page, {placed.left, placed.top, placed.right + kPad, placed.bottom + below}, ZT_FLOW);
    const int index = page.UserZoneCount() - 1;
    CZone& zone = *page.UserZone(index);
    FormFieldPtr field = Underlined(Width(zone.rect), Height(zone.rect));
    auto& line = static_cast<CFormFillTextField&>(*field).inputLines[0];
    line.rect = {0, 0, Width(placed), Height(placed)};
    line.appearance = Framed(c.sides);
    zone.SetField(std::move(field));
    int dx = kNoFormLine, dy = kNoFormLine;
    RECT sides = {};
    ASSERT_EQ(ImgFormZonePosition(*image, index, zone, dx, dy, sides, false), REC_OK) << c.name;
    if (c.sides & CFormFieldAppearance::kBottom) {
      EXPECT_LE(std::abs(dy + kOffY), 2) << c.name << " dy " << dy;
    } else {
      EXPECT_LE(std::abs(dx + kOffX), 2) << c.name << " dx " << dx;
    }
    kRecFreeImg(handle);
  }
}

// A zone with room around its framed input line, on the drawn pages: however far the line lies inside the zone, its
// four printed sides are matched and the displacement brings the line onto its frame.
TEST(FormZonePosition, MatchesTheFrameOfAnInputLineInsetInItsZone) {
  const test::StartedLibrary library;
  const struct {
    const char* name;
    int left, top, right, bottom;  // pixels from the zone's sides to the input line's
  } cases[] = {
      {"inset on the left", 25, 0, 0, 0},      {"far inset on the left", 45, 0, 0, 0},
      {"inset from the top", 0, 15, 0, 0},     {"inset from the bottom", 0, 0, 0, 15},
      {"inset on every side", 15, 15, 15, 15}, {"far inset on every side", 25, 25, 25, 25},
  };
  for (const int dpi : {200, 300}) {
    const auto px = [dpi](double inches) { return static_cast<int>(std::lround(inches * dpi)); };
    const RECT frame = {px(0.9), px(0.2), px(3.6), px(0.5)};  // the framed field of the page
    const int off_x = px(0.04), off_y = -px(0.03);
    for (const auto& c : cases) {
      const std::string what = std::string(c.name) + " at " + std::to_string(dpi) + " dpi";
      const HPAGE handle = LoadFormPage(dpi);
      ASSERT_NE(handle, nullptr) << what;
      CPage& page = *static_cast<CPage*>(handle);
      const RECT placed = Offset(frame, off_x, off_y);
      test::AddUserZone(
          page, {placed.left - c.left, placed.top - c.top, placed.right + c.right, placed.bottom + c.bottom}, ZT_FLOW);
      CZone& zone = *page.UserZone(0);
      FormFieldPtr field = FramedText(Width(zone.rect), Height(zone.rect));
      static_cast<CFormFillTextField&>(*field).inputLines[0].rect = Offset(RectOfSize(SizeOf(placed)), c.left, c.top);
      zone.SetField(std::move(field));
      int dx = kNoFormLine, dy = kNoFormLine;
      RECT sides = {};
      ASSERT_EQ(ImgFormZonePosition(*page.CreateImage(II_BW), 0, zone, dx, dy, sides, false), REC_OK) << what;
      EXPECT_LE(std::abs(dx + off_x), 2) << what << " dx " << dx;
      EXPECT_LE(std::abs(dy + off_y), 2) << what << " dy " << dy;
      EXPECT_EQ(zone.formLines.size(), 4u) << what;
      kRecFreeImg(handle);
    }
  }
}

// Positioning only reads the page image: the frame lines stay printed, also where a field expects sides that the page
// lacks and the rule lines around it are taken out to look for them, and for the page form over all its zones.
TEST(FormZonePosition, LeavesThePageImageAsItWas) {
  const test::StartedLibrary library;
  for (const int dpi : {200, 300}) {
    const auto px = [dpi](double inches) { return static_cast<int>(std::lround(inches * dpi)); };
    const HPAGE handle = LoadFormPage(dpi);
    ASSERT_NE(handle, nullptr) << dpi;
    CPage& page = *static_cast<CPage*>(handle);
    CImage* image = page.CreateImage(II_BW);
    ASSERT_NE(image, nullptr);
    const std::string before = test::AsPnm(*image);
    // A field framed on every side over the printed underline, and one over the framed field.
    for (const RECT& placed :
         {RECT{px(0.94), px(2.07), px(3.04), px(2.37)}, RECT{px(0.94), px(0.17), px(3.64), px(0.47)}}) {
      test::AddUserZone(page, placed, ZT_FLOW);
      const int index = page.UserZoneCount() - 1;
      CZone& zone = *page.UserZone(index);
      zone.SetField(FramedText(Width(placed), Height(placed)));
      int dx = kNoFormLine, dy = kNoFormLine;
      RECT sides = {};
      ASSERT_EQ(ImgFormZonePosition(*image, index, zone, dx, dy, sides, false), REC_OK) << dpi;
      EXPECT_FALSE(zone.formLines.empty()) << dpi;
      EXPECT_TRUE(test::AsPnm(*image) == before) << "zone " << index << " at " << dpi << " dpi";
    }
    ASSERT_EQ(ImgFormZonePosition(page), REC_OK) << dpi;
    EXPECT_TRUE(test::AsPnm(*page.GetImage(II_BW)) == before) << "page at " << dpi << " dpi";
    kRecFreeImg(handle);
  }
}

// The line of the next field lies about as near the zone's bottom as the input line's own bottom line, which stands
// well inside the zone: the field is anchored on its own line.
TEST(FormZonePosition, AnchorsAnInsetInputLineOnItsOwnLineBesideANeighboursLine) {
  const test::StartedLibrary library;
  constexpr int kRoom = 30, kOffX = 6, kOffY = -6;  // pixels of zone above and below the input line
  const RECT frame = {200, 200, 600, 260};
  test::PagePainter painter(900, 600);
  painter.Grid(frame, 1, 1, 4);
  painter.Fill({frame.left, frame.bottom + kRoom + 18, frame.right, frame.bottom + kRoom + 22});
  const auto page = test::PageOf(painter);
  const RECT placed = Offset(frame, kOffX, kOffY);
  test::AddUserZone(*page, {placed.left, placed.top - kRoom, placed.right, placed.bottom + kRoom}, ZT_FLOW);
  CZone& zone = *page->UserZone(0);
  FormFieldPtr field = FramedText(Width(zone.rect), Height(zone.rect));
  static_cast<CFormFillTextField&>(*field).inputLines[0].rect = Offset(RectOfSize(SizeOf(placed)), 0, kRoom);
  zone.SetField(std::move(field));
  int dx = kNoFormLine, dy = kNoFormLine;
  RECT sides = {};
  ASSERT_EQ(ImgFormZonePosition(*page->CreateImage(II_BW), 0, zone, dx, dy, sides, false), REC_OK);
  EXPECT_LE(std::abs(dx + kOffX), 2) << dx;
  EXPECT_LE(std::abs(dy + kOffY), 2) << dy;
  EXPECT_EQ(zone.formLines.size(), 4u);
}

// Drawn pages (tests/data/forms/draw_inset_pages.py holds the rules' true places, in inches): a field whose input
// line is printed with a top line only and stands well below its zone's top, with the line of the field above within
// reach. The field is placed by its own top line.
TEST(FormZonePosition, AnchorsAnInputLineInsetFromItsZonesTopOnItsOwnTopLine) {
  const test::StartedLibrary library;
  constexpr double kLeft = 0.9, kRight = 3.6, kLine = 1.0, kHeight = 0.25;  // inches
  constexpr int kOffX = 6, kOffY = -5;  // pixels between the template's field and the drawn one
  const struct {
    int above, below;  // pixels of zone above and below the input line
  } cases[] = {{45, 0}, {60, 0}, {45, 45}, {60, 45}};
  for (const int dpi : {200, 300}) {
    const auto px = [dpi](double inches) { return static_cast<int>(std::lround(inches * dpi)); };
    const std::string path = test::SourceFolder() + "tests/data/forms/inset-" + std::to_string(dpi) + "dpi.png";
    HPAGE handle = nullptr;
    ASSERT_EQ(kRecLoadImgFU8(0, path.c_str(), &handle, 0), REC_OK) << path;
    CPage& page = *static_cast<CPage*>(handle);
    CImage* image = page.CreateImage(II_BW);
    ASSERT_NE(image, nullptr);
    for (const auto& test : cases) {
      const std::string what = std::to_string(dpi) + " dpi, " + std::to_string(test.above) + " px above and " +
                               std::to_string(test.below) + " below";
      const RECT line = Offset({px(kLeft), px(kLine), px(kRight), px(kLine + kHeight)}, kOffX, kOffY);
      test::AddUserZone(page, {line.left, line.top - test.above, line.right, line.bottom + test.below}, ZT_FLOW);
      const int index = page.UserZoneCount() - 1;
      CZone& zone = *page.UserZone(index);
      FormFieldPtr field = Underlined(Width(zone.rect), Height(zone.rect));
      CFormFieldComponent& input = static_cast<CFormFillTextField&>(*field).inputLines[0];
      input.rect = Offset(RectOfSize(SizeOf(line)), 0, test.above);
      input.appearance = Framed(CFormFieldAppearance::kTop);
      zone.SetField(std::move(field));
      int dx = kNoFormLine, dy = kNoFormLine;
      RECT sides = {};
      ASSERT_EQ(ImgFormZonePosition(*image, index, zone, dx, dy, sides, false), REC_OK) << what;
      EXPECT_EQ(dx, kNoFormLine) << what;
      EXPECT_LE(std::abs(dy + kOffY), 2) << what << " dy " << dy;
    }
    kRecFreeImg(handle);
  }
}

// The switch of the positioning's debug display can be set from a threshold file like every other.
TEST(FormZonePosition, ItsDisplaySwitchIsKnownByName) {
  const test::StartedLibrary library;
  EXPECT_EQ(get_int_value("QTM_display_formzoneposition"), 0);
  EXPECT_TRUE(set_value("QTM_display_formzoneposition", "0"));
}

}  // namespace
}  // namespace velmora
