/*
 * Checks how a page zone handles its area, ownership, attributes, filling method and comb cells,
 * and how a list of barcode types is parsed. Most tests build a small zone, change it through its
 * methods and compare it with literal values; the area queries are compared with a 12 by 12 pixel
 * picture instead. Rectangles are half-open, so two that share an edge value touch without
 * overlapping. Several cases also check that a refused call leaves the zone as it was.
 */
#include "page/zones/zone.h"

#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <bitset>
#include <random>

#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/form/form_field.h"
#include "page/table/table.h"
#include "page/zonefile/bar_type_list.h"

namespace velmora {
namespace {

using Rects = std::vector<RECT>;

Rects AreaOf(const CZone& zone) { return {zone.Rects().begin(), zone.Rects().end()}; }

CZone ZoneOver(const Rects& rects) {
  CZone zone;
  zone.AssignRects(rects);
  return zone;
}

TEST(Zone, CopiesAreIndependentAndIdsStayPut) {
  CZone source = ZoneOver({{0, 0, 50, 10}, {10, 10, 60, 20}});
  source.zoneid = 7;
  source.chk_ctrl = 0x10000000;
  source.name = u"total";
  source.SetAttribute(u"key", u"value");
  source.table = ImgNewTable({60, 20}, {300, 300}, 1);
  source.AttachAnchorInfo(std::make_unique<CBarcodeAnchor>());

  CZone copy;
  // The target gets its own id before the assignment, because 3 has to survive it and the source's
  // 7 must not come across. chk_ctrl is not copied either: it reads 0 although the source holds
  // 0x10000000.
  copy.zoneid = 3;
  copy = source;
  copy.Rects()[0].left = 5;
  EXPECT_EQ(source.Rects()[0].left, 0);
  EXPECT_EQ(std::tuple(copy.zoneid, copy.chk_ctrl, copy.barTypes), std::tuple(3, 0u, uint64_t{5201}));
  EXPECT_TRUE(copy.table && copy.table != source.table && copy.anchor);

  CZone taker;
  // Attach moves rather than copies. Table, anchor and attributes leave the source, whose Rects()
  // falls back to the rect member inside the object, while its name stays behind.
  taker.Attach(source);
  EXPECT_TRUE(taker.RectCount() == 2 && taker.table && taker.GetAttribute(u"key"));
  EXPECT_TRUE(source.Rects().data() == &source.rect && !source.table && !source.anchor && source.attributes.empty());
  EXPECT_EQ(source.name, u"total");

  // Unlike a CZone, a plain ZONE does replace the target's id, so 3 becomes 0.
  copy = ZONE{};
  EXPECT_TRUE(copy.zoneid == 0 && copy.RectCount() == 1 && !copy.table && !copy.GetFieldName());
}

TEST(Zone, AttributesRunInOrderOfTheirUnits) {
  CZone zone;
  // Keys sort by UTF-16 code unit, not by code point: U+10000 is stored as D800 DC00 and so comes
  // before FF21.
  for (const char16_t* key : {u"\uFF21", u"\U00010000", u"b", u"B", u"gone"}) zone.SetAttribute(key, u"v");
  // An empty value removes the attribute, so the walk below must not meet this key.
  zone.SetAttribute(u"gone", u"");
  EXPECT_EQ(zone.SetAttribute(u"", u"v"), API_PARAMETER_ERR);
  std::u16string keys;
  // An empty key starts the walk, and the last key found continues it. The key has to exist:
  // asking what follows the absent "a" gives null, not "b".
  for (auto* pair = zone.GetNextAttribute({}); pair; pair = zone.GetNextAttribute(pair->first)) keys += pair->first;
  EXPECT_EQ(keys, u"Bb\U00010000\uFF21");
  EXPECT_EQ(zone.GetNextAttribute(u"a"), nullptr);
}

TEST(Zone, EditsKeepTheAreaAStack) {
  const RECT start = {0, 0, 100, 50};
  struct Case {
    std::function<bool(CZone&)> edit;
    Rects area;  // none when the edit is refused
  };
  // A rectangle of equal width flush below the start merges with it, and a narrower one stays
  // separate. One that meets it only at the corner (100, 50) is refused. A gap of ten rows is
  // refused with false and filled with true.
  const Case cases[] = {
      {[](CZone& z) {
         return z.AddRect({0, 50, 100, 80}, false);
       },
       {{0, 0, 100, 80}}},
      {[](CZone& z) {
         return z.AddRect({20, 50, 80, 80}, false);
       },
       {start, {20, 50, 80, 80}}},
      {[](CZone& z) {
         return z.AddRect({100, 50, 150, 80}, false);
       },
       {}},
      {[](CZone& z) {
         return z.AddRect({0, 60, 100, 80}, false);
       },
       {}},
      {[](CZone& z) {
         return z.AddRect({0, 60, 100, 80}, true);
       },
       {{0, 0, 100, 80}}},
      {[](CZone& z) {
         // A hole in the middle would leave two pieces side by side. The edit is refused, or, with
         // the first flag true, succeeds without changing the area.
         return z.SubRect({40, 10, 60, 20}, false, false);
       },
       {}},
      {[](CZone& z) {
         return z.SubRect({40, 10, 60, 20}, true, false);
       },
       {start}},
      {[](CZone& z) {
         // Cutting a corner splits the start at row 20: the left 30 columns go above it, and the
         // full width stays below.
         return z.SubRect({0, 0, 30, 20}, false, false);
       },
       {{30, 0, 100, 20}, {0, 20, 100, 50}}},
      {[](CZone& z) {
         return z.SetRects(Rects{{0, 10, 50, 20}, {0, 0, 50, 10}});
       },
       {{0, 0, 50, 20}}},
      {[](CZone& z) {
         return z.SetRects(Rects{{0, 0, 50, 10}, {60, 10, 90, 20}});
       },
       {}},
      {[](CZone& z) {
         // The comma operator changes the type before the edit runs; the rectangle that merged in
         // the first case is now refused.
         return z.type = ZT_TABLE, z.AddRect({0, 50, 100, 80}, false);
       },
       {}},
      {[](CZone& z) {
         return z.fm = FM_OMR, z.AddRect({200, 0, 210, 10}, false);
       },
       {start, {200, 0, 210, 10}}},
  };
  for (const Case& c : cases) {
    CZone zone = ZoneOver({start});
    EXPECT_EQ(c.edit(zone), !c.area.empty()) << &c - cases;
    EXPECT_EQ(AreaOf(zone), c.area.empty() ? Rects{start} : c.area) << &c - cases;
  }
}

TEST(Zone, AreaTestsAgreeWithPixels) {
  constexpr int kSide = 12;
  // The reference answer: bit y * 12 + x is set when some rectangle contains that pixel, so
  // overlaps count once.
  const auto paint = [](const Rects& rects) {
    std::bitset<kSide * kSide> pixels;
    for (int i = 0; i < kSide * kSide; ++i) {
      pixels[i] = std::ranges::any_of(rects, [&](const RECT& rect) {
        return Contains(rect, POINT{i % kSide, i / kSide});
      });
    }
    return pixels;
  };
  std::mt19937 random(1);
  const auto any_rect = [&] {
    // Draws run from 0 to 5, so a far edge is at most 6 + 5 = 11 and stays inside the grid.
    const auto up_to_six = [&] { return static_cast<int>(random() % 6); };
    return RectOfSize({up_to_six() + 1, up_to_six() + 1}, {up_to_six(), up_to_six()});
  };
  for (int round = 0; round < 500; ++round) {
    const Rects given = {any_rect(), any_rect(), any_rect()};
    CZone zone;
    zone.CreateDisjunctBoxes(given);
    const auto area = paint(given);
    ASSERT_EQ(paint(AreaOf(zone)), area);
    // The boxes just made must be accepted as input themselves. AreaOf passes a copy, so the call
    // does not read the list it replaces.
    EXPECT_TRUE(zone.CreateDisjunctBoxes(AreaOf(zone)));

    const RECT probe = any_rect();
    const auto probed = paint({probe});
    EXPECT_EQ(zone.RectInZone(probe), (area & probed) == probed);
    EXPECT_EQ(zone.IntersectRect(probe), (area & probed).any());
    EXPECT_EQ(zone.PntInZone({probe.left, probe.top}) >= 0, area[probe.top * kSide + probe.left]);
    const Rects other = {given[0], given[1], probe};
    // Equality is about the pixels covered, not about the rectangles listed.
    EXPECT_EQ(zone.CompareRects(other), paint(other) == area);

    // A line stands for the row or column of pixels it starts on, the zone's first ones included.
    const RECT across = {probe.left, probe.top, probe.right, probe.top};
    const RECT down = {probe.left, probe.top, probe.left, probe.bottom};
    const auto row = paint({{probe.left, probe.top, probe.right, probe.top + 1}});
    const auto column = paint({{probe.left, probe.top, probe.left + 1, probe.bottom}});
    EXPECT_EQ(zone.RectInZone(across), (area & row) == row);
    EXPECT_EQ(zone.IntersectRect(across), (area & row).any());
    EXPECT_EQ(zone.RectInZone(down), (area & column) == column);
    EXPECT_EQ(zone.IntersectRect(down), (area & column).any());
    EXPECT_FALSE(zone.RectInZone({probe.left, probe.bottom, probe.right, probe.top}));
  }
}

TEST(Zone, OutlineRunsClockwise) {
  // A point appears only where the direction changes: the step at row 10 gives (50, 10) and (80,
  // 10), but the straight left edge gives none at (0, 10).
  EXPECT_EQ(ZoneOver({{0, 0, 50, 10}, {0, 10, 80, 20}}).GetNodeArray(),
            (std::vector<POINT>{{0, 0}, {50, 0}, {50, 10}, {80, 10}, {80, 20}, {0, 20}}));
}

TEST(Zone, FillingMethodFollowsAnchorAndBarcodeTypes) {
  CZone zone;
  EXPECT_EQ(zone.GetFillingMethod(), FM_PLIXFONT);
  zone.fm = FM_BARCODE2D;
  EXPECT_EQ(zone.GetFillingMethod(), FM_BARCODE);
  // fm still holds FM_BARCODE2D from above; the answer changes because of the types alone.
  zone.barTypes = BarTypesOf({BAR_QR, BAR_4STATE_AUSPOST});
  EXPECT_EQ(zone.GetFillingMethod(), FM_BARCODE2D);
  zone.type = ZT_IGNORE;
  zone.AttachAnchorInfo(std::make_unique<CLineAnchor>());
  EXPECT_EQ(zone.GetFillingMethod(), FM_NO_OCR);
}

TEST(Zone, CombCellsKeepTheirOrderWidthAndRoom) {
  CZone zone;
  zone.rect = {100, 50, 400, 90};
  ASSERT_EQ(zone.CreateCombInfo(false, CSH_HALF), REC_OK);
  // Cells are offsets from the zone's left edge. The zone is 400 - 100 = 300 wide, so a cell may
  // end at 300 but not at 301. A width of 10 is enough and 9 is not; neighbours may touch at 20
  // but not overlap.
  const struct {
    std::vector<COMB_CELL_INFO> cells;
    RECERR result;
  } cases[] = {
      {{{0, 10}}, REC_OK},
      {{{0, 9}}, API_PARAMETER_ERR},
      {{{-1, 20}}, API_PARAMETER_ERR},
      {{{0, 20}, {20, 40}}, REC_OK},
      {{{0, 21}, {20, 40}}, API_PARAMETER_ERR},
      {{{280, 300}}, REC_OK},
      {{{280, 301}}, API_PARAMETER_ERR},
      {{}, REC_OK},
  };
  for (const auto& test : cases) {
    // One known cell goes in first, so a refused list shows by leaving a count of 1.
    ASSERT_EQ(zone.SetCombCells(std::vector<COMB_CELL_INFO>{{5, 50}}), REC_OK);
    EXPECT_EQ(zone.SetCombCells(test.cells), test.result) << test.cells.size();
    const int kept = test.result == REC_OK ? static_cast<int>(test.cells.size()) : 1;
    EXPECT_EQ(zone.GetCombCellCount(), kept);
  }
  zone.type = ZT_TABLE;
  EXPECT_FALSE(zone.IsComb());
  EXPECT_EQ(zone.SetCombCells(std::vector<COMB_CELL_INFO>{{0, 10}}), API_PARAMETER_ERR);
}

TEST(Zone, CombLookKeepsTheFieldsOtherBorderFlags) {
  CZone zone;
  zone.rect = {0, 0, 200, 40};
  ASSERT_EQ(zone.CreateCombInfo(true, CSH_FULL), REC_OK);
  constexpr uint8_t kOtherFlag = 0x40;
  zone.formField->appearance.borders |= kOtherFlag;
  ASSERT_EQ(zone.SetCombInfo(false, static_cast<COMB_SPLITTER_HEIGHT>(5)), REC_OK);
  EXPECT_EQ(zone.formField->appearance.borders,
            kOtherFlag | CFormFieldAppearance::kLeft | CFormFieldAppearance::kRight | CFormFieldAppearance::kBottom);
  // Both variables start with the opposite of the expected value, so the getter has to write them.
  bool top = true;
  COMB_SPLITTER_HEIGHT height = CSH_HALF;
  ASSERT_EQ(zone.GetCombInfo(&top, &height), REC_OK);
  EXPECT_FALSE(top);
  EXPECT_EQ(height, CSH_FULL);
}

TEST(BarTypes, AListEndsAtItsFirstBadItem) {
  const std::tuple<const char*, RECERR, BarTypeSet> cases[] = {
      {"BAR_EAN", REC_OK, BarTypesOf({BAR_EAN})},
      {"bar_c39,Quick,Code 128", REC_OK, BarTypesOf({BAR_C39, BAR_QR, BAR_C128})},
      {"BAR_C39,nonsense,BAR_QR", API_PARAMETER_ERR, BarTypesOf({BAR_C39})},
      {"BAR_C39,MSI", BAR_COMBINATION_ERR, BarTypesOf({BAR_C39})},
      {"Postnet,Planet", BAR_COMBINATION_ERR, BarTypesOf({BAR_POSTNET})},
      {"ITF,ITF 14", BAR_FAMILY_ERR, BarTypesOf({BAR_ITF})},
      {"BAR_ITF_CDT", BAR_DEPRECATED_ERR, 0},
  };
  // Items before the bad one stay in the set and later ones are not read, which is why BAR_QR is
  // missing after "nonsense".
  for (const auto& [list, result, expected] : cases) {
    BarTypeSet types = 0;
    EXPECT_EQ(ParseBarTypes(list, &types), result) << list;
    EXPECT_EQ(types, expected) << list;
  }
}

}  // namespace
}  // namespace velmora
