/*
 * Exercises the calls that locate zones on a page and checks how page descriptions, decomposition
 * methods, extra-zone texts and location masks decide the zones it ends up with. Each test writes
 * its settings first, through kRecSet calls or straight into sts_ keys, then runs a locating call
 * and reads the answer back from the page's OCR or user zones. Settings and zones stay in place
 * between the steps of a test, so later expectations often rest on earlier steps and the order
 * matters.
 */
#include <gtest/gtest.h>
#include <velmora/errors.h>
#include <velmora/recognition.h>
#include <velmora/zoning.h>

#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "engine/entries.h"
#include "geometry/rect.h"
#include "layout/page_description.h"
#include "page/characters/page_characters.h"
#include "page/table/table.h"
#include "recognition/zoning/extra_zones.h"
#include "recognition/zoning/zone_locate.h"
#include "support/log.h"
#include "support/thread_state.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tunable_scope.h"

namespace velmora {
namespace {

using namespace test;

class ZoneLocation : public testing::Test {
 protected:
  ZoneLocation() {
    kRecSetTimeOut(0, -1);
    sts_DecompMethod = DCM_LEGACY;
    blank_->SetPathName("page.tif", 0);
  }

  // Declared before blank_, so the library is running when the page is built and still running
  // when the page is destroyed. The settings in the constructor body come after both.
  StartedLibrary library_;
  std::unique_ptr<CPage> blank_ = PageOf(PagePainter(1200, 900));
};

TEST_F(ZoneLocation, CorrectsThePageDescription) {
  // Form swallows the flags beside it, leaving LZ_FORM alone, while freeform survives next to the
  // full search although one column was asked for.
  const std::pair<unsigned, unsigned> cases[] = {
      {0, kFindEverything},
      {kFindNothing, kFindEverything},
      {LZ_COLUMN_NO | LZ_COLUMN_ONE | LZ_GRAPHICS_NO, kFindAllButGraphics},
      {LZ_COLUMN_ONE | 0x800, kFindInOneColumn},
      {LZ_FREEFORM | LZ_COLUMN_ONE, LZ_FREEFORM | kFindEverything},
      {LZ_FORM | kFindInOneColumn, LZ_FORM},
  };
  for (const auto& [described, corrected] : cases) {
    kRecSetPageDescription(0, described);
    EXPECT_EQ(CorrectedPageDesc(*blank_), corrected) << std::hex << described;
  }
  // With the description back at 0, which gave kFindEverything in the first row, only the forced
  // single column can narrow the search. The ignore zone does not change that result.
  kRecSetPageDescription(0, 0);
  kRecSetForceSingleColumn(0, true);
  AddUserZone(*blank_, {0, 0, 100, 100}, ZT_IGNORE);
  EXPECT_EQ(CorrectedPageDesc(*blank_), kFindInOneColumn);
  // The forced column and the ignore zone still hold here; the dropout setting alone turns one
  // column into nothing to find.
  blank_->SetDropoutColorZone(0, true);
  EXPECT_EQ(CorrectedPageDesc(*blank_), kFindNothing);
}

TEST_F(ZoneLocation, ReplacesTheZonesByEachMethodOfItsOwn) {
  const auto page = PageOf(ColumnPage(2, 200).painter);
  // Both methods run on the same page, so a second count of 6 shows that the first run's zones
  // were replaced; zones added to them would make 12.
  for (const DECOMP_METHOD method : {DCM_LEGACY, DCM_FAST}) {
    sts_DecompMethod = method;
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    EXPECT_EQ(page->OCRZoneCount(), 6) << "the title, the ragged left column in three, the right one, the footer";
  }
  EXPECT_EQ(ChrPageUIsEnabledInSet(*page, u'A') & 1u, 1u)
      << "the page's one character set is set up without user zones";
  EXPECT_EQ(kRecLocateZones(0, blank_.get()), ZONE_NOTFOUND_WARN);
  EXPECT_EQ(kRecLocateZones(77, page.get()), API_COLLECTION_ERR);
}

TEST_F(ZoneLocation, TakesTheWholePageForOneGraphicOrBarcodeWhenTold) {
  kRecSetDefaultRecognitionModule(0, RM_BAR);
  ASSERT_EQ(kRecLocateZones(0, blank_.get()), REC_OK);
  EXPECT_EQ(blank_->OCRZone(0)->fm, FM_BARCODE);
  // A located zone includes its last pixel: the page of 1200 by 900 ends at 1199, 899.
  EXPECT_EQ(blank_->OCRZone(0)->rect, (RECT{0, 0, 1199, 899}));

  // The barcode module is still the default, so this also shows that the page description wins
  // over it.
  kRecSetPageDescription(0, kPageIsOneGraphic);
  ASSERT_EQ(kRecLocateZones(0, blank_.get()), REC_OK);
  ASSERT_EQ(blank_->OCRZoneCount(), 1);
  EXPECT_EQ(blank_->OCRZone(0)->type, ZT_GRAPHIC);

  // Starts from the located zone, so only the user data and the emptied rectangle differ from what
  // the page holds.
  ZONE update = *blank_->OCRZone(0);
  update.userdata = 42;
  update.rect = {};
  // The page has one zone, so index 1 is already out of range, while -1 is accepted further down
  // and changes zone 0.
  EXPECT_EQ(kRecUpdateOCRZone(blank_.get(), II_CURRENT, &update, 1), ZONE_INDEX_ERR);
  EXPECT_EQ(kRecUpdateOCRZone(blank_.get(), II_CURRENT, nullptr, 0), API_PARAMETER_ERR);
  const TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  // The zone is traced even though the call is refused for its null page. The user data appears in
  // hexadecimal, 42 as 2a.
  EXPECT_EQ(kRecUpdateOCRZone(nullptr, II_CURRENT, &update, 0), PAGE_HANDLE_ERR);
  SetLogFile("");
  EXPECT_NE(folder.Read("log").find("kRecUpdateOCRZone:Zone: fm=16, rm=0, userdata=2a"), std::string::npos)
      << folder.Read("log");
  EXPECT_EQ(kRecUpdateOCRZone(blank_.get(), II_CURRENT, &update, -1), REC_OK);
  EXPECT_EQ(blank_->OCRZone(0)->userdata, 42u);
  // The empty rectangle of the update has become the whole page, with right and bottom one past
  // the last pixel, unlike the 1199, 899 of a located zone.
  EXPECT_EQ(blank_->OCRZone(0)->rect, (RECT{0, 0, 1200, 900}));
}

TEST_F(ZoneLocation, ReadsExtraZones) {
  // In the first row the Page3 zone is left out and 9000 is clipped to 899. After "in" coordinates
  // grow threefold, so 100,100,200,150 becomes 300,300,600,450, and the unit still holds for the
  // next zone, where 50 becomes 150. In millimetres 10 becomes 118 and 254 is clipped to 1199;
  // that row passes without its closing brace.
  const struct {
    std::u16string_view text;
    RECERR result;
    std::vector<RECT> zones;
    unsigned descriptor = kFindNothing;
  } cases[] = {
      {u"ZonesOnly Current Page3{Txt(1,1,99,99)} Page0{ Txt(10 20, 300 9000) in Bar(100,100,200,150), Txt(0,0,50,50)}",
       REC_OK,
       {{10, 20, 300, 899}, {300, 300, 600, 450}, {0, 0, 150, 150}}},
      {u"ZonesOnly Page0{mm Txt(0,0,254,10)", REC_OK, {{0, 0, 1199, 118}}},
      {u"ZonesOnly Page0{Txt(0,0,49,200) mm Txt(99999999999,0,-99999999999,9)}", REC_OK, {{0, 0, 10, 10}}},
      {u"FullPage Page0{Txt(0,0,200,200)}", REC_OK, {}, kFindEverything},
      {u"Page0{}", IMG_DESCRIPTOR_ERR, {}},
      {u"ZonesOnly Page0{Txt(0,0,200)}", IMG_DESCRIPTOR_ERR, {}},
  };
  for (const auto& test : cases) {
    // All rows share one page, so the zones of the row before must not reach this comparison.
    blank_->FreeUserZoneBuffer();
    EXPECT_EQ(ZoneLocateExtraZones(*blank_, test.text), test.result);
    std::vector<RECT> zones;
    for (const auto& zone : blank_->UserZones()) zones.push_back(zone->rect);
    EXPECT_EQ(zones, test.zones) << "case " << &test - cases;
    EXPECT_EQ(sts_DecompPageDesc.As<unsigned>(), test.descriptor);
  }
}

TEST_F(ZoneLocation, FillingMethodsReturnToTheirOwnZones) {
  AddUserZone(*blank_, {500, 500, 900, 800}, ZT_FLOW, FM_AUTO_BAR);
  sts_DecompMethod = DCM_STANDARD;
  // The text breaks off after one good zone. The call reports the error, yet the barcode zone
  // stays and stands ahead of the user zone that was added before it.
  sts_DecompExtraZonesOnPages = u"ZonesOnly Page0{Bar(0,0,200,200) and then nonsense";
  EXPECT_EQ(kRecLocateZones(0, blank_.get()), IMG_DESCRIPTOR_ERR);
  ASSERT_EQ(blank_->UserZoneCount(), 2);
  EXPECT_EQ(blank_->UserZone(0)->fm, FM_BARCODE);
  EXPECT_EQ(blank_->UserZone(1)->fm, FM_AUTO_BAR);
  EXPECT_EQ(kRecLocateZonesEx(0, blank_.get(), LOCATE_PRINT), API_PARAMETER_ERR);
}

// The page display hook is told where locating by a mask has got to.
TEST_F(ZoneLocation, LocatingByMaskShowsItsStages) {
  const DefaultTunablesScope defaults;
  ASSERT_TRUE(set_value("wyst_show_page", "1"));
  const TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  kRecLocateZonesEx(0, blank_.get(), LOCATE_HANDWRITING | LOCATE_PRINT);
  SetLogFile("");
  const std::string log = folder.Read("log");
  const size_t handwriting = log.find("show_page(Locate handwriting done, page=");
  EXPECT_NE(handwriting, std::string::npos) << log;
  // Searching from the position of the first message proves the order of the stages as well as
  // their presence.
  EXPECT_NE(log.find("show_page(LocateZonesEx done, page=", handwriting), std::string::npos) << log;
}

// The located collection is only the source of the call's own: the thread's collection is the one it needs.
TEST_F(ZoneLocation, LocatingByMaskNeedsTheThreadsCollection) {
  constexpr int kUnknown = 4711;
  {
    // Here the argument is valid and only the thread's collection is unknown. The block ends the
    // scope, so the call after it has the opposite case, a bad argument with a good thread
    // collection, and gets a different error.
    const ScopedCollection gone(kUnknown);
    EXPECT_EQ(kRecLocateZonesEx(0, blank_.get(), LOCATE_PRINT), API_NOTINIT_ERR);
  }
  EXPECT_EQ(kRecLocateZonesEx(kUnknown, blank_.get(), LOCATE_PRINT), API_COLLECTION_ERR);
  EXPECT_EQ(LastError(), API_COLLECTION_ERR);
}

TEST_F(ZoneLocation, APageThatIsOneFormGoesToTheZeltoEngineOnlyWhereThatComesFirst) {
  const auto page = PageOf(ColumnPage(2, 200).painter);
  kRecSetPageDescription(0, LZ_FORM);
  // The standard method reaches the engine even with the fast trade-off, the automatic one only
  // with the accurate trade-off, and the other two not even then.
  const struct {
    DECOMP_METHOD method;
    RMTRADEOFF trade_off;
    bool zelto;
  } cases[] = {
      {DCM_STANDARD, TO_FAST, true},    {DCM_AUTO, TO_ACCURATE, true},  {DCM_AUTO, TO_BALANCED, false},
      {DCM_LEGACY, TO_ACCURATE, false}, {DCM_FAST, TO_ACCURATE, false},
  };
  for (const auto& test : cases) {
    sts_DecompMethod = test.method;
    kRecSetRMTradeoff(0, test.trade_off);
    const RECERR result = kRecLocateZones(0, page.get());
    EXPECT_TRUE(result == REC_OK || result == ZONE_TEMPLATE_WARN) << std::hex << result;
    // The page is reused, so the third row also shows that a record left by the first two does not
    // outlast a new locating call.
    EXPECT_EQ(page->FindRecord<ZeltoPageData>() != nullptr, test.zelto) << "case " << &test - cases;
    EXPECT_GT(page->OCRZoneCount(), 0) << "the form zoning's zones stay";
  }
  kRecSetRMTradeoff(0, TO_ACCURATE);
}

TEST_F(ZoneLocation, ReducesATableToItsColumns) {
  constexpr RECT kTable{100, 100, 1900, 700};
  PagePainter painter(2000, 800);
  DrawTable(painter, kTable, 5, 4);
  const auto page = PageOf(painter);
  AddUserZone(*page, kTable, ZT_TABLE);
  ASSERT_EQ(ZoneLocateTableColumns(*page, 0), REC_OK);
  // The drawn 5 by 4 grid shrinks to a single row with one cell for each of its four columns.
  EXPECT_EQ(page->UserZone(0)->table->GetCellNumber(), 4);
  EXPECT_EQ(page->UserZone(0)->table->GetNumRows(), 1);
}

}  // namespace
}  // namespace velmora
