/*
 * Exercises the zone, form field and table cell calls of the C interface against a blank in-memory
 * page, with no recognition run. The fixture starts the library, creates the page and offers
 * helpers that add zones and read them back. The tests then check three things: the code a call
 * returns, what it leaves on the page, and in places what it puts in the last error or the log.
 * Index -1 stands for the last zone throughout, so a test can address the zone it has just added.
 */
#include <gtest/gtest.h>
#include <velmora/tables.h>
#include <velmora/zone_calls.h>

#include <algorithm>
#include <numeric>

#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/images/new_page.h"
#include "page/zones/form_field_info.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/log.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// Every test gets its own started library and its own page without zones, so zone indices start at
// 0 in each. The page is 1200 wide and 1500 high, which are the limits that the rectangles in the
// tests are chosen against.
class ZoneCalls : public testing::Test {
 protected:
  ZoneCalls() {
    EXPECT_EQ(ImgNewPage({1200, 1500}, {300, 300}, 1, &owner_), REC_OK);
    page_ = owner_.get();
  }

  // Inserting at -1 puts the zone behind those already there, so zones are numbered in the order
  // of the Add calls. The assertion ends only this helper, not the test that called it.
  void Add(ZONETYPE type, RECT rect, uint32_t userdata = 0) {
    ZONE zone;
    kRecInitZone(&zone);
    zone.type = type;
    zone.rect = rect;
    zone.userdata = userdata;
    ASSERT_EQ(kRecInsertZone(page_, II_CURRENT, &zone, -1), REC_OK);
  }

  // Two cells, which meet at x = 300.
  void AddTable() {
    Add(ZT_TABLE, {100, 200, 500, 400});
    CELL_INFO cells[2] = {};
    // The cells are listed right one first, and their outer edges miss the zone by one pixel: 499
    // for 500, 201 for 200, 101 for 100. The call still accepts them, and the tests later find the
    // left cell at index 0 with its left edge at 100.
    cells[0].rect = {300, 201, 499, 400};
    cells[1].rect = {101, 200, 300, 399};
    ASSERT_EQ(kRecSetCells(page_, II_CURRENT, -1, cells, 2), REC_OK);
  }

  // An EXPECT is used because an ASSERT cannot stand in a function that returns a value.
  ZONE Info(int index) {
    ZONE zone;
    EXPECT_EQ(kRecGetZoneInfo(page_, II_CURRENT, &zone, index), REC_OK);
    return zone;
  }

  // Takes over an array that the library allocates: its items are copied out and the original is
  // released with kRecFree, so callers have nothing to free. The null pointer and zero count give
  // an empty vector if the call writes neither.
  template <class Item, class Call>
  static std::vector<Item> Fetch(Call call) {
    Item* items = nullptr;
    int count = 0;
    EXPECT_EQ(call(&items, &count), REC_OK);
    std::vector<Item> copy(items, items + count);
    kRecFree(items);
    return copy;
  }

  // The horizontal and the vertical getter have the same signature, so either can be passed. The
  // answer is for the last zone, which must therefore be the table.
  std::vector<int> Splitters(decltype(kRecGetHSplitters) get) {
    return Fetch<int>([&](int** lines, int* count) { return get(page_, II_CURRENT, -1, lines, count); });
  }

  // Members are built in this order and destroyed in reverse, so the library is started before the
  // page exists and outlives it. Moving this line below the page would break that.
  test::StartedLibrary library_;
  std::unique_ptr<CPage> owner_;
  // A plain view of the page that owner_ holds; it must not be freed.
  HPAGE page_;
};

// The zones are saved to a file, a long list of calls that must fail is made, and the zones are
// saved again. Equal files show that no refused call changed a zone on its way to the error.
TEST_F(ZoneCalls, RefusalsLeaveTheZonesAlone) {
  ZONE zone = {};
  int number = 0;
  // With no zones at all these calls answer ZONE_NOTFOUND_ERR; once there are zones, a bad index
  // gives ZONE_INDEX_ERR instead.
  EXPECT_EQ(kRecDeleteZone(page_, 0), ZONE_NOTFOUND_ERR);
  EXPECT_EQ(kRecSetUserZoneFTEState(page_, 0, FTE_UNKNOWN), ZONE_NOTFOUND_ERR);
  EXPECT_EQ(kRecGetZoneCount(nullptr, &number), PAGE_HANDLE_ERR);
  // From here zone 0 is the flow zone and zone 1 the table. So 2 is the first index that is out of
  // range, but an insertion may still use 2, and is refused only from 3.
  Add(ZT_FLOW, {10, 10, 100, 100});
  AddTable();
  const test::TempFolder folder;
  kRecSaveZonesU8(page_, folder.Path("before").c_str());

  // The bottom of outside, 1501, is one pixel past the page height of 1500. The rectangle inside
  // touches the flow zone along y = 100, while apart lies on the page but away from that zone, so
  // it cannot be added to it.
  const RECT inside = {10, 100, 50, 150}, outside = {10, 100, 50, 1501}, apart = {500, 500, 600, 600};
  ZONE too_large = Info(0);
  too_large.rect = outside;
  CELL_INFO half = {};
  // Covers only x from 100 to 300 of a table that reaches to 500, so as a grid of one cell it
  // leaves the right half empty.
  half.rect = {100, 200, 300, 400};
  POINT* nodes = nullptr;
  RECT* rects = nullptr;
  int* lines = nullptr;
  char* name = nullptr;
  POINT point;
  BORDERINDEX border;
  FTE_ZONE_STATE state;
  // An index that names no image would be read as the current image's, and the call would answer in the wrong space.
  const ZONE valid = Info(0);
  ZONE read;
  const IMAGEINDEX no_image = IMAGEINDEX{II_SIZE}, below_the_slots = IMAGEINDEX{-1};
  // The calls run here, while the list is being built, in the order written; the loop below only
  // compares their results. A call that wrongly succeeded could therefore change the answers of
  // those after it.
  const std::pair<RECERR, std::vector<RECERR>> refusals[] = {
      {ZONE_INDEX_ERR,
       {kRecInsertZone(page_, II_BW, &zone, 3), kRecInsertZone(page_, II_BW, &zone, -2),
        kRecUpdateZone(page_, II_BW, &zone, 2), kRecDeleteZone(page_, 2), kRecGetZoneInfo(page_, II_BW, &zone, -2),
        kRecGetZoneLayout(page_, II_BW, &rects, &number, 2), kRecGetZoneNodeArray(page_, II_BW, &nodes, &number, 2),
        kRecGetOCRZoneNodeArray(page_, II_BW, &nodes, &number, -1), kRecAddZoneRect(page_, II_BW, &inside, 2),
        kRecSetZoneLayout(page_, II_BW, &inside, 1, 2), kRecGetOCRZoneData(page_, II_BW, nullptr, 0),
        kRecSetZoneId(page_, 5, 1), kRecSetZoneNameU8(page_, 2, "x"), kRecGetZoneNameU8(page_, 2, &name),
        kRecIsComb(page_, 2, &number), kRecCreateCombInfo(page_, 2, 0, CSH_HALF),
        kRecSetCombCells(page_, II_BW, -1, nullptr, 2), kRecGetUserZoneFTEState(page_, -1, &state)}},
      {ZONE_RECT_ERR,
       {kRecInsertZone(page_, II_BW, &zone, 0), kRecInsertZone(page_, II_BW, &too_large, 0),
        kRecUpdateZone(page_, II_BW, &too_large, 0), kRecAddZoneRect(page_, II_BW, &outside, 0),
        kRecSetZoneLayout(page_, II_BW, &outside, 1, 0)}},
      {API_PARAMETER_ERR,
       {kRecInsertZone(page_, II_BW, nullptr, 0),
        kRecUpdateZone(page_, II_BW, nullptr, 0),
        kRecGetZoneInfo(page_, II_BW, nullptr, 0),
        kRecGetOCRZoneInfo(page_, II_BW, nullptr, 0),
        kRecGetZoneCount(page_, nullptr),
        kRecGetZoneLayout(page_, II_BW, nullptr, &number, 0),
        kRecAddZoneRect(page_, II_BW, nullptr, 0),
        kRecAddZoneRect(page_, II_BW, &apart, 0),
        kRecSubZoneRect(page_, II_BW, &inside, 1),
        kRecSetZoneLayout(page_, II_BW, nullptr, 1, 0),
        kRecSetZoneOrder(page_, nullptr),
        kRecSetZoneNameW(page_, 0, nullptr),
        kRecGetZoneId(page_, 0, nullptr),
        kRecSetZoneFormFieldInfo(page_, 0, nullptr),
        kRecSaveZonesW(page_, nullptr),
        kRecSetCombCells(page_, II_BW, 0, nullptr, 2),
        kRecSetCells(page_, II_BW, 1, &half, 1),
        kRecSetCells(page_, II_BW, 0, &half, 1),
        kRecSetCells(page_, II_BW, 1, nullptr, 1),
        kRecMergeCells(page_, II_BW, 0, nullptr),
        kRecSetCellColor(page_, 1, 2, 0),
        kRecGetCellColor(page_, 1, 0, nullptr),
        kRecMoveCellBorder(page_, II_BW, 1, 0, BORDER_RIGHT, {INT32_MIN, 0}),
        kRecDragCellBorder(page_, II_BW, 1, 2, BORDER_TOP, &point, &point, &point, &point, &point),
        kRecGetTableDimensions(page_, 2, &number, &number),
        kRecGetCellNameU8(page_, 0, 0, &name),
        kRecDragCellBorder(page_, II_BW, 1, 0, BORDERINDEX{7}, &point, &point, &point, &point, &point),
        kRecInsertZone(page_, no_image, &valid, 0),
        kRecUpdateZone(page_, no_image, &valid, 0),
        kRecGetZoneInfo(page_, no_image, &read, 0),
        kRecGetOCRZoneInfo(page_, below_the_slots, &read, 0),
        kRecGetZoneLayout(page_, no_image, &rects, &number, 0),
        kRecGetZoneNodeArray(page_, below_the_slots, &nodes, &number, 0),
        kRecAddZoneRect(page_, no_image, &inside, 0),
        kRecSubZoneRect(page_, below_the_slots, &inside, 0),
        kRecSetZoneLayout(page_, no_image, &inside, 1, 0),
        kRecSplitCells(page_, no_image, 1, true, nullptr, {200, 300}, 2, LS_SOLID, 0),
        kRecMergeCells(page_, below_the_slots, 1, nullptr),
        kRecMoveCellBorder(page_, no_image, 1, 0, BORDER_RIGHT, {250, 0}),
        kRecDragCellBorder(page_, no_image, 1, 0, BORDER_RIGHT, &point, &point, &point, &point, &point),
        kRecGetPointInfoFromTable(page_, no_image, 1, {250, 300}, 5, 5, &number, &border),
        kRecGetTabPositionInTable(page_, below_the_slots, 1, {120, 300}, &point),
        kRecGetVSplitters(page_, no_image, 1, &lines, &number)}},
  };
  // Whole vectors are compared, so a failure prints the position of the wrong answer within its
  // group.
  for (const auto& [code, results] : refusals) EXPECT_EQ(results, std::vector(results.size(), code));
  // No refused call may hand out an array or a count: the pointers are still null and the number
  // is still 0.
  EXPECT_EQ(std::tuple(read.rect.right, nodes, rects, lines, number), std::tuple(0, nullptr, nullptr, nullptr, 0));
  kRecSaveZonesU8(page_, folder.Path("after").c_str());
  EXPECT_EQ(folder.Read("after"), folder.Read("before"));
}

TEST_F(ZoneCalls, AnUpdateOfAZoneThatIsNotThereLeavesTheEarlierError) {
  Add(ZT_FLOW, {10, 10, 100, 100});
  ZONE zone = Info(0);
  SetError(FILE_READ_ERR);
  // The error is only returned. The last error keeps the value set above, unlike the form field
  // calls tested further down, which record theirs.
  EXPECT_EQ(kRecUpdateZone(page_, II_CURRENT, &zone, 1), ZONE_INDEX_ERR);
  EXPECT_EQ(LastError(), FILE_READ_ERR);
}

TEST_F(ZoneCalls, AnUpdateKeepsWhatItDoesNotChange) {
  Add(ZT_FLOW, {10, 10, 100, 100});
  // Starts where the flow zone ends, at y = 100, so the zone becomes a shape of two rectangles
  // within the bounds 10, 10, 100, 150.
  const RECT below = {20, 100, 50, 150};
  ASSERT_EQ(kRecAddZoneRect(page_, II_CURRENT, &below, -1), REC_OK);
  kRecSetZoneNameU8(page_, 0, "Größe");
  const int id = owner_->UserZone(0)->zoneid;
  const auto layout = [&] {
    return Fetch<RECT>([&](RECT** rects, int* count) { return kRecGetZoneLayout(page_, II_CURRENT, rects, count, 0); });
  };

  ZONE zone = Info(0);
  zone.type = ZT_IGNORE;
  // The update accepts this value, but it reads back as FM_DEFAULT.
  zone.fm = FILLINGMETHOD{0x1300};
  ASSERT_EQ(kRecUpdateZone(page_, II_CURRENT, &zone, 0), REC_OK);
  EXPECT_EQ(layout(), (std::vector<RECT>{{10, 10, 100, 100}, below}));
  EXPECT_EQ(Info(0).fm, FM_DEFAULT);

  // While a zone has an anchor, an update that changes its rectangle is refused, as the widening
  // to 200 shows.
  owner_->SetUserZoneAnchorInfo(0, std::make_unique<CTextAnchor>());
  zone.rect.right = 200;
  EXPECT_EQ(kRecUpdateZone(page_, II_CURRENT, &zone, 0), API_PARAMETER_ERR);
  // Read again to drop the refused width; otherwise the next update would carry it too.
  zone = Info(0);
  zone.type = ZT_TABLE;
  ASSERT_EQ(kRecUpdateZone(page_, II_CURRENT, &zone, 0), REC_OK);
  // Turning the zone into a table replaces its two rectangles by their bounding box: the left edge
  // 10 comes from the first, the bottom 150 from the second. The anchor goes too, while the id and
  // the name stay.
  EXPECT_EQ(layout(), (std::vector<RECT>{{10, 10, 100, 150}}));
  EXPECT_TRUE(!owner_->UserZone(0)->anchor && owner_->UserZone(0)->zoneid == id);

  WCHAR* name = nullptr;
  ASSERT_EQ(kRecGetZoneNameW(page_, -1, &name), REC_OK);
  EXPECT_EQ(std::u16string(name), u"Größe");
  kRecFree(name);
}

TEST_F(ZoneCalls, OrderIsAStableSort) {
  // The condition advances the keys before the first pass, so the sorted order itself is skipped
  // and the other 59 of the 60 arrangements run. The two equal keys test stability: 2, 1, 1, 3, 4
  // must give the zones 1, 2, 0, 3, 4.
  for (std::array keys = {1, 1, 2, 3, 4}; std::next_permutation(keys.begin(), keys.end());) {
    kRecDeleteAllZones(page_);
    std::array<uint32_t, 5> expected;
    std::iota(expected.begin(), expected.end(), 0);
    // The userdata of each zone is its original index, which is how a zone is recognised after the
    // sort.
    for (const uint32_t i : expected) Add(ZT_FLOW, {0, 0, 10, 10}, i);
    std::ranges::stable_sort(expected, {}, [&](uint32_t i) { return keys[i]; });
    ASSERT_EQ(kRecSetZoneOrder(page_, keys.data()), REC_OK);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Info(i).userdata, expected[i]);
  }
}

// A zone that is not there is put on record without a return line; the work itself writes one.
TEST_F(ZoneCalls, FormFieldInfoOfAMissingZoneWritesNoReturnLine) {
  const test::TempFolder folder;
  CZoneFormFieldInfo info;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_EQ(kRecGetZoneFormFieldInfo(page_, 0, &info), ZONE_NOTFOUND_ERR);
  EXPECT_EQ(LastError(), ZONE_NOTFOUND_ERR);
  Add(ZT_FLOW, {10, 10, 100, 100});
  // The zone just added is a user zone. No OCR zones have been made from it, so the OCR call still
  // finds none.
  EXPECT_EQ(kRecSetOCRZoneFormFieldInfo(page_, 0, &info), ZONE_NOTFOUND_ERR);
  EXPECT_EQ(kRecSetZoneFormFieldInfo(page_, 1, &info), ZONE_INDEX_ERR);
  EXPECT_EQ(LastError(), ZONE_INDEX_ERR);
  EXPECT_EQ(kRecGetZoneFormFieldInfo(page_, -1, &info), REC_OK);
  SetLogFile("");
  const std::string log = folder.Read("log");
  // The search text leaves out the start of the call names, so it covers the getter and both
  // setters used here, for any code printed with a leading 8.
  EXPECT_EQ(log.find("FormFieldInfo Return 0x8"), std::string::npos) << log;
  EXPECT_NE(log.find("kRecGetZoneFormFieldInfo Return 0x0"), std::string::npos) << log;
}

TEST_F(ZoneCalls, OcrCopiesShareIdAndState) {
  Add(ZT_AUTO, {0, 0, 10, 10});
  Add(ZT_FLOW, {0, 0, 10, 10});
  owner_->SetUserZoneChkSect(1, "date");
  kRecSetZoneId(page_, 1, 42);
  kRecSetUserZoneFTEState(page_, 1, FTE_DATARULE_MISMATCH);
  ASSERT_EQ(kRecCopyUserZones(page_), REC_OK);
  int count = 0, id = 0, info = 0, modified = 0;
  char* rule = nullptr;
  kRecGetOCRZoneCount(page_, &count);
  kRecGetOCRZoneId(page_, 0, &id);
  ASSERT_EQ(kRecGetOCRZoneFormRecognitionStateU8(page_, 0, &info, &modified, &rule), REC_OK);
  // Only the flow zone is copied; the automatic one is left out. User zone 1 thus becomes OCR zone
  // 0, with its id 42, its state and its rule.
  EXPECT_EQ(std::tuple(count, id, info, modified, std::string(rule)), std::tuple(1, 42, 2, -1, "date"));
  kRecFree(rule);
}

// A grid that leaves a gap in its zone, overlaps itself or reaches out of the zone is refused, and the grid before it
// stays.
TEST_F(ZoneCalls, AGridMustTileItsZone) {
  AddTable();
  // In turn: a gap from x = 300 to 310; an overlap from 300 to 320; a cell that ends at 520 in a
  // zone that ends at 500, with an empty third cell; and two right cells that overlap from y = 250
  // to 300 and leave the rows below 350 uncovered.
  const std::vector<RECT> grids[] = {
      {{100, 200, 300, 400}, {310, 200, 500, 400}},
      {{100, 200, 320, 400}, {300, 200, 500, 400}},
      {{100, 200, 300, 400}, {300, 200, 520, 400}, {100, 400, 100, 400}},
      {{100, 200, 300, 400}, {300, 200, 500, 300}, {300, 250, 500, 350}},
  };
  for (const std::vector<RECT>& grid : grids) {
    std::vector<CELL_INFO> cells(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) cells[i].rect = grid[i];
    EXPECT_EQ(kRecSetCells(page_, II_CURRENT, 0, cells.data(), static_cast<int>(cells.size())), API_PARAMETER_ERR)
        << grid.size() << " cells, the second ending at " << grid[1].right;
    EXPECT_EQ(Splitters(kRecGetVSplitters), std::vector{300});
  }
}

TEST_F(ZoneCalls, TablesAreEditedInPageCoordinates) {
  AddTable();
  // Cuts both cells at y = 300 into two rows. The x of 0 lies left of the table and does not
  // matter for this direction.
  ASSERT_EQ(kRecSplitCells(page_, II_CURRENT, -1, false, nullptr, {0, 300}, 2, LS_SOLID, 0), REC_OK);
  // A split that crosses no cell ends its selection, and that is the call's answer.
  ASSERT_EQ(kRecSplitCells(page_, II_CURRENT, -1, false, nullptr, {0, 201}, 2, LS_SOLID, 0), REC_OK);
  // Moves the border between the columns from 300 to 250. One splitter remains afterwards, so the
  // border moved in both rows.
  ASSERT_EQ(kRecMoveCellBorder(page_, II_CURRENT, -1, 0, BORDER_RIGHT, {250, 0}), REC_OK);
  EXPECT_EQ(Splitters(kRecGetHSplitters), std::vector{300});
  EXPECT_EQ(Splitters(kRecGetVSplitters), std::vector{250});

  std::array<POINT, 5> drag;
  ASSERT_EQ(
      kRecDragCellBorder(page_, II_CURRENT, 0, 0, BORDER_BOTTOM, &drag[0], &drag[1], &drag[2], &drag[3], &drag[4]),
      REC_OK);
  // The bottom of cell 0 is dragged as one line across the whole table, from x = 100 to 500 with
  // its middle at 300. It may go from y = 217 to 383, which keeps it 17 pixels from the table's
  // top at 200 and bottom at 400.
  EXPECT_EQ(drag, (std::array<POINT, 5>{{{300, 300}, {100, 300}, {500, 300}, {300, 217}, {300, 383}}}));
  int cell = 0;
  BORDERINDEX border = BORDER_NONE;
  POINT tab;
  kRecGetPointInfoFromTable(page_, II_CURRENT, 0, {252, 350}, 5, 5, &cell, &border);
  kRecGetTabPositionInTable(page_, II_CURRENT, 0, {120, 350}, &tab);
  // Cells count along the rows, so the lower right one is 3. The point at x = 252 is two pixels
  // right of its left border at 250. From x = 120, the tab position is that same border, at the
  // height asked for.
  EXPECT_EQ(std::tuple(cell, border, tab), std::tuple(3, BORDER_LEFT, POINT{250, 350}));

  // The grid follows a change of its zone.
  ZONE zone = Info(0);
  zone.rect.right = 700;
  ASSERT_EQ(kRecUpdateZone(page_, II_CURRENT, &zone, 0), REC_OK);
  int rows = 0, columns = 0;
  kRecGetTableDimensions(page_, -1, &rows, &columns);
  EXPECT_EQ(std::pair(rows, columns), std::pair(2, 2));

  kRecSetCellNameW(page_, 0, 0, u"head");
  // Without a selection the whole table is merged, and the one cell left keeps the name of cell 0.
  ASSERT_EQ(kRecMergeCells(page_, II_CURRENT, 0, nullptr), REC_OK);
  EXPECT_TRUE(Splitters(kRecGetHSplitters).empty());
  char* name = nullptr;
  kRecGetCellNameU8(page_, 0, 0, &name);
  EXPECT_STREQ(name, "head");
  kRecFree(name);
}

TEST_F(ZoneCalls, TableCallsRefuseAZoneThatIsNotThereAndReadCellsInPageCoordinates) {
  EXPECT_EQ(kRecLocateTable(0, page_, 0, false), ZONE_INDEX_ERR);
  EXPECT_EQ(kRecLocateTableColumns(0, page_, 3), ZONE_INDEX_ERR);
  AddTable();
  EXPECT_EQ(kRecLocateTable(0, page_, 1, true), ZONE_INDEX_ERR);
  int cells = 0;
  ASSERT_EQ(kRecGetCellCount(page_, -1, &cells), REC_OK);
  EXPECT_EQ(cells, 2);
  CELL_INFO cell;
  ASSERT_EQ(kRecGetCellInfo(page_, II_CURRENT, 0, 0, &cell), REC_OK);
  // The cell was given as the second, with its left edge at 101; it is read back first, drawn to
  // the zone's edge.
  EXPECT_EQ(cell.rect.left, 100);
  // Creating the table info anew replaces the grid of two cells with a single cell.
  EXPECT_EQ(kRecCreateTableInfo(page_, 0), REC_OK);
  ASSERT_EQ(kRecGetCellCount(page_, 0, &cells), REC_OK);
  EXPECT_EQ(cells, 1);

  INTBOOL enabled = 0;
  // Any nonzero value switches the setting on: 5 is read back as 1.
  ASSERT_EQ(kRecSetNongriddedTableDetect(0, 5), REC_OK);
  ASSERT_EQ(kRecGetNongriddedTableDetect(0, &enabled), REC_OK);
  EXPECT_EQ(enabled, 1);
  ASSERT_EQ(kRecSetNongriddedTableDetect(0, 0), REC_OK);
  ASSERT_EQ(kRecGetNongriddedTableDetect(0, &enabled), REC_OK);
  EXPECT_EQ(enabled, 0);
  kRecSetNongriddedTableDetect(0, 1);
}

// The location refuses a zone that is no table zone yet, and the call makes it one: a flow zone always, any other only
// when forced.
TEST_F(ZoneCalls, LocatingATableMakesTheZoneATableZone) {
  struct Case {
    ZONETYPE type;
    INTBOOL force;
    ZONETYPE after;
  };
  for (const Case& c :
       {Case{ZT_FLOW, false, ZT_TABLE}, Case{ZT_GRAPHIC, false, ZT_GRAPHIC}, Case{ZT_GRAPHIC, true, ZT_TABLE}}) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.force);
    Add(c.type, {100, 200, 500, 400});
    // The call reports an error even when it has changed the type, so the type must be checked
    // separately. Zones of earlier cases stay on the page, and -1 picks the one just added.
    EXPECT_EQ(kRecLocateTable(0, page_, -1, c.force), API_PARAMETER_ERR);
    EXPECT_EQ(Info(-1).type, c.after);
  }
}

}  // namespace
}  // namespace velmora
