// The small dots of a page as rows and as a lattice: what the row finding hands to the lattice fit.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/transform/plane.h"
#include "image/image.h"

namespace velmora {

// The side of the square cells in which a lattice is fitted on its own.
inline constexpr int kDotCellSide = 64;

enum DotFlag : uint8_t {
  kDotOnLine = 0x01,       // on a dotted line
  kDotPeriodLeft = 0x10,   // its left neighbour lies one period away
  kDotPeriodRight = 0x20,  // its right neighbour lies one period away
  kDotOnPeriod = 0x40,     // a whole number of periods from a neighbour in its row
  kDotAdopted = 0x80,      // a loose speck that stands on a free lattice position
};

struct PeriodicDot {
  uint16_t x, y;
  uint8_t seed;  // the first black pixel of its top row, from x
  uint8_t w, h;
  uint8_t flags = 0;
  uint16_t cell;

  double CentreX() const { return x + w / 2.0; }
  double CentreY() const { return y + h / 2.0; }
  CTVector Centre() const { return {CentreX(), CentreY()}; }
  bool Has(DotFlag flag) const { return (flags & flag) != 0; }
};

enum DotChainFlag : uint32_t {
  kChainClosed = 0x1,
  kChainDotted = 0x2,
  kChainIsolated = 0x4,
  kChainLineAbove = 0x20,
  kChainLineBelow = 0x40,
  kChainNoOwnLine = 0x80,  // its own line is too short to trust: it takes the mean slope
};

// A row of dots from left to right; the dots are indexes into the page's dots.
struct DotChain {
  std::vector<int> dots;
  int x0 = 0, top = 0, x1 = 0, bottom = 0;
  double pos = 0;  // the top of its last dot, while rows are built
  uint32_t flags = 0;
  int count = 0;            // dots when the row was finished
  CTLine line = {1, 0, 0};  // a·x + b·y = c
  float key = 0;            // y at x = 0 of a line of the mean slope through its middle

  bool Has(DotChainFlag flag) const { return (flags & flag) != 0; }
  double YAt(double x) const { return (line.c - line.a * x) / line.b; }
};

// What the rows tell of the lattice: the period along a row, the mean slope of the rows and the shift from a dot to
// the corresponding dot of the next row.
struct DotRows {
  std::vector<PeriodicDot> dots;
  std::vector<DotChain> lines;  // the dotted lines, by key
  std::vector<int> loose;       // the dots on no dotted line
  double period = 0;
  double slope = 0;
  CTVector shift;
};

// Fits the lattice in each cell of the page, marks its blocks with `level` in the noise map and erases its dots from
// the image. False when no cell holds a lattice.
bool FitAndRemoveDotLattice(DotRows& rows, CImage& image, CImage& noise_map, uint8_t level);

}  // namespace velmora
