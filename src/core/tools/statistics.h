// Running sums over weighted samples in one, two and three dimensions. A result that the samples do not determine is 0.
#pragma once

#include "core/tools/coordinates.h"

namespace velmora {

class STAT_1D {
 public:
  void clear() { *this = STAT_1D(); }
  void add(double x, int weight = 1);
  void remove(double x) { add(x, -1); }

  int count() const { return count_; }
  double mean() const { return count_ == 0 ? 0 : x_ / count_; }
  /// The population standard deviation.
  double sd() const;

 private:
  int count_ = 0;
  double x_ = 0, xx_ = 0;
};

/// Fits the line y = m * x + c.
class LINLSQ {
 public:
  void clear() { *this = LINLSQ(); }
  void add(double x, double y, int weight = 1);
  void add(const LINLSQ& other);
  void remove(double x, double y) { add(x, y, -1); }

  int count() const { return count_; }
  double mean_x() const { return count_ < 1 ? 0 : x_ / count_; }
  double m() const;
  double c(double m) const { return count_ < 1 ? 0 : (y_ - m * x_) / count_; }
  /// The root of the mean squared vertical distance from the given line.
  double rms(double m, double c) const;
  /// The correlation coefficient; 1 when the points do not spread in x or in y.
  double spearman() const;
  /// The line that is nearest measured at right angles, and its point nearest the origin. When no direction is
  /// preferred, that is (0, 0) and the point is the centroid.
  void line_fit(F4COORD* direction, F4COORD* point) const;

 private:
  int count_ = 0;
  double x_ = 0, y_ = 0, xx_ = 0, xy_ = 0, yy_ = 0;
};

/// Fits the plane z = a * x + b * y + c.
class PLANELSQ {
 public:
  void clear() { *this = PLANELSQ(); }
  void add(double x, double y, double z, int weight = 1);
  void remove(double x, double y, double z) { add(x, y, z, -1); }

  int count() const { return count_; }
  double a() const { return slopes().a; }
  double b() const { return slopes().b; }
  double c(double a, double b) const { return count_ < 1 ? 0 : (z_ - a * x_ - b * y_) / count_; }
  double rms(double a, double b, double c) const;

 private:
  struct Slopes {
    double a = 0, b = 0;
  };
  Slopes slopes() const;

  int count_ = 0;
  double x_ = 0, y_ = 0, z_ = 0, xx_ = 0, xy_ = 0, yy_ = 0, xz_ = 0, yz_ = 0, zz_ = 0;
};

}  // namespace velmora
