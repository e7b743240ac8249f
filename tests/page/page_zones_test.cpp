#include <gmock/gmock.h>

#include <set>
#include <sstream>

#include "core/settings/keys/language.h"
#include "core/settings/keys/recognition.h"
#include "page/anchors/anchor.h"
#include "page/anchors/page_anchors.h"
#include "page/characters/page_languages.h"
#include "page/ports.h"
#include "page/table/table.h"
#include "support/scope_exit.h"
#include "tests/page/page_fixture.h"

namespace velmora::test {
namespace {

using testing::ElementsAre;

class PageZones : public PageFixture {
 protected:
  PageZones() { Put(II_ORIGINAL, Blank({1000, 800})); }

  // Returns the zone held by the page, not the argument, so a test can keep the reference and
  // watch later edits through it.
  CZone& Append(const CZone& zone) {
    EXPECT_TRUE(page.InsertUserZone(page.UserZoneCount(), zone));
    return *page.UserZones().back();
  }

  // With one cell.
  static CZone TableZone(const RECT& rect) {
    // The cell is given relative to the table's own corner, so moving the zone must not move it.
    CZone zone = Zone(rect, ZT_TABLE);
    CTableCell cell;
    cell.rect = RectOfSize(zone.Size());
    zone.table = std::make_unique<CTable>(zone.Size(), SIZE{300, 300}, std::vector{cell});
    return zone;
  }
};

TEST_F(PageZones, ReferencesKeepNamingTheSameZones) {
  for (int i = 0; i < 5; ++i) {
    Append(Zone({i, 0, 100, 100}, ZT_IGNORE));
    auto anchor = std::make_unique<CAnchor>();
    anchor->type = AT_REFERENCE;
    // Zone 4 is left without an anchor, so a link to it is refused below, as is a link from zone 2
    // to itself.
    if (i != 4) page.SetUserZoneAnchorInfo(i, std::move(anchor));
  }
  EXPECT_EQ(page.SetUserZoneRefAnchors(2, RAM_TWO, std::array{1, 2}.data()), API_PARAMETER_ERR);
  EXPECT_EQ(page.SetUserZoneRefAnchors(2, RAM_TWO, std::array{1, 4}.data()), API_PARAMETER_ERR);
  EXPECT_EQ(page.SetUserZoneRefAnchors(2, RAM_TWO, std::array{1, 5}.data()), ZONE_INDEX_ERR);
  ASSERT_EQ(page.SetUserZoneRefAnchors(2, RAM_TWO, std::array{1, 3}.data()), REC_OK);

  const CZone& zone = *page.UserZone(2);
  const std::array named = {page.UserZone(1), page.UserZone(3)};
  const CZone other = Zone({0, 0, 9, 9});
  // The edits build on one another. The links start as 1 and 3 and become 2 and 4, then 2 and 5, 2
  // and 0, 0 and 2, and at last 0 and 1, while the two zones they name stay the same.
  const std::function<void()> edits[] = {
      [&] { page.InsertUserZone(0, other); }, [&] { page.InsertUserZone(3, static_cast<const ZONE&>(other)); },
      [&] { page.SwapUserZones(5, 0); },      [&] { page.SwapUserZones(0, 2); },
      [&] { page.DeleteUserZone(1); },
  };
  for (const auto& edit : edits) {
    edit();
    EXPECT_THAT(named, ElementsAre(page.UserZone(zone.refAnchors[0]), page.UserZone(zone.refAnchors[1])));
  }
  // Losing one of the two zones clears both links, although the other zone is still there.
  page.DeleteUserZone(zone.refAnchors[1]);
  EXPECT_EQ(zone.refAnchorMode, RAM_NONE);
  EXPECT_THAT(zone.refAnchors, testing::Each(-1));
}

TEST_F(PageZones, IdsAndEmptyEntries) {
  const int id = Append(Zone({0, 0, 50, 50})).zoneid;
  Append(Zone({0, 0, 50, 50}, ZT_AUTO));
  page.SetUserZone(0, Zone({1, 1, 9, 9}));
  EXPECT_EQ(page.UserZone(0)->zoneid, id);
  // An OCR zone made from user zone 0 takes over its id. User zone 1 is an automatic one, and its
  // id is not passed on.
  for (const int origin : {0, 1}) {
    CZone zone = Zone({0, 0, 50, 50});
    zone.u_zone_ind = origin;
    ASSERT_TRUE(page.InsertOCRZone(0, zone));
    EXPECT_EQ(page.OCRZone(0)->zoneid == page.UserZone(origin)->zoneid, origin == 0);
  }
  EXPECT_FALSE(page.InsertOCRZone(0, Zone({0, 0, 5, 5}, ZT_AUTO)));
  EXPECT_FALSE(page.InsertUserZone(3, Zone({0, 0, 5, 5})) || page.InsertUserZone(-1, Zone({0, 0, 5, 5})));

  // The two new entries hold no zone and read as null; turning, swapping and copying must get past
  // them.
  ASSERT_TRUE(page.ReAllocUserZoneBuffer(4));
  EXPECT_EQ(page.UserZone(3), nullptr);
  page.RotateUserZones(ROT_DOWN);
  page.SwapUserZones(0, 3);
  EXPECT_EQ(CPage(&page, false).UserZoneCount(), 4);

  ASSERT_EQ(page.CopyOCRZonesToUserZones(), REC_OK);
  EXPECT_EQ(page.UserZone(1)->zoneid, page.OCRZone(1)->zoneid);
  EXPECT_TRUE(page.UserZone(1)->Has(kZoneFromUser));
}

TEST_F(PageZones, EachEditLeavesItsMark) {
  Append(TableZone({0, 0, 50, 50}));
  page.InsertOCRZone(0, Zone({0, 0, 50, 50}));
  CPage without_zones;
  constexpr uint32_t kUser = Changed::kPage | Changed::kUserZones;
  constexpr uint32_t kOcr = Changed::kPage | Changed::kOcrZones;
  // The rows run in order on one page, so the same edit made twice leaves a mark only the first
  // time. The last row takes the zones away and has to stay last.
  const struct {
    std::function<void()> edit;
    uint32_t changed;
    bool edited;
  } cases[] = {
      {[&] { page.SetUserZoneFM(0, FM_OMR); }, kUser, true},
      {[&] { page.SetUserZoneFM(0, FM_OMR); }, 0, false},
      {[&] { page.SetUserZoneFM(7, FM_OMR); }, 0, false},
      {[&] { page.SetUserZoneLang(0, LANG_GER, LANG_NO); }, kUser, false},
      {[&] { page.SetUserZoneCharSetMask(0, 4); }, 0, false},
      {[&] { page.SetUserZoneChkSect(0, "a section of 23 letters"); }, kUser, true},
      {[&] { page.SetUserZoneChkSect(0, "a section of 23 letters"); }, 0, false},
      {[&] {
         EXPECT_FALSE(page.AddUserZoneRect(0, {0, 50, 20, 70}));
       },
       kUser, true},
      {[&] { EXPECT_TRUE(page.AttachTable2UserZone(0, page.GetTableInfoFromUserZone(0))); }, kUser, true},
      {[&] { EXPECT_EQ(page.GetTableInfoFromUserZone(0)->GetCellNumber(), 1); }, 0, false},
      {[&] { page.SetOCRZoneFM(0, FM_AUTO_HAND); }, 0, false},
      {[&] { EXPECT_FALSE(page.SetOCRZoneType(0, ZT_IGNORE)); }, 0, false},
      {[&] {
         EXPECT_TRUE(page.AddOCRZoneRect(0, {0, 50, 20, 70}));
       },
       kOcr, false},
      {[&] { EXPECT_FALSE(page.SetOCRZoneType(0, ZT_TABLE)); }, 0, false},
      {[&] {
         EXPECT_FALSE(page.ResizeUserZone(0, {0, 0, 1001, 50}));
       },
       0, false},
      {[&] { page.DeleteLine(-1); }, 0, false},
      {[&] { page.InsertFrame(-1, CELL_INFO{}); }, Changed::kPage | Changed::kFrames, false},
      {[&] { page.CopyUserZones(&without_zones, false); }, kUser, true},
  };
  for (const auto& c : cases) {
    page.SetPageFlag(PageFlag::kUserZonesEdited, false);
    TakeChanges();
    c.edit();
    EXPECT_EQ(TakeChanges(), c.changed) << &c - cases;
    EXPECT_EQ(page.Has(PageFlag::kUserZonesEdited), c.edited) << &c - cases;
  }
}

TEST_F(PageZones, ATurnedZoneThatIsNoStackOfBandsIsSplitInItsPlace) {
  Append(Zone({10, 20, 110, 70}));
  // Three bands form a C. Turned by a quarter, its two arms stand side by side with a gap, which
  // bands stacked from top to bottom cannot describe, so the zone becomes several whose areas must
  // add up to the same sum.
  const RECT letter_c[] = {{200, 100, 500, 150}, {200, 150, 250, 300}, {200, 300, 500, 350}};
  Append(Zone(letter_c[0]));
  ASSERT_TRUE(page.SetUserZoneLayout(1, letter_c));
  Append(Zone({0, 0, 5, 5}, ZT_GRAPHIC));
  page.RotateUserZones(ROT_RIGHT);

  EXPECT_EQ(page.UserZone(0)->rect, (RECT{730, 10, 780, 110}));
  ASSERT_GT(page.UserZoneCount(), 3);
  EXPECT_EQ(page.UserZones().back()->type, ZT_GRAPHIC);
  int64_t area = 0;
  for (int i = 1; i < page.UserZoneCount() - 1; ++i) {
    for (const RECT& rect : page.UserZone(i)->Rects()) area += Area(rect);
  }
  EXPECT_EQ(area, Area(letter_c[0]) + Area(letter_c[1]) + Area(letter_c[2]));
}

TEST_F(PageZones, ShiftFaxCorrectionAndCropping) {
  const CZone& table = Append(TableZone({10, 10, 60, 40}));
  const CZone& bands = Append(Zone({0, 10, 50, 20}));
  page.AddUserZoneRect(1, {0, 20, 30, 40});
  page.FaxCorrectionOfUserZones();
  page.ShiftUserZones(-5, 0);
  // Fax correction doubles the heights: 10 to 40 becomes 20 to 80, and the shift then takes 5 from
  // left and right. The bands now start at -5, so cropping cuts them at 0 and gives only a
  // warning.
  EXPECT_EQ(table.rect, (RECT{5, 20, 55, 80}));
  EXPECT_EQ(*table.table->GetCellRect(0), (RECT{0, 0, 50, 60}));
  EXPECT_EQ(page.CropUserZones(), ZONE_CROPPED_WARN);
  EXPECT_THAT(bands.Rects(), ElementsAre(RECT{0, 20, 45, 40}, RECT{0, 40, 25, 80}));
  EXPECT_EQ(bands.rect, (RECT{0, 20, 45, 80}));

  Append(Zone({1001, 0, 1100, 10}));
  EXPECT_EQ(page.CropUserZones(), ZONE_RECT_ERR);
  EXPECT_EQ(page.UserZoneCount(), 2);

  // Without an image there is nothing to crop to, even when there are no zones yet.
  EXPECT_EQ(CPage().CropUserZones(), IMG_NOIMAGE_ERR);
}

// Cropping drops the zones outside the image all at once; the links of the zones kept still name the same zones, and
// a zone that leaned on a dropped one loses its links, as deleting the dropped zones one by one would leave them.
TEST_F(PageZones, CroppingKeepsTheLinksOfTheZonesLeft) {
  constexpr int kZones = 8;
  const std::set<int> kOutside = {1, 4, 6};
  for (int i = 0; i < kZones; ++i) {
    Append(Zone(kOutside.contains(i) ? RECT{1001, 0, 1100, 10} : RECT{i, 0, 100, 100}, ZT_IGNORE));
    auto anchor = std::make_unique<CAnchor>();
    anchor->type = AT_REFERENCE;
    page.SetUserZoneAnchorInfo(i, std::move(anchor));
  }
  // Once zones 1, 4 and 6 are gone, 3 and 7 have become 2 and 4, and the links of zone 2 must say
  // so. Zone 5 leaned on 4, so it loses its link to 0 as well.
  ASSERT_EQ(page.SetUserZoneRefAnchors(2, RAM_TWO, std::array{3, 7}.data()), REC_OK);
  ASSERT_EQ(page.SetUserZoneRefAnchors(5, RAM_TWO, std::array{0, 4}.data()), REC_OK);
  const CZone &leaning = *page.UserZone(2), &orphan = *page.UserZone(5);
  const std::array named = {page.UserZone(3), page.UserZone(7)};

  EXPECT_EQ(page.CropUserZones(), ZONE_RECT_ERR);
  EXPECT_EQ(page.UserZoneCount(), kZones - static_cast<int>(kOutside.size()));
  EXPECT_THAT(named, ElementsAre(page.UserZone(leaning.refAnchors[0]), page.UserZone(leaning.refAnchors[1])));
  EXPECT_EQ(orphan.refAnchorMode, RAM_NONE);
  EXPECT_THAT(orphan.refAnchors, testing::Each(CZone::kNoZone));
}

TEST_F(PageZones, ZonesAreCopiedAtTheTargetsResolution) {
  Append(TableZone({100, 100, 701, 300}));
  Append(Zone({900, 0, 1000, 10}));
  CPage target;
  target.Attach(II_ORIGINAL, Blank({300, 400}, 1, {149, 150}));
  EXPECT_TRUE(target.CopyUserZones(&page, false));
  // The horizontal 149 is handled like 150, half of 300: 701 gives 350, where the exact ratio
  // would give 348.
  EXPECT_EQ(target.UserZone(0)->rect, (RECT{50, 50, 350, 150}));
  EXPECT_EQ(*target.UserZone(0)->table->GetCellRect(0), (RECT{0, 0, 300, 100}));

  // Cropping cuts the right edge from 350 to the image's 300. The second zone would start at 450,
  // so it is dropped and the call answers false.
  EXPECT_FALSE(target.CopyUserZones(&page, true));
  EXPECT_EQ(LastError(), ZONE_RECT_ERR);
  ASSERT_EQ(target.UserZoneCount(), 1);
  EXPECT_EQ(target.UserZone(0)->rect.right, 300);
}

TEST_F(PageZones, TheParentFrameIsTheInnermostOfAChain) {
  page.InsertOCRZone(0, Zone({200, 200, 300, 300}));
  EXPECT_EQ(page.GetOCRZoneParentFrameIndex(0), -1);
  for (const RECT& rect : {RECT{0, 0, 1000, 1000}, RECT{100, 100, 500, 500}, RECT{50, 50, 450, 450}}) {
    CELL_INFO frame{};
    frame.rect = rect;
    page.InsertFrame(-1, frame);
  }
  // Frames 1 and 2 both hold the zone and lie in frame 0, but neither holds the other. The chain
  // goes from 0 to 1 and ends there, so the later frame 2 does not win.
  EXPECT_EQ(page.GetOCRZoneParentFrameIndex(0), 1);
}

TEST_F(PageZones, LanguagesComeFromTheSettingsOrFromDetection) {
  const auto enabled = [&] {
    std::vector<int> languages;
    for (int i = 0; i < LANG_SIZE; ++i) {
      if (page.GetEnabledLanguages()[i]) languages.push_back(i);
    }
    return languages;
  };
  for (const int language : {LANG_GER, LANG_FRE, LANG_SPA, LANG_ITA, LANG_GRE}) sts_Languages.SetAt(language, 1);
  ASSERT_EQ(FillPageLanguage(page, LanguageLevel::kOrientation, false), REC_OK);
  EXPECT_EQ(enabled().size(), 6u);

  struct Detector final : LanguageDetectionPort {
    RECERR DetectPageLanguage(CPage&, Result& result) const override {
      ++calls;
      result = result.level == 1 ? Result{LANG_ENG, LANG_NO, ROT_DOWN, 1} : Result{LANG_ITA, LANG_GRE, ROT_NO, 2};
      return LANGDET_DEFAULT_WARN;
    }
    mutable int calls = 0;
  } detector;
  // Puts the ports back even when an ASSERT leaves early, and runs before the detector declared
  // above it is destroyed.
  const ScopeExit restore([former = InstalledPagePorts()] { InstalledPagePorts() = former; });
  InstalledPagePorts().language_detection = &detector;
  sts_OcrMgrDetectSingleLanguage = true;
  IMG_ROTATE orientation = ROT_AUTO;
  ASSERT_EQ(FillPageLanguage(page, LanguageLevel::kOrientation, true, &orientation), REC_OK);
  EXPECT_THAT(enabled(), ElementsAre(LANG_ENG, LANG_GER, LANG_FRE, LANG_SPA));
  EXPECT_EQ(orientation, ROT_DOWN);
  // The second round must use the stored result: with the orientation call, the detector is asked
  // twice in all, not three times.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(FillPageLanguage(page, LanguageLevel::kRecognition, false), REC_OK);
  ResetPageLanguageData(page);
  EXPECT_THAT(enabled(), ElementsAre(LANG_ITA, LANG_GRE));
  EXPECT_EQ(detector.calls, 2);
  EXPECT_EQ(page.GetLanguageStatus(), LANGDET_DEFAULT_WARN);
}

TEST_F(PageZones, AnchorsAreDumpedAsText) {
  const ImagePtr bitmap = Blank({4, 2});
  bitmap->SetPixel(0, 0, 1);
  std::ostringstream text;
  // The rectangle is printed as left, right, top, bottom, hence 1,3,2,4. One black pixel of 8 is
  // 12.5%, printed without its fraction as 12.
  CPageAnchorMng{.count = 1, .rects = {{1, 2, 3, 4}}, .images = {bitmap.get()}, .letters = {}}.Dump(text);
  EXPECT_EQ(text.str(),
            "number of anchors: 1\n\n# ANCHOR[0]\nrect(l,r,t,b): 1,3,2,4\nsize(x,y): 4,2\nDPI(x,y): 300,300\n"
            "number of black/white pixels - black ratio%: 1/7 - 12%\n\n");
}

}  // namespace
}  // namespace velmora::test
