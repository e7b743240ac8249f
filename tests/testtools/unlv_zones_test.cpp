// UNLV zone files: what the writer gives, the reader takes back as the same zones with the same names.
#include <gmock/gmock.h>
#include <velmora/page_images.h>
#include <velmora/test_tools.h>
#include <velmora/zone_calls.h>

#include <string>
#include <vector>

#include "core/tunables/by_name.h"
#include "geometry/rect.h"
#include "page/page.h"
#include "support/memory.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tunable_scope.h"
#include "testtools/test_tunables.h"
#include "testtools/unlv_reader.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using testtools::ParseUnlvZones;
using testtools::UnlvRecord;

// Zones are written to a file, read into a page and compared as that page reports them, or a text
// is parsed into records without any page. ZoneSeen is the snapshot both sides are reduced to, so
// two pages can be compared with one equality check. Reading goes through the shared window list,
// which is also the source of zones when no file is given. The fixture therefore clears that list
// after each test and keeps the library started throughout.
struct ZoneSeen {
  ZONETYPE type;
  RECOGNITIONMODULE module;
  std::vector<RECT> rects;
  std::string name;
  bool operator==(const ZoneSeen&) const = default;
};

// The rectangles and the name come back in memory that the caller frees with kRecFree, so both are
// copied into the snapshot first. A zone without a name is recorded with an empty one.
std::vector<ZoneSeen> ZonesOf(HPAGE page) {
  std::vector<ZoneSeen> zones;
  int count = 0;
  kRecGetZoneCount(page, &count);
  for (int i = 0; i < count; ++i) {
    ZONE zone = {};
    kRecGetZoneInfo(page, II_CURRENT, &zone, i);
    RECT* rects = nullptr;
    int rect_count = 0;
    kRecGetZoneLayout(page, II_CURRENT, &rects, &rect_count, i);
    char* name = nullptr;
    kRecGetZoneNameU8(page, i, &name);
    zones.push_back({zone.type, zone.rm, std::vector<RECT>(rects, rects + rect_count), name ? name : ""});
    kRecFree(rects);
    kRecFree(name);
  }
  return zones;
}

// Returns nothing because the ASSERT macros need a void function. A failure in here ends this
// helper, not the test that called it.
void AddZone(HPAGE page, const std::vector<RECT>& rects, ZONETYPE type, const char* name,
             RECOGNITIONMODULE module = RM_AUTO) {
  ZONE zone = {};
  zone.rect = rects.front();
  zone.type = type;
  zone.rm = module;
  // The index -1 puts the zone last, which is why the name below goes to count - 1. The further
  // rectangles are then added to this same zone.
  ASSERT_EQ(kRecInsertZone(page, II_CURRENT, &zone, -1), REC_OK);
  for (size_t i = 1; i < rects.size(); ++i) ASSERT_EQ(kRecAddZoneRect(page, II_CURRENT, &rects[i], -1), REC_OK);
  int count = 0;
  kRecGetZoneCount(page, &count);
  if (name) {
    ASSERT_EQ(kRecSetZoneNameU8(page, count - 1, name), REC_OK);
  }
}

class UnlvZones : public ::testing::Test {
 protected:
  // A read leaves its zones in the list, for a later read without a file: each test leaves the list as it found it.
  ~UnlvZones() override { testtools::window.clear(); }

  // The size matters to the clipping test, which expects zones to end at 1200 and 900.
  std::unique_ptr<CPage> BlankPage() const { return PageOf(PagePainter(1200, 900)); }

  // The destructor's body runs before the members are destroyed, so the list is cleared while the
  // library is still started.
  StartedLibrary library_;
  TempFolder folder_;
};

TEST_F(UnlvZones, SavedZonesReadBackWithTheirNames) {
  const auto page = BlankPage();
  // Together the four zones cover a second rectangle, a missing name, four different types, and
  // modules both chosen and left automatic.
  AddZone(page.get(), {{100, 100, 500, 200}, {100, 200, 300, 400}}, ZT_FLOW, "address", RM_PLIXFONT_TND);
  AddZone(page.get(), {{600, 100, 1100, 300}}, ZT_TABLE, "amounts");
  AddZone(page.get(), {{600, 400, 1100, 800}}, ZT_GRAPHIC, nullptr);
  AddZone(page.get(), {{100, 500, 300, 800}}, ZT_VERTTEXT, "side note", RM_PLIXFONT_ZEM);
  const std::string path = folder_.Path("zones.txt");
  ASSERT_TRUE(save_UNLV_zones(path.c_str(), page.get(), false, false));

  // A fresh page makes sure that the zones compared can only have come from the file.
  const auto read = BlankPage();
  ASSERT_TRUE(read_UNLV_zones(path.c_str(), read.get())) << folder_.Read("zones.txt");
  EXPECT_EQ(ZonesOf(read.get()), ZonesOf(page.get())) << folder_.Read("zones.txt");
}

TEST_F(UnlvZones, EachZoneTakesTheNameOfItsOwnFirstLine) {
  const std::string path = folder_.Write("zones.txt",
                                         "# user zones\n"
                                         "  10 10 100 50 [0] Text () \"first\"\n"
                                         "  10 60 100 50 [0]\n"
                                         "  200 10 100 50 [1] Text () \"second\"\n"
                                         "  200 80 100 50 [2] Ignore () \"third\"\n");
  const auto page = BlankPage();
  ASSERT_TRUE(read_UNLV_zones(path.c_str(), page.get()));
  const std::vector<ZoneSeen> zones = ZonesOf(page.get());
  // Four lines make three zones, since both lines marked [0] belong to one. Names must follow the
  // zone and not the line: the third line holds the name of the second zone, and the nameless
  // second line must not wipe out "first".
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_EQ(zones[0].name, "first");
  EXPECT_EQ(zones[1].name, "second");
  EXPECT_EQ(zones[2].name, "third");
  EXPECT_EQ(zones[2].type, ZT_IGNORE);
}

TEST_F(UnlvZones, LinesOfOneZone) {
  struct Case {
    const char* text;
    std::vector<int> zones;
  };
  // Numbers in brackets are kept as written, and a line without one gets the number after the
  // last: 3 is followed by 4.
  const Case cases[] = {
      {"1 1 5 5 +\n2 2 5 5\n3 3 5 5\n", {0, 0, 1}},  // a trailing "+" goes on with the next line
      {"1 1 5 5\n+2 2 5 5\n3 3 5 5\n", {0, 0, 1}},   // a leading "+" goes back to the line before
      {"1 1 5 5 [3]\n2 2 5 5 [3]\n", {3, 3}},
      {"1 1 5 5 [3]\n2 2 5 5\n", {3, 4}},
  };
  for (const Case& test : cases) {
    const testtools::UnlvFile file = ParseUnlvZones(test.text);
    ASSERT_TRUE(file.readable) << test.text;
    std::vector<int> zones;
    for (const UnlvRecord& record : file.records) zones.push_back(record.zone);
    EXPECT_EQ(zones, test.zones) << test.text;
  }
}

TEST_F(UnlvZones, RectanglesKindsAndModules) {
  // Four plain numbers are left, top, width and height, so 10 20 30 40 ends at 40, 60; after an
  // arrow the last two are the right and bottom edges themselves. A kind is a word or a character
  // after an equals sign, and with neither it is '1'. An unknown module name falls back to RM_AUTO
  // and leaves the file readable.
  const testtools::UnlvFile file = ParseUnlvZones(
      "10 20 30 40 Table\n"
      "10 20 -> 30 45 =E\n"
      "5 6 7 8 Skip (RM_PLIXFONT_TND) \"skipped\"\n"
      "5 6 7 8 = \n"
      "5 6 7 8 (RM_NO_SUCH_MODULE)\n");
  ASSERT_TRUE(file.readable);
  EXPECT_THAT(file.records,
              ElementsAre(FieldsAre(10, 20, 40, 60, 't', 0, RM_AUTO), FieldsAre(10, 20, 30, 45, 'E', 1, RM_AUTO),
                          FieldsAre(5, 6, 12, 14, 0x80, 2, RM_PLIXFONT_TND), FieldsAre(5, 6, 12, 14, 0, 3, RM_AUTO),
                          FieldsAre(5, 6, 12, 14, '1', 4, RM_AUTO)));
  // Names run parallel to the records, with an empty string where a line gives none.
  EXPECT_THAT(file.names, ElementsAre("", "", "skipped", "", ""));
}

TEST_F(UnlvZones, FilesThatGiveNoZones) {
  // A line with too few numbers, or with a zone number that is not a number, makes the whole text
  // unreadable.
  EXPECT_FALSE(ParseUnlvZones("10 20 30\n").readable);
  EXPECT_FALSE(ParseUnlvZones("10 20 30 40 [x]\n").readable);
  const std::string comments = folder_.Write("comments.txt", "# nothing\n\n# at all\n");
  // No page is given, as both calls have to answer false because of the file alone.
  EXPECT_FALSE(read_UNLV_zones(comments.c_str(), nullptr));
  EXPECT_FALSE(read_UNLV_zones(folder_.Path("missing.txt").c_str(), nullptr));
}

TEST_F(UnlvZones, RectanglesAreScaledAndClippedToTheImage) {
  ASSERT_TRUE(set_value("window_resizezone", "\"3/2\""));
  const testtools::UnlvFile scaled = ParseUnlvZones("10 20 30 40\n");
  ASSERT_EQ(scaled.records.size(), 1u);
  // Every edge is multiplied by 3/2, after width and height have become edges: 10, 20, 40, 60 turn
  // into 15, 30, 60, 90.
  EXPECT_THAT(scaled.records[0], FieldsAre(15, 30, 60, 90, '1', 0, RM_AUTO));
  ASSERT_TRUE(set_value("window_resizezone", ""));

  // A negative number after the arrow is a distance from the left edge, so -50 ends at 100 + 50 =
  // 150, while 30 stays the bottom edge. The second line would reach 1900 and 1400, and is cut to
  // the page at 1200 and 900.
  const std::string path = folder_.Write("zones.txt", "100 10 -> -50 30\n1000 500 900 900\n");
  const auto page = BlankPage();
  ASSERT_TRUE(read_UNLV_zones(path.c_str(), page.get()));
  const std::vector<ZoneSeen> zones = ZonesOf(page.get());
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0].rects, std::vector<RECT>({{100, 10, 150, 30}}));
  EXPECT_EQ(zones[1].rects, std::vector<RECT>({{1000, 500, 1200, 900}}));
}

TEST_F(UnlvZones, ForcedTextLeavesIgnoreZonesAlone) {
  // The scope limits the forced type to this test. Under it the table is read as flowing text, but
  // the ignored area must stay ignored, or its contents would be recognized.
  const TunableScope forcedText(testtools::window_force_text, 1);
  const std::string path = folder_.Write("zones.txt", "10 10 100 100 Table\n200 10 100 100 Ignore\n");
  const auto page = BlankPage();
  ASSERT_TRUE(read_UNLV_zones(path.c_str(), page.get()));
  const std::vector<ZoneSeen> zones = ZonesOf(page.get());
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0].type, ZT_FLOW);
  EXPECT_EQ(zones[1].type, ZT_IGNORE);
}

TEST_F(UnlvZones, WithoutAFileTheListBecomesTheZones) {
  // Setting this tunable adds an element to the list. Its first four numbers are edges, unlike a
  // plain line of a zone file, so they come back unchanged as the rectangle.
  ASSERT_TRUE(set_value("Window", "10, 20, 110, 220, '1', 0, 0"));
  const auto page = BlankPage();
  ASSERT_TRUE(read_UNLV_zones(nullptr, page.get()));
  const std::vector<ZoneSeen> zones = ZonesOf(page.get());
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[0].rects, std::vector<RECT>({{10, 20, 110, 220}}));
}

}  // namespace
}  // namespace velmora::test
