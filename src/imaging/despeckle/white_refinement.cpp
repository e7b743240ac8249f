// A white-speck verdict is checked against the open white of its cells: the white pixels in a white 2 x 2 square.
#include "imaging/despeckle/noise_grid.h"
#include "imaging/filters/table3x3.h"

namespace velmora {
namespace {

enum Verdict { kPartlyClosed = 12, kClosed = 20, kClosedLight = 21, kOpen = 22 };

constexpr int kClosedSaltCell = 6, kClosedLightCell = 19;  // open white pixels, at most
constexpr int kLongStretch = 10;                           // closed blocks

constexpr Table3x3 kOpenWhite = MakeTable3x3([](Window3x3 window) { return !window.TouchesAll(Window3x3::kSquares); });

bool IsInDoubt(int level) { return level == kPepper1 || IsSaltClass(level); }

void Rewrite(NoiseGrid& grid, int x, int y, bool (*applies)(int), NoiseLevel level) {
  ForEachCell(grid.CellsOfBlock(x, y), [&](int i, int j) {
    if (applies(Cell(grid.map, i, j))) Cell(grid.map, i, j) = level;
  });
}

// The pixels after the end of the rows in the bytes of a cell: white, and in a white square with their right neighbour.
int OpenPastTheEnd(const PaddedBits& bits, int x, int y) {
  const int past = std::max(0, kBlockSide * (x + 1) - bits.Width());
  return past * (std::min(kBlockSide * (y + 1), bits.Height()) - kBlockSide * y);
}

int JudgeBlock(const PaddedBits& bits, const NoiseGrid& grid, int x, int y) {
  int salt = 0, closed_salt = 0, light = 0, closed_light = 0;
  const RECT cells = RectOfSize(BlocksOf({bits.Width(), bits.Height()}));
  ForEachCell(Intersection(grid.CellsOfBlock(x, y), cells), [&](int i, int j) {
    const int level = Cell(grid.map, i, j);
    if (!IsInDoubt(level)) return;
    const int open =
        bits.SumOverBlock<3>(i, j, [](unsigned code) { return kOpenWhite[code]; }) + OpenPastTheEnd(bits, i, j);
    if (level == kPepper1) {
      ++light;
      closed_light += open <= kClosedLightCell;
    } else {
      ++salt;
      closed_salt += open <= kClosedSaltCell;
    }
  });
  if (closed_salt > 0.94 * salt) return kClosed;
  if (closed_salt > 0.1 * salt) return kPartlyClosed;
  if (closed_light > 0.6 * light) return kClosedLight;
  return closed_salt < 0.05 * salt ? kOpen : grid.classes.Get(x, y);
}

void RewriteUnsupported(NoiseGrid& grid) {
  const BlockClasses& classes = grid.classes;
  ForEachCell(classes.Bounds(), [&](int x, int y) {
    const int verdict = classes.Get(x, y);
    if (verdict < kClosed) return;
    int support = 0;
    ForEachCell({std::max(x - 1, 1), std::max(y - 1, 1), x + 2, y + 2},
                [&](int i, int j) { support += IsSaltClass(classes.Get(i, j)) || classes.Get(i, j) == kPartlyClosed; });
    if (verdict == kOpen && support <= 4) Rewrite(grid, x, y, IsSaltClass, kPepper2);
    if (verdict != kOpen && support == 0) Rewrite(grid, x, y, IsInDoubt, kPepper4);
  });
}

void MakeHeavy(NoiseGrid& grid, int x, int y) {
  grid.classes.Set(x, y, kPepper4);
  Rewrite(grid, x, y, IsInDoubt, kPepper4);
}

// A long closed stretch is a band of dense black noise, and what is half closed along it is print.
void ConvertLongStretches(NoiseGrid& grid, int y) {
  const BlockClasses& classes = grid.classes;
  for (int x = 0; x < grid.size.cx; ++x) {
    if (classes.Get(x, y) != kClosed) continue;
    const int start = x;
    int closed = 0;
    for (; classes.Get(x, y) == kClosed || classes.Get(x, y) == kPartlyClosed; ++x)
      closed += classes.Get(x, y) == kClosed;
    if (closed < kLongStretch || classes.Get(x, y) > kPepper4) continue;
    for (int i = start; i < x; ++i) {
      MakeHeavy(grid, i, y);
      for (const int j : {y - 1, y + 1}) {
        if (classes.Get(i, j) == kPartlyClosed) Rewrite(grid, i, j, IsInDoubt, kSalt2);
      }
    }
  }
}

void ConvertLonePartlyClosed(NoiseGrid& grid) {
  const auto supports = [](int verdict) { return verdict == kClosed || IsSaltClass(verdict); };
  ForEachCell(grid.classes.Bounds(), [&](int x, int y) {
    if (grid.classes.Get(x, y) == kPartlyClosed && grid.classes.CountAround(x, y, supports) == 0) MakeHeavy(grid, x, y);
  });
}

// A single block row of the heaviest level between white-speck cells would cut through them.
void BridgeSalt(NoiseGrid& grid) {
  ForEachCell(grid.classes.Bounds(), [&](int x, int y) {
    const RECT cells = grid.CellsOfBlock(x, y);
    if (cells.top == 0 || cells.bottom >= grid.map.Height()) return;
    ForEachCell(cells, [&](int i, int j) {
      const bool between =
          IsSaltClass(Cell(grid.map, i, cells.top - 1)) && IsSaltClass(Cell(grid.map, i, cells.bottom));
      if (between && Cell(grid.map, i, j) == kPepper4) Cell(grid.map, i, j) = kSalt2;
    });
  });
}

}  // namespace

void RefineWhiteNoiseBlocks(const PaddedBits& bits, NoiseGrid& grid) {
  ForEachCell(grid.classes.Bounds(), [&](int x, int y) { grid.classes.Set(x, y, JudgeBlock(bits, grid, x, y)); });
  RewriteUnsupported(grid);
  for (int y = 0; y < grid.size.cy; ++y) ConvertLongStretches(grid, y);
  ConvertLonePartlyClosed(grid);
  BridgeSalt(grid);
}

}  // namespace velmora
