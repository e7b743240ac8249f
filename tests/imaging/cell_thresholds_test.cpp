// The local thresholds of the cell-histogram binarizer against a naive model: pages of 64-pixel cells, each of two
// gray values on half of its pixels, whose threshold is the weighted mean of the two.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/binarize/cell_thresholder.h"

namespace velmora {
namespace {

constexpr int kCell = 64, kColumns = 3, kBands = 5, kWidth = kColumns * kCell, kHeight = kBands * kCell;

struct CellInk {
  int dark, light;  // equal, a cell of one gray and no contrast
};

// The thresholds that the binarizer hands out with each line of a page whose cells are given band by band.
std::vector<std::vector<uint8_t>> Thresholds(const std::vector<std::vector<CellInk>>& bands) {
  CellThresholder cells({.source_width = kWidth,
                         .enlargement = Enlargement::kNone,
                         .brightness = 50,
                         .fallback_threshold = 128,
                         .full_resolution = true,
                         .map = {}});
  std::vector<std::vector<uint8_t>> seen;
  const auto sink = [&](const uint8_t*, const uint8_t* thresholds) {
    seen.emplace_back(thresholds, thresholds + kWidth / CellThresholder::kGroupSize);
    return true;
  };
  std::vector<uint8_t> line(kWidth);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const CellInk& ink = bands[y / kCell][x / kCell];
      line[x] = (x + y) % 2 ? ink.dark : ink.light;
    }
    EXPECT_TRUE(cells.PutLine(line.data(), sink));
  }
  EXPECT_TRUE(cells.Flush(sink));
  return seen;
}

// The threshold at the centre of a cell, where no neighbour weighs in.
int AtCentre(const std::vector<std::vector<uint8_t>>& seen, int band, int column) {
  return seen.at(band * kCell + kCell / 2).at((column * kCell + kCell / 2) / CellThresholder::kGroupSize);
}

constexpr CellInk kText{40, 200};    // (40 + 200) / 2: 120
constexpr CellInk kFaint{100, 220};  // 160
constexpr CellInk kDark{20, 140};    // 80
constexpr CellInk kPaper{230, 230};  // no contrast

std::vector<std::vector<CellInk>> Page(CellInk middle_cell, bool whole_middle_band = false) {
  std::vector<std::vector<CellInk>> bands(kBands, std::vector<CellInk>(kColumns, kText));
  if (whole_middle_band) {
    bands[2].assign(kColumns, middle_cell);
  } else {
    bands[2][1] = middle_cell;
  }
  return bands;
}

TEST(CellThresholds, EachCellTakesTheMeanOfItsTwoGrays) {
  const auto seen = Thresholds(Page(kText));
  ASSERT_EQ(seen.size(), static_cast<size_t>(kHeight));
  for (const auto& line : seen) {
    for (const uint8_t threshold : line) ASSERT_EQ(threshold, 120);
  }
}

// A cell of paper alone takes the threshold of its neighbours rather than one between paper and paper.
TEST(CellThresholds, ACellWithoutContrastTakesItsNeighboursThreshold) {
  EXPECT_EQ(AtCentre(Thresholds(Page(kPaper)), 2, 1), 120);
}

// A threshold far above those above and below it is levelled to the lower of theirs, against the thresholds before
// levelling: a band of dark cells keeps its own and lowers the bands on either side to it, but not those further away.
// Between the centres of two bands the threshold runs from the one to the other.
TEST(CellThresholds, PeaksAreLevelledAndThresholdsRunBetweenCentres) {
  EXPECT_EQ(AtCentre(Thresholds(Page(kFaint)), 2, 1), 120);
  const auto seen = Thresholds(Page(kDark, true));
  const int expected[kBands] = {120, 80, 80, 80, 120};
  for (int band = 0; band < kBands; ++band) EXPECT_EQ(AtCentre(seen, band, 1), expected[band]) << band;
  const int column = (kCell + kCell / 2) / CellThresholder::kGroupSize;
  for (int y = kCell / 2; y < kCell + kCell / 2; ++y) {
    EXPECT_LE(seen[y + 1][column], seen[y][column]) << y;
    EXPECT_GE(seen[y][column], 80);
    EXPECT_LE(seen[y][column], 120);
  }
  EXPECT_GT(seen[kCell][column], 80) << "halfway there is some of each";
  EXPECT_LT(seen[kCell][column], 120);
}

}  // namespace
}  // namespace velmora
