// The candidate regions of the table search: how they are ranked before each is tried as a table.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/rect.h"
#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_table.h"

namespace velmora {
namespace {

// A search record over a page of 3000 by 3000 pixels at 300 dots per inch.
struct HandRegions {
  NGTABLE table;
  RegionList list;

  HandRegions() {
    table.resolutionX = table.resolutionY = 300;
    table.imageWidth = table.imageHeight = 3000;
  }

  // Three text blocks side by side in the region, each `height` tall and 99 pixels wide.
  void AddBlocks(const RECT& region, int height) {
    std::vector<int> order = table.YList();
    for (int k = 0; k < 3; ++k) {
      const int index = table.NewItem();
      NGITEM& item = table.Item(index);
      const int left = region.left + 100 + 300 * k;
      item.rect = {left, region.top + 100, left + 99, region.top + 100 + height};
      item.kind = kTextBlock;
      order.push_back(index);
    }
    table.SetYList(order);
    list.regions.push_back(region);
  }
};

// A rule that spans a region's blocks from inside the region raises its score fourfold; a rule that crosses the region
// divides it by eight. Without the rule the taller blocks of the second region would rank first.
TEST(TableRegions, ARuleInsideARegionRaisesItAndARuleAcrossItLowersIt) {
  const RECT ruled{0, 0, 1000, 1000}, plain{2000, 0, 3000, 1000};
  struct Case {
    RECLINE rule;
    RECT first;
  };
  const Case cases[] = {
      {{.x1 = 0, .y1 = 500, .x2 = 1000, .y2 = 500, .width = 2}, ruled},
      {{.x1 = 0, .y1 = 500, .x2 = 2500, .y2 = 500, .width = 2}, plain},
      {{.x1 = 0, .y1 = 1500, .x2 = 1000, .y2 = 1500, .width = 2}, plain},
  };
  for (const Case& c : cases) {
    HandRegions regions;
    regions.AddBlocks(ruled, 200);  // compactness 2 each
    regions.AddBlocks(plain, 300);  // compactness 3 each
    regions.table.hLines = {c.rule};
    RankCandidateRegions(regions.table, regions.list);
    EXPECT_EQ(regions.list.regions.front(), c.first) << c.rule.x2 << "," << c.rule.y1;
  }
}

}  // namespace
}  // namespace velmora
