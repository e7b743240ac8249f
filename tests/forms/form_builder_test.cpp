#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "forms/create/form_builder.h"
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/page.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/zone.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

RECT Grown(const RECT& rect) { return {rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2}; }

class FormBuilder : public ::testing::Test {
 protected:
  FormBuilder() : painter_(2000, 2600) {}

  std::unique_ptr<CPage> Page() { return test::PageOf(painter_); }

  test::StartedLibrary library_;
  test::PagePainter painter_;
};

TEST_F(FormBuilder, EachCornerTakesTheNearestUsableLine) {
  const std::vector<RECT> lines = {
      painter_.Line(150, 250, "Application for a permit", {.points = 14}),
      painter_.Line(1350, 250, "Office use only", {.points = 14}),
      painter_.Line(150, 2400, "Signature of applicant", {.points = 14}),
      painter_.Line(1300, 2400, "Received by clerk", {.points = 14}),
      painter_.Line(700, 1300, "Details of the request", {.points = 14}),
  };
  const std::unique_ptr<CPage> page = Page();
  CFormBuilder builder(*page);
  builder.SetLines(lines);
  ASSERT_TRUE(builder.ChooseCorners());
  for (int corner = 0; corner < kFormCorners; ++corner) {
    ASSERT_TRUE(builder.Corners()[corner].found) << corner;
    EXPECT_TRUE(Contains(Grown(lines[corner]), builder.Corners()[corner].rect)) << corner;
  }
  ASSERT_TRUE(builder.MakeCornerAnchors());
  ASSERT_EQ(page->UserZoneCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const CZone& zone = *page->UserZone(i);
    EXPECT_EQ(zone.type, ZT_IGNORE);
    ASSERT_NE(zone.GetAnchorInfo(), nullptr);
    EXPECT_EQ(zone.GetAnchorInfo()->GetType(), AC_BITMAP);
  }
}

TEST_F(FormBuilder, OneLineIsKeptByTheNearestCornerAlone) {
  const RECT line = painter_.Line(150, 250, "Application", {.points = 14});
  const std::unique_ptr<CPage> page = Page();
  CFormBuilder builder(*page);
  // A line of negative width is dropped rather than offered in every pass.
  builder.SetLines({line, RECT{900, 900, 800, 950}});
  builder.ChooseCorners();
  int found = 0;
  for (const auto& corner : builder.Corners()) found += corner.found;
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(builder.Corners()[kTopLeftCorner].found);
  ASSERT_TRUE(builder.MakeCornerAnchors());
  EXPECT_EQ(page->UserZoneCount(), 1);
}

TEST_F(FormBuilder, CandidatesAreOrderedByDistanceThenSize) {
  const std::unique_ptr<CPage> page = Page();
  CFormBuilder builder(*page);
  builder.Offer({100, 100, 300, 140});
  builder.Offer({100, 100, 500, 160});  // as near, and larger
  builder.Offer({50, 50, 200, 90});
  const auto& top_left = builder.CandidatesOf()[kTopLeftCorner];
  ASSERT_EQ(top_left.size(), 3u);
  EXPECT_EQ(top_left[0].rect.left, 50);
  EXPECT_EQ(top_left[1].rect.bottom, 160);
  EXPECT_EQ(top_left[2].rect.bottom, 140);
}

// A form document names its text lines in twips; those that hold a field and a long enough word become the candidates.
TEST_F(FormBuilder, AFormDocumentsTextLinesGiveTheCornerAnchors) {
  const std::vector<RECT> lines = {
      painter_.Line(150, 250, "Application for a permit", {.points = 14}),
      painter_.Line(1350, 250, "Office use only", {.points = 14}),
      painter_.Line(150, 2400, "Signature of applicant", {.points = 14}),
      painter_.Line(1300, 2400, "Received by clerk", {.points = 14}),
  };
  const std::unique_ptr<CPage> page = Page();
  constexpr double kTwipsPerPixel = 1440.0 / 300;
  std::string document = "<?xml version=\"1.0\"?><document>";
  for (size_t i = 0; i < lines.size(); ++i) {
    const RECT& line = lines[i];
    const auto twips = [&](int pixels) { return std::to_string(static_cast<int>(pixels * kTwipsPerPixel)); };
    // The second line's only word is too short to qualify: two letters, though written outside the basic plane they
    // take four UTF-16 units.
    const std::string word = i == 1 ? "\xF0\x9D\x90\x8D\xF0\x9D\x90\xA8" : "Words";
    document += "<ln l=\"" + twips(line.left) + "\" t=\"" + twips(line.top) + "\" r=\"" + twips(line.right) +
                "\" b=\"" + twips(line.bottom) + "\"><wd>" + word +
                "</wd><checkBox l=\"480\" t=\"4800\" r=\"576\" b=\"4896\"/></ln>";
  }
  document += "</document>";
  const test::TempFolder folder;
  ASSERT_EQ(LoadZonesFromXML(*page, folder.Write("form.xml", document), ZoneList::kUser, false), REC_OK);
  int bitmaps = 0;
  for (int i = 0; i < page->UserZoneCount(); ++i) {
    const CAnchor* anchor = page->UserZone(i)->GetAnchorInfo();
    if (!anchor) continue;
    EXPECT_EQ(anchor->GetType(), AC_BITMAP);
    ++bitmaps;
    EXPECT_FALSE(Contains(Grown(lines[1]), page->UserZone(i)->rect));
  }
  // The top-right corner takes the right end of the top-left line: a part of another line is another rectangle.
  EXPECT_EQ(bitmaps, 4);
}

TEST(AlphaNumericTable, IsBuiltOnceWhicheverThreadComesFirst) {
  std::vector<const AlphaNumericTable*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &AlphaNumericTable::Get(); });
  for (std::thread& thread : threads) thread.join();
  for (const AlphaNumericTable* table : seen) EXPECT_EQ(table, seen.front());
  const AlphaNumericTable& table = *seen.front();
  EXPECT_EQ(table.Rank(u'0'), 1);
  EXPECT_EQ(table.Rank(u'A'), 11);
  EXPECT_EQ(table.Rank(u' '), 0);
  EXPECT_GT(table.AlphabetSize(), 62);
}

}  // namespace
}  // namespace velmora
