// From the counts in flagged cells to a noise class for each block.
#include "imaging/despeckle/noise_grid.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/table3x3.h"

namespace velmora {
namespace {

using W = Window3x3;

// The bytes of a word in which the patterns of a cell are counted side by side.
enum Pattern { kHole, kIsolated, kBlack };

constexpr auto kPatternCounts = [] {
  std::array<uint64_t, 512> counts{};
  for (unsigned code = 0; code < counts.size(); ++code) {
    const W window{code};
    const auto count = [&](Pattern pattern, bool holds) { counts[code] |= uint64_t{holds} << 8 * pattern; };
    count(kHole, !window.IsBlack() && window.Neighbours() >= 6);
    count(kIsolated, code == W::kCentre);
    count(kBlack, window.IsBlack());
  }
  return counts;
}();

constexpr int CountOf(uint64_t counts, Pattern pattern) { return counts >> 8 * pattern & 0xFF; }

constexpr int IsThin(W window) { return window.IsBlack() && !window.FillsOneOf(W::kHalves) ? 0xFF : 0; }
constexpr Table3x3 kThinBlack = MakeTable3x3(IsThin);
constexpr Table3x3 kThinWhite = MakeTable3x3([](W window) { return IsThin(window.Inverted()); });

bool HoldsOneBlock(const NoiseGrid& grid) { return grid.map.Width() >= grid.block_size.cx; }

// The 3 x 3 windows of one colour throughout, centred on the eight pixels of each byte of a cell (those past the width
// too, which are white) in the rows below the first: the first row's windows would take in the white above the page.
void CountPlainWindows(const PaddedBits& bits, int x, int y, NoiseBlock& block) {
  const int shift = 56 - 8 * (x % 8);
  for (int row = std::max(1, kBlockSide * y), end = std::min(kBlockSide * (y + 1), bits.Height()); row < end; ++row) {
    uint64_t ink = 0, solid = ~uint64_t{0};
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const uint64_t pixels = bits.Word(x / 8, row + dy, dx);
        ink |= pixels;
        solid &= pixels;
      }
    }
    block.white_windows += CountWordBits(~ink >> shift & 0xFF);
    block.black_windows += CountWordBits(solid >> shift & 0xFF);
  }
}

void CountCellPatterns(const PaddedBits& bits, NoiseGrid& grid) {
  ForEachCell(RectOfSize(BlocksOf({bits.Width(), bits.Height()})), [&](int x, int y) {
    const bool black_specks = Cell(grid.map, x, y) & kSpeckFlag;
    if (!black_specks && !(grid.inverse && Cell(*grid.white_map, x, y) & kSpeckFlag)) return;
    NoiseBlock& block = grid.BlockOfCell(x, y);
    if (grid.inverse) CountPlainWindows(bits, x, y, block);
    if (!black_specks) return;
    const uint64_t counts = bits.SumOverBlock<3>(x, y, [](unsigned code) { return kPatternCounts[code]; });
    block.holes += CountOf(counts, kHole);
    block.isolated += CountOf(counts, kIsolated);
    block.black += CountOf(counts, kBlack);
  });
}

void SumThinCounts(NoiseGrid& grid) {
  constexpr uint8_t kBothFlags = kSpeckFlag | kThinFlag;
  ForEachCell(grid.map.Bounds(), [&](int x, int y) {
    const uint8_t cell = Cell(grid.map, x, y), white = grid.inverse ? Cell(*grid.white_map, x, y) : 0;
    if ((cell | white) == 0) return;
    NoiseBlock& block = grid.BlockOfCell(x, y);
    block.doubly_flagged_cells += cell >= kBothFlags;
    block.thin += cell & kCellCount;
    block.thin_cells += (cell & kCellCount) != 0;
    block.thin_white += white & kCellCount;
  });
}

// The limits below were found on blocks of 64 cells; those that grow with the block are multiplied by `scale`.

// Dark blocks with few black specks, whose flags come from holes or ragged print.
bool LacksBlackSpecks(const NoiseBlock& b, int mean_thin) {
  return (b.isolated <= 3 && b.speck_pixels <= 24 && 0.27 * b.holes > b.speck_pixels && mean_thin < 23) ||
         (b.isolated <= 26 && b.speck_pixels <= 349 && b.black > 1300 && b.white_windows > 0.305 * b.black_windows);
}

// Light blocks whose thin pixels may well be fine print.
bool HasFinePrint(const NoiseBlock& b, double scale) {
  const int solid = b.black - b.thin;
  const bool only_dust = solid == 0 && b.thin > b.isolated && b.thin < 2 * b.isolated;
  if (b.black >= 1536 * scale || only_dust || b.speck_pixels >= 512 * scale) return false;
  return (solid < 2 * b.holes && b.black < 1024 * scale && b.speck_pixels < 384 * scale &&
          b.holes > 3 * b.thin_cells) ||
         (solid < b.holes && b.black < 1152 * scale && b.speck_pixels > b.isolated + b.thin_cells &&
          b.speck_pixels < b.isolated + 2 * b.holes) ||
         (b.black < 64 * b.thin_cells / 3 * scale && b.speck_pixels / b.thin_cells <= 7 &&
          b.speck_pixels < 2 * b.isolated);
}

// The class that follows the highest black level.
int Undecided(const NoiseGrid& grid) { return grid.inverse ? kPepper4 + 1 : kPepper3 + 1; }

int ClassOfBlock(const NoiseBlock& b, const NoiseGrid& grid) {
  const int cells = grid.block_size.cx * grid.block_size.cy;
  const double scale = cells / 64.0;
  const int mean_thin = b.thin_cells > 0 ? (b.thin + b.thin_cells / 2) / b.thin_cells : 0;
  if (grid.inverse && LacksBlackSpecks(b, mean_thin)) return b.thin_white != 0 ? kSalt2 : kClean;
  if (b.thin_cells == 0) return kClean;
  if (cells >= 5 && b.thin_cells <= 13 * scale) return Undecided(grid);
  if (grid.graded && HasFinePrint(b, scale)) return kPepper1;
  const bool grainy = 3 * b.doubly_flagged_cells > b.thin_cells, sparse = mean_thin <= 12;
  if (!grid.inverse) return grainy || sparse ? kPepper2 : kPepper3;
  if (grainy) return kPepper3;
  if (sparse) return kPepper2;
  return mean_thin < 16 || (b.small_blobs <= 22 && b.isolated > 120 * scale) ? kPepper3 : kPepper4;
}

void AssignBlockClasses(NoiseGrid& grid) {
  ForEachCell(grid.classes.Bounds(),
              [&](int x, int y) { grid.classes.Set(x, y, ClassOfBlock(grid.blocks[y * grid.size.cx + x], grid)); });
}

int VoteOfThreeLevels(const std::array<int, kNoiseLevels>& votes) {
  if (votes[kPepper1] + votes[kPepper2] + votes[kPepper3] == 0) return kClean;
  if (votes[kPepper1] > votes[kPepper2]) return votes[kPepper1] > votes[kPepper3] ? kPepper1 : kPepper3;
  return votes[kPepper2] >= votes[kPepper3] ? kPepper2 : kPepper3;
}

int VoteOfBothColours(std::array<int, kNoiseLevels> votes) {
  const auto total = [&](int first) { return votes[first] + votes[first + 1] + votes[first + 2] + votes[first + 3]; };
  const int black = total(kPepper1), white = total(kSalt1);
  if (black + white == 0) return kClean;
  // Against white specks, the mildest black filter does the least harm.
  if (black >= white) votes[kPepper1] += white;
  const int first = black >= white ? kPepper1 : kSalt1, third = first + 2, fourth = first + 3;
  const int leader = votes[first] > votes[first + 1] ? first : first + 1;
  if (votes[leader] > votes[third]) return votes[leader] > votes[fourth] ? leader : fourth;
  return votes[third] >= votes[fourth] ? third : fourth;
}

void ResolveUndecidedBlocks(NoiseGrid& grid) {
  const BlockClasses before = grid.classes;
  ForEachCell(before.Bounds(), [&](int x, int y) {
    if (before.Get(x, y) != Undecided(grid)) return;
    const auto votes = before.CountCross(x, y);
    grid.classes.Set(x, y, grid.inverse ? VoteOfBothColours(votes) : VoteOfThreeLevels(votes));
  });
}

// A block amid noise is noisy throughout, one at the edge of it where it has flags, and a lone one nowhere.
void WriteBlockLevels(NoiseGrid& grid) {
  ForEachCell(grid.classes.Bounds(), [&](int x, int y) {
    const auto counts = grid.classes.CountCross(x, y);
    int noisy = 0;
    for (int level = kPepper1; level < kNoiseLevels; ++level) noisy += counts[level];
    const int level = noisy > 1 ? grid.classes.Get(x, y) : kClean;
    ForEachCell(grid.CellsOfBlock(x, y), [&](int i, int j) {
      if (uint8_t& cell = Cell(grid.map, i, j); cell != 0 || noisy == 5) cell = level;
    });
  });
}

}  // namespace

void GatherCellCounts(PaddedBits& bits, NoiseGrid& grid) {
  if (!HoldsOneBlock(grid)) return;
  ForEachCell(grid.map.Bounds(), [&](int x, int y) {
    uint8_t& cell = Cell(grid.map, x, y);
    if (cell & kCellCount) grid.BlockOfCell(x, y).speck_pixels += cell & kCellCount;
    cell &= ~kCellCount;
    if (grid.inverse) Cell(*grid.white_map, x, y) &= ~kCellCount;
  });
  bits.RepeatLastRow();
  CountCellPatterns(bits, grid);
}

RECERR CountThinPixels(const CImage& image, NoiseGrid& grid) {
  RETURN_IF_FAILED(CustomFilt9Count(&grid.map, &image, kThinBlack.data()));
  return grid.inverse ? CustomFilt9Count(grid.white_map.get(), &image, kThinWhite.data()) : REC_OK;
}

bool ClassifyNoiseBlocks(NoiseGrid& grid) {
  // A map narrower than a block has no statistics to grade its flags by: its specks are left to the filters that act
  // on the whole image.
  if (!HoldsOneBlock(grid)) return true;
  SumThinCounts(grid);
  AssignBlockClasses(grid);
  ResolveUndecidedBlocks(grid);
  if (grid.classes.AllClean()) return false;
  SmoothBlockClasses(grid.classes, grid.inverse);
  WriteBlockLevels(grid);
  return true;
}

}  // namespace velmora
