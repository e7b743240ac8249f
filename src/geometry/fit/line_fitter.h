#pragma once

#include "geometry/transform/plane.h"

namespace velmora {

// Fits a straight line to weighted points by their perpendicular distances, so that steep lines fit as well as flat
// ones. Only sums are kept: a window can slide along a sequence of points and refit in constant time.
class CLMSX {
 public:
  void Init() { *this = CLMSX(); }
  // From now on only points within `distance` of the line, or of y = k·x + c, are accepted.
  void Init(const CTLine& line, double distance);
  void Init(double k, double c, double distance) { Init(CTLine{-k, 1, c}, distance); }

  // From now on only points within `distance` of `line` are accepted; the points so far are kept.
  void UseReference(const CTLine& line, double distance);
  bool UsesReference() const { return use_reference_; }

  // False when the point is refused. Sub takes back a point that was added with the same weight.
  bool Add(double x, double y, int weight = 1);
  bool Sub(double x, double y, int weight = 1) { return Add(x, y, -weight); }
  bool Add(const CTPoint& p, int weight = 1) { return Add(p.x, p.y, weight); }
  bool Sub(const CTPoint& p, int weight = 1) { return Add(p.x, p.y, -weight); }

  // The total weight.
  int Count() const { return count_; }
  // The weighted mean of the x of the points; 0 without points.
  double MeanX() const { return count_ != 0 ? sum_x_ / count_ : 0; }

  // False when the points give no direction; the line is then the horizontal through their mean.
  bool Calc(CTLine& line, double& angle) const;
  bool Calc(CTLine& line) const;
  // As y = k·x + c; false only for an exactly vertical line.
  bool Calc(double& k, double& c) const;

  // The mean squared distance of the points from the fitted line.
  double Dispersion() const;

 private:
  double sum_xx_ = 0, sum_x_ = 0, sum_xy_ = 0, sum_y_ = 0, sum_yy_ = 0;
  CTLine reference_{1, 0, 0};
  double reference_distance_ = 0;
  int count_ = 0;
  bool use_reference_ = false;
};

}  // namespace velmora
