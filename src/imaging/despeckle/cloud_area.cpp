/*
 * Marks the cells that belong to clouds of specks and rates how strong the clouds are.
 * FindCloudCells traces the rows and then the columns, one CellLine at a time, and the second pass
 * adds to the area that the first one left. Cells with too few specks around them are dropped
 * next, and only then does the area grow, so that dropped cells seed nothing. MeasureCloudStrength
 * works apart from this: it averages the medium specks over squares of cells and clears strong
 * values that stand nearly alone.
 */
#include "imaging/despeckle/cloud_area.h"

#include <functional>

#include "imaging/despeckle/work_images.h"

namespace velmora {
namespace {

constexpr int kDense = 6;           // pixels of specks that make a cell part of a cloud
constexpr int kNearlyDense = 5;     // those that do beside such a cell
constexpr int kLongestBridge = 15;  // cells
constexpr int kFewestSupporters = 3;

// One row or column of the maps.
struct CellLine {
  explicit CellLine(int length) : mass(length), ink(length), area(length), full(length) {}

  // Ink that covers a cloud hides its specks. The cell joins when the cloud shows again before `end`, with less ink.
  bool Bridge(int x, int step, int end) {
    if (ink[x] < kNearlyDense) return false;
    const auto is_open_cloud = [&](int at) { return ink[at] <= ink[x] && mass[at] >= kDense; };
    // The walk ends at the first cell outside the area, so wide cover is crossed by way of cells
    // that joined earlier. The test below also reads at + step, which the `end` passed by the
    // callers keeps inside the line.
    for (int at = x + step; (end - at) * step > 0 && area[at] >= kNearlyDense; at += step) {
      if (!is_open_cloud(at) || !is_open_cloud(at + step)) continue;
      for (int i = x; i != at; i += step) area[i] = mass[at];
      return true;
    }
    return false;
  }

  void TraceForward() {
    for (int x = 1; x < std::ssize(area); ++x) {
      const bool only_specks = mass[x] == ink[x] && mass[x - 1] == ink[x - 1];
      if (mass[x] >= kDense) {
        area[x] = mass[x];
        if (area[x - 1] < kNearlyDense && mass[x - 1] >= kNearlyDense) area[x - 1] = mass[x];
      } else if (mass[x] == kNearlyDense && mass[x - 1] >= kDense) {
        area[x] = mass[x - 1];
      } else if (area[x - 1] < kDense && mass[x] + mass[x - 1] >= kDense && only_specks) {
        // Two sparse cells join as a pair when all their ink is specks: masses of 4 and 3 make 7,
        // which is enough. They get kNearlyDense and no more, so the next cell can pair with the
        // second in turn, and TraceBackward may still raise both.
        area[x - 1] = area[x] = kNearlyDense;
      } else if (full[x]) {
        Bridge(x, -1, std::max(1, x - kLongestBridge - 1));
      }
    }
  }

  void TraceBackward() {
    const int length = area.size();
    for (int x = length - 2; x >= 0; --x) {
      if (area[x] >= kDense) continue;
      if (mass[x] >= kNearlyDense && mass[x + 1] >= kDense) {
        area[x] = mass[x + 1];
      } else {
        // Any cell with enough ink may be bridged in this direction, whether or not `full` is set
        // for it.
        Bridge(x, 1, std::min(length - 2, x + kLongestBridge + 1));
      }
    }
  }

  void CloseGaps() {
    // Written as x + 1 < size() because size() - 1 would wrap around on an empty line.
    for (size_t x = 1; x + 1 < area.size(); ++x) {
      if (area[x] < kDense && area[x - 1] >= kDense && area[x + 1] >= kDense) area[x] = area[x - 1];
    }
  }

  std::vector<uint8_t> mass, ink, area, full;
};

void TraceLines(const CImage& mass, const CImage& density, const CImage& full, bool columns, CImage& area) {
  const RECT lines = columns ? Transposed(area.Bounds()) : area.Bounds();
  CellLine line(lines.right);
  for (int n = 0; n < lines.bottom; ++n) {
    // Columns are read from the bottom up.
    const auto place = [&](int i) { return columns ? POINT{n, lines.right - 1 - i} : POINT{i, n}; };
    for (int i = 0; i < lines.right; ++i) {
      const auto [x, y] = place(i);
      line.mass[i] = Cell(mass, x, y);
      line.ink[i] = Cell(density, x, y);
      // Loading the area lets the column pass build on the rows. The traces write no value below
      // kNearlyDense, so a cell once in the area stays in it until the pruning in FindCloudCells.
      line.area[i] = Cell(area, x, y);
      line.full[i] = IsBlackPixel(full, x, y);
    }
    line.TraceForward();
    line.TraceBackward();
    line.CloseGaps();
    for (int i = 0; i < lines.right; ++i) Cell(area, place(i).x, place(i).y) = line.area[i];
  }
}

// Over the cells within `reach` steps: 1 gives the 3 x 3 square, and 2 adds the four cells in line beyond it.
template <class Value>
int SumNear(const CImage& map, int x, int y, int reach, Value value) {
  int sum = 0;
  // Nothing is clipped here, so callers stay `reach` cells away from the border.
  ForEachCell({-reach, -reach, reach + 1, reach + 1}, [&](int dx, int dy) {
    if (std::abs(dx) + std::abs(dy) <= 2) sum += value(Cell(map, x + dx, y + dy));
  });
  return sum;
}

// Clears the strong values with fewer than `reach` others near.
void DropLoneStrength(CImage& strength, int reach) {
  const auto is_strong = [](int value) { return value > kStrongCloud; };
  ForEachCell(Inflate(strength.Bounds(), -reach, -reach), [&](int x, int y) {
    // The sum includes the cell itself, hence <= reach. Clearing in place affects later cells: of
    // two strong cells alone together, both survive reach 1, but at reach 2 the first goes with a
    // sum of 2 and the second then with 1.
    if (is_strong(Cell(strength, x, y)) && SumNear(strength, x, y, reach, is_strong) <= reach) Cell(strength, x, y) = 0;
  });
}

}  // namespace

ImagePtr FindCloudCells(const SpeckMasses& masses, const CImage& density, const CImage& full) {
  const ImagePtr map = NewClearedImage(density.GetSize(), 8);
  CImage& area = *map;
  for (const bool columns : {false, true}) TraceLines(*masses.total, density, full, columns, area);
  ForEachCell(Inflate(area.Bounds(), -2, -2), [&](int x, int y) {
    if (Cell(area, x, y) && SumNear(*masses.number, x, y, 2, std::identity()) < kFewestSupporters) Cell(area, x, y) = 0;
  });
  // A cloud grows into the cells that hold next to nothing but specks.
  ForEachCell(Inflate(area.Bounds(), -1, -1), [&](int x, int y) {
    const int ink = Cell(density, x, y);
    // An empty cell would pass the comparison, 0 against 0, and let the cloud spread over blank
    // paper.
    if (ink == 0 || std::abs(Cell(*masses.total, x, y) - ink) >= 2) return;
    Cell(area, x, y) |= Cell(area, x - 1, y) | Cell(area, x + 1, y) | Cell(area, x, y - 1) | Cell(area, x, y + 1);
  });
  return MaskWhere(area.GetSize(), [&](int x, int y) { return Cell(area, x, y) != 0; });
}

ImagePtr MeasureCloudStrength(const SpeckMasses& masses, const CImage& noisy) {
  const SIZE size = {(noisy.Width() + kStrengthSide - 1) / kStrengthSide,
                     (noisy.Height() + kStrengthSide - 1) / kStrengthSide};
  ImagePtr strength = NewClearedImage(size, 8);
  ForEachCell({0, 0, size.cx, noisy.Height() / kStrengthSide}, [&](int column, int row) {
    const RECT cells = RectOfSize({kStrengthSide, kStrengthSide}, {column * kStrengthSide, row * kStrengthSide});
    int sum = 0, count = 0;
    ForEachCell(Intersection(cells, noisy.Bounds()), [&](int x, int y) {
      const int medium = Cell(*masses.total, x, y) - Cell(*masses.small, x, y);
      if (medium <= 0 || !IsBlackPixel(noisy, x, y)) return;
      // The cap keeps the average within 8 bits; it takes effect from 13 medium pixels, which
      // would give 260.
      sum += std::min(medium * kStrongCloud, 255);
      ++count;
    });
    // Rounded average over the counted cells alone. If each has one medium pixel the result is 20,
    // which is not above kStrongCloud; with one pixel in 15 cells and two in the last it is (340 +
    // 8) / 16 = 21, which is.
    if (count > 0) Cell(*strength, column, row) = (sum + count / 2) / count;
  });
  for (const int reach : {1, 2}) DropLoneStrength(*strength, reach);
  return strength;
}

}  // namespace velmora
