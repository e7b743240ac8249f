// Least-squares fits of y as a function of x that can refuse points far from an expected curve. They keep running sums
// only, so points come and go in constant time.
#pragma once

#include <array>
#include <limits>
#include <optional>

namespace velmora {

/// Fits y = slope * x + offset.
class CLMS {
 public:
  void Init() { *this = CLMS(); }
  /// From now on, points farther than `tolerance` above or below this line are refused.
  void Init(double slope, double offset, double tolerance);

  /// False for a refused point.
  bool Add(double x, double y) { return Accumulate(x, y, 1); }
  bool Sub(double x, double y) { return Accumulate(x, y, -1); }
  int Count() const { return count_; }

  /// False, with zeros, when the points do not spread in x.
  bool Calc(double& slope, double& offset) const;

 private:
  struct Filter {
    double slope, offset, tolerance;
  };

  bool Accumulate(double x, double y, int weight);

  double sum_xx_ = 0, sum_x_ = 0, sum_xy_ = 0, sum_y_ = 0;
  int count_ = 0;
  std::optional<Filter> filter_;
};

/// Fits y = a * x^3 + b * x^2 + c * x + d.
class CLMSP3 {
 public:
  /// The value of a coefficient that holds no fit.
  static constexpr double kNoFit = std::numeric_limits<double>::min();

  struct Cubic {
    double operator()(double x) const { return ((a * x + b) * x + c) * x + d; }
    double a = kNoFit, b = kNoFit, c = kNoFit, d = kNoFit;
  };
  enum class State { kNoFit, kFitted, kPointsChanged };

  /// Forgets the points and the fit; _Init keeps the filter, Init drops or replaces it.
  void _Init();
  void Init();
  void Init(double a, double b, double c, double d, double tolerance);
  /// With fewer points than this (4 at first), Calc fits a straight line.
  void SetMinimumCount(int count) { minimum_count_ = count; }

  /// False for a point that the filter refuses.
  bool Add(double x, double y) { return Accumulate(x, y, 1); }
  bool Sub(double x, double y) { return Accumulate(x, y, -1); }
  int Count() const { return count_; }

  /// False when the points do not determine the curve.
  bool Calc(bool linear_only) { return linear_only || count_ < minimum_count_ ? _CalcP1() : _CalcP3(); }
  bool _CalcP1();
  bool _CalcP3();

  const Cubic& Coefficients() const { return fit_; }
  State FitState() const { return state_; }

 private:
  struct Filter {
    Cubic curve;
    double tolerance;
  };

  bool Accumulate(double x, double y, int weight);
  bool SetFit(std::optional<Cubic> fit);

  std::array<double, 7> sum_x_{};   // of x to the power of the index
  std::array<double, 4> sum_xy_{};  // of those powers times y
  int count_ = 0;
  int minimum_count_ = 4;
  Cubic fit_;
  State state_ = State::kNoFit;
  std::optional<Filter> filter_;
};

}  // namespace velmora
