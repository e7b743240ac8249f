// Fits a straight line to one edge of a band, ignoring serifs, dents and letters that touch it.
#pragma once

#include <vector>

#include "imaging/lines/band.h"

namespace velmora {

struct EdgeFit {
  double At(double along) const { return slope * along + intercept; }

  double slope = 0;
  double intercept = 0;
  int support = 0;  // the length of the edge that agrees with the line
};

struct EdgeSegment {
  double Slope() const { return dy / dx; }
  double MiddleX() const { return x0 + dx / 2; }
  double MiddleY() const { return y0 + dy / 2; }

  double dx = 0, dy = 0;
  double x0 = 0, y0 = 0;
};

// Keeps its working memory from one fit to the next.
class EdgeFitter {
 public:
  // `edge` is the top or the bottom; the first column lies at `x_origin`. Only the pieces are looked at.
  EdgeFit FitEdgeProfile(Columns columns, int ColumnExtent::*edge, int x_origin, std::span<const Piece> pieces);

 private:
  std::vector<EdgeSegment> chain_;
  std::vector<EdgeSegment> segments_;
};

}  // namespace velmora
