// The lattice of a dot background, fitted cell by cell: in each 64 x 64 cell the dots of the dotted lines fix the
// lattice's phase, the pairs of neighbours confirm its two directions, a least-squares fit places it, and loose specks
// on free lattice positions join it. Lattices grow one cell into their neighbours; their dots are then erased.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/bit_words.h"
#include "imaging/despeckle/dot_lattice.h"

namespace velmora {
namespace {

constexpr int kFewestQuadrantDots = 5;
constexpr int kFewestPhaseDots = 8;
constexpr int kFewestDirectionPairs = 11;
constexpr double kLargestPairStep = 1.5;  // in x steps of the direction
constexpr int kFewestFitDots = 3;
constexpr double kSmallestFittedStep = 1.75;
constexpr int kFewestSpreadDots = 6;
constexpr int kSpreadMarginPerDpi = 30;
constexpr int kBorderRows = 8;

struct DotRef {
  int dot;
  int ia = 0, ib = 0;
};

struct Basis {
  CTVector v, w;
  double det;

  // The lattice coordinates of p, along v and along w.
  double A(const CTVector& p) const { return (p.x * w.y - p.y * w.x) / det; }
  double B(const CTVector& p) const { return (p.y * v.x - p.x * v.y) / det; }
  CTVector At(double a, double b) const { return v * a + w * b; }
};

struct DotGridCell {
  int x0, y0, x1, y1;
  RECT dotRect = {};
  std::vector<DotRef> latticeDots, looseDots;
  int latticeCount = 0;
  CTVector phase;
  CTVector v, w;  // zero until confirmed; the fitted directions after the fit
  CTVector origin;
  double det = 0;
  bool valid = false;
  bool spread = false;
};

// A running mean of residuals in one quadrant of the lattice cell.
struct Quadrant {
  CTVector sum;
  int count = 0;
  CTVector Mean() const { return sum * (1.0 / count); }
};

// Count-weighted means, of which either side may be missing.
struct WeightedPoint {
  CTVector point;
  int count = 0;
};

WeightedPoint Merge(const WeightedPoint& a, const WeightedPoint& b) {
  const int count = a.count + b.count;
  if (count == 0) return {};
  return {(a.point * a.count + b.point * b.count) * (1.0 / count), count};
}

class DotGrid {
 public:
  DotGrid(DotRows& rows, const CImage& image) : rows_(rows), image_(image) {
    nx_ = (image.Width() + kDotCellSide - 1) / kDotCellSide;
    ny_ = (image.Height() + kDotCellSide - 1) / kDotCellSide;
    cells_.reserve(static_cast<size_t>(nx_) * ny_);
    for (int y = 0; y < ny_; ++y) {
      for (int x = 0; x < nx_; ++x) {
        const int x0 = x * kDotCellSide, y0 = y * kDotCellSide;
        cells_.push_back(
            {x0, y0, std::min(image.Width(), x0 + kDotCellSide), std::min(image.Height(), y0 + kDotCellSide)});
      }
    }
  }

  bool Fit(CImage& noise_map, uint8_t level) {
    FillDotGridCells();
    if (!SetUpTable()) return false;
    for (DotGridCell& cell : cells_) CellLatticePhase(cell);
    for (DotGridCell& cell : cells_) {
      CellLatticeTable(cell);
      cell.dotRect = DotBoxes(cell.latticeDots);
      FitCellLattice(cell);
      if (cell.valid) AdoptLooseDots(cell);
    }
    SpreadLatticeCells();
    return MarkLatticeCells(noise_map, level);
  }

  RECERR Erase(CImage& image) const;

 private:
  DotGridCell* CellAt(int x, int y) {
    return x < 0 || y < 0 || x >= nx_ || y >= ny_ ? nullptr : &cells_[static_cast<size_t>(y) * nx_ + x];
  }
  const PeriodicDot& Dot(const DotRef& ref) const { return rows_.dots[ref.dot]; }
  PeriodicDot& Dot(const DotRef& ref) { return rows_.dots[ref.dot]; }

  void FillDotGridCells() {
    for (const DotChain& line : rows_.lines) {
      if (!line.Has(kChainDotted) || line.Has(kChainIsolated)) continue;
      for (const int dot : line.dots) {
        if (rows_.dots[dot].Has(kDotOnPeriod)) CellOf(dot).latticeDots.push_back({dot});
      }
    }
    for (const int dot : rows_.loose) CellOf(dot).looseDots.push_back({dot});
  }
  DotGridCell& CellOf(int dot) { return cells_[std::min<size_t>(rows_.dots[dot].cell, cells_.size() - 1)]; }

  // The lattice from a row's dot to the next row's, and along a row; the table spans a cell in both.
  bool SetUpTable() {
    const CTVector v = rows_.shift;
    const CTVector u = {rows_.period, rows_.period * rows_.slope};
    const CTVector w = u - v;
    basis_ = {v, w, v.x * w.y - v.y * w.x};
    if (basis_.det == 0) return false;
    const double extent = std::ceil(kDotCellSide * (w.y - w.x) / basis_.det);
    b0_ = static_cast<int>(std::floor(kDotCellSide * v.x / basis_.det));
    b1_ = static_cast<int>(std::ceil(-kDotCellSide * v.y / basis_.det));
    if (b1_ - b0_ < 0 || extent < 0 || extent > kDotCellSide * kDotCellSide) return false;
    rows_count_ = static_cast<int>(extent) + 1;
    cols_ = b1_ - b0_ + 1;
    table_.assign(static_cast<size_t>(rows_count_) * cols_, nullptr);
    return true;
  }

  // Where the lattice points lie in the cell, from the residuals of its dots in the four quarters of a lattice mesh.
  void CellLatticePhase(DotGridCell& cell) const {
    std::array<Quadrant, 4> quadrants;
    for (const DotRef& ref : cell.latticeDots) {
      const PeriodicDot& dot = Dot(ref);
      if (!dot.Has(kDotOnPeriod)) continue;
      const CTVector p = dot.Centre() - CTVector{double(cell.x0), double(cell.y0)};
      const double a = basis_.A(p), b = basis_.B(p);
      const double ia = std::floor(a), ib = std::floor(b);
      Quadrant& quadrant = quadrants[(a - ia >= 0.5) + 2 * (b - ib >= 0.5)];
      quadrant.sum = quadrant.sum + (p - basis_.At(ia, ib));
      ++quadrant.count;
    }
    std::array<WeightedPoint, 4> means;
    int kept = 0;
    for (int q = 0; q < 4; ++q) {
      if (quadrants[q].count < kFewestQuadrantDots) continue;
      means[q] = {quadrants[q].Mean(), quadrants[q].count};
      kept += quadrants[q].count;
    }
    if (kept < kFewestPhaseDots) return;
    // Residuals that straddle a mesh edge are brought to the same side before they are averaged.
    const auto along_v = [&](const WeightedPoint& m) { return WeightedPoint{{basis_.A(m.point), 0}, m.count}; };
    const WeightedPoint a0 = Merge(along_v(means[0]), along_v(means[2]));
    const WeightedPoint a1 = Merge(along_v(means[1]), along_v(means[3]));
    if (a0.count && a1.count && a1.point.x - a0.point.x >= 0.5) {
      for (const int q : {1, 3}) means[q].point = means[q].point - basis_.v;
    }
    WeightedPoint m01 = Merge(means[0], means[1]), m23 = Merge(means[2], means[3]);
    if (m01.count && m23.count && basis_.B(m23.point) - basis_.B(m01.point) >= 0.5) m23.point = m23.point - basis_.w;
    const WeightedPoint phase = Merge(m01, m23);
    cell.phase = phase.point;
    cell.latticeCount = phase.count;
  }

  PeriodicDot*& Entry(int ia, int ib) { return table_[static_cast<size_t>(ia) * cols_ + (ib - b0_)]; }
  bool InTable(int ia, int ib) const { return ia >= 0 && ia < rows_count_ && ib >= b0_ && ib < b1_; }

  // Enters the cell's dots at their nearest lattice positions, and confirms each direction that more than ten pairs of
  // neighbours follow.
  void CellLatticeTable(DotGridCell& cell) {
    const CTVector origin = CTVector{double(cell.x0), double(cell.y0)} + cell.phase;
    cell.v = cell.w = {};
    std::ranges::fill(table_, nullptr);
    for (DotRef& ref : cell.latticeDots) {
      const CTVector p = Dot(ref).Centre() - origin;
      ref.ia = static_cast<int>(std::floor(basis_.A(p) + 0.5));
      ref.ib = static_cast<int>(std::floor(basis_.B(p) + 0.5));
      if (InTable(ref.ia, ref.ib)) Entry(ref.ia, ref.ib) = &Dot(ref);
    }
    int v_pairs = 0, w_pairs = 0;
    for (int ia = 1; ia < rows_count_; ++ia) {
      for (int ib = b0_; ib < b1_; ++ib) {
        const PeriodicDot* dot = Entry(ia, ib);
        if (!dot) continue;
        if (const PeriodicDot* up = Entry(ia - 1, ib);
            up && (dot->CentreX() - up->CentreX()) / basis_.v.x < kLargestPairStep)
          ++v_pairs;
        if (ib > b0_) {
          const PeriodicDot* left = Entry(ia, ib - 1);
          if (left && std::abs(dot->CentreX() - left->CentreX()) / std::abs(basis_.v.x) < kLargestPairStep) ++w_pairs;
        }
      }
    }
    if (v_pairs >= kFewestDirectionPairs) cell.v = basis_.v;
    if (w_pairs >= kFewestDirectionPairs) cell.w = basis_.w;
  }

  RECT DotBoxes(const std::vector<DotRef>& refs) const {
    RECT box = {};
    for (const DotRef& ref : refs) {
      const PeriodicDot& dot = Dot(ref);
      const RECT own = {dot.x, dot.y, dot.x + dot.w, dot.y + dot.h};
      box = IsEmpty(box) ? own : Union(box, own);
    }
    return box;
  }

  // Least squares of the centres over the lattice indexes: centre = origin + ia·v' + ib·w'.
  void FitCellLattice(DotGridCell& cell) const {
    cell.valid = false;
    const bool confirmed = cell.v != CTVector{} || cell.w != CTVector{};
    if (cell.latticeCount < kFewestPhaseDots || !confirmed || std::ssize(cell.latticeDots) < kFewestFitDots) return;
    std::array<double, 9> normal{};
    std::array<double, 3> rhs_x{}, rhs_y{};
    for (const DotRef& ref : cell.latticeDots) {
      const std::array<double, 3> row = {1.0, double(ref.ia), double(ref.ib)};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) normal[3 * i + j] += row[i] * row[j];
        rhs_x[i] += row[i] * Dot(ref).CentreX();
        rhs_y[i] += row[i] * Dot(ref).CentreY();
      }
    }
    std::array<double, 3> fit_x{}, fit_y{};
    if (!SolveLinear(3, normal.data(), rhs_x.data(), fit_x.data()) ||
        !SolveLinear(3, normal.data(), rhs_y.data(), fit_y.data())) {
      return;
    }
    cell.origin = {fit_x[0], fit_y[0]};
    cell.v = {fit_x[1], fit_y[1]};
    cell.w = {fit_x[2], fit_y[2]};
    cell.det = cell.w.y * cell.v.x - cell.v.y * cell.w.x;
    cell.valid = cell.v.x > kSmallestFittedStep && cell.w.x > kSmallestFittedStep && cell.det != 0;
  }

  // A loose speck on a free position of the fitted lattice belongs to it.
  void AdoptLooseDots(DotGridCell& cell) {
    const Basis fitted = {cell.v, cell.w, cell.det};
    std::erase_if(cell.looseDots, [&](DotRef& ref) {
      const CTVector p = Dot(ref).Centre() - cell.origin;
      ref.ia = static_cast<int>(std::floor(fitted.A(p) + 0.5));
      ref.ib = static_cast<int>(std::floor(fitted.B(p) + 0.5));
      if (!InTable(ref.ia, ref.ib) || Entry(ref.ia, ref.ib)) return false;
      Dot(ref).flags |= kDotAdopted;
      Entry(ref.ia, ref.ib) = &Dot(ref);
      cell.latticeDots.push_back(ref);
      return true;
    });
  }

  // A lattice that reaches the edge of its cell goes on into the neighbour that holds enough dots on period.
  void SpreadLatticeCells() {
    const int margin = image_.GetResolution().cx / kSpreadMarginPerDpi;
    for (int y = 0; y < ny_; ++y) {
      for (int x = 0; x < nx_; ++x) {
        DotGridCell& cell = *CellAt(x, y);
        if (cell.valid) continue;
        const auto reaches = [&](const DotGridCell* other, auto edge_test) {
          return other && other->valid && edge_test(*other);
        };
        const bool neighbours[] = {
            reaches(CellAt(x, y - 1), [&](const DotGridCell& o) { return o.dotRect.bottom > o.y1 - margin; }),
            reaches(CellAt(x, y + 1), [&](const DotGridCell& o) { return o.dotRect.top < o.y0 + margin; }),
            reaches(CellAt(x - 1, y), [&](const DotGridCell& o) { return o.dotRect.right > o.x1 - margin; }),
            reaches(CellAt(x + 1, y), [&](const DotGridCell& o) { return o.dotRect.left < o.x0 + margin; }),
        };
        for (const bool reached : neighbours) {
          if (!reached) continue;
          int on_period = static_cast<int>(
              std::ranges::count_if(cell.latticeDots, [&](const DotRef& ref) { return Dot(ref).Has(kDotOnPeriod); }));
          std::erase_if(cell.looseDots, [&](const DotRef& ref) {
            if (!Dot(ref).Has(kDotOnPeriod)) return false;
            cell.latticeDots.push_back(ref);
            ++on_period;
            return true;
          });
          if (on_period >= kFewestSpreadDots) cell.spread = true;
        }
      }
    }
    for (DotGridCell& cell : cells_) cell.valid = cell.valid || cell.spread;
  }

  bool MarkLatticeCells(CImage& noise_map, uint8_t level) const {
    bool any = false;
    const ImageWriteLock writing(noise_map);
    for (const DotGridCell& cell : cells_) {
      if (!cell.valid) continue;
      any = true;
      if (!writing || IsEmpty(cell.dotRect)) continue;
      const int bottom = std::min(cell.dotRect.bottom / 8, noise_map.Height() - 1);
      const int right = std::min(cell.dotRect.right / 8, noise_map.Width() - 1);
      for (int y = cell.dotRect.top / 8; y <= bottom; ++y) {
        for (int x = cell.dotRect.left / 8; x <= right; ++x) noise_map.Row(y)[x] = level;
      }
    }
    return any;
  }

  DotRows& rows_;
  const CImage& image_;
  int nx_ = 0, ny_ = 0;
  std::vector<DotGridCell> cells_;
  Basis basis_{};
  int rows_count_ = 0, cols_ = 0, b0_ = 0, b1_ = 0;
  std::vector<PeriodicDot*> table_;
};

// Clears the 8-connected object at a dot's seed; a dot is a whole small component, so its box holds it.
void EraseDot(CImage& image, const PeriodicDot& dot) {
  const RECT box = Intersection(RECT{dot.x, dot.y, dot.x + dot.w, dot.y + dot.h}, image.Bounds());
  const POINT seed = {dot.x + dot.seed, dot.y};
  if (!Contains(box, seed) || !IsBitSet(image.Row(seed.y), seed.x)) return;
  std::vector<POINT> stack = {seed};
  ClearRowBit(image.Row(seed.y), seed.x);
  while (!stack.empty()) {
    const POINT p = stack.back();
    stack.pop_back();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const POINT q = {p.x + dx, p.y + dy};
        if (!Contains(box, q) || !IsBitSet(image.Row(q.y), q.x)) continue;
        ClearRowBit(image.Row(q.y), q.x);
        stack.push_back(q);
      }
    }
  }
}

RECERR DotGrid::Erase(CImage& image) const {
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  for (int y = 0; y < ny_; ++y) {
    for (int x = 0; x < nx_; ++x) {
      const DotGridCell& cell = cells_[static_cast<size_t>(y) * nx_ + x];
      const DotGridCell* above = y > 0 ? &cells_[static_cast<size_t>(y - 1) * nx_ + x] : nullptr;
      // The top rows of a cell under a lattice that reaches its bottom go with it.
      const bool continues_above = above && above->valid && above->dotRect.bottom >= above->y1 - kBorderRows;
      for (const DotRef& ref : cell.latticeDots) {
        const PeriodicDot& dot = Dot(ref);
        if (cell.valid || (continues_above && dot.y + dot.h / 2 - cell.y0 < kBorderRows)) EraseDot(image, dot);
      }
    }
  }
  return REC_OK;
}

}  // namespace

bool FitAndRemoveDotLattice(DotRows& rows, CImage& image, CImage& noise_map, uint8_t level) {
  if (image.Width() == 0 || image.Height() == 0 || rows.dots.empty()) return false;
  DotGrid grid(rows, image);
  if (!grid.Fit(noise_map, level)) return false;
  return !Failed(grid.Erase(image));
}

}  // namespace velmora
