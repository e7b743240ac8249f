// Means that leave out the smallest and the largest samples. They keep 32 of each and only the sum of the rest, so they
// never allocate and never trim more than 32 at an end.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace velmora {

template <class Sample, class Sum>
class TrimmedSamples {
 public:
  void Init() { count_ = middle_count_ = 0, middle_sum_ = 0; }
  void Add(Sample sample);
  TrimmedSamples& operator+=(TrimmedSamples other);
  int Count() const { return count_; }
  /// The smallest sample, 0 without samples.
  Sample Smallest() const { return count_ > 0 ? ends_[0] : Sample{}; }

 protected:
  /// How many samples to drop at each end.
  struct Trim {
    int low, high;
  };

  Trim TrimFor(int percent, int minimum) const;
  Trim TrimFor(int low_percent, int low_minimum, int high_percent, int high_minimum) const;
  /// The samples that survive, other than those that went into the middle sum.
  std::span<const Sample> Kept(Trim trim) const;
  int CountOf(Trim trim) const { return middle_count_ + static_cast<int>(Kept(trim).size()); }
  Sum SumOf(Trim trim) const;

  Sum middle_sum_ = 0;
  int middle_count_ = 0;

 private:
  static constexpr int kEndSize = 32;

  int count_ = 0;
  std::array<Sample, 2 * kEndSize> ends_{};  // ascending
};

extern template class TrimmedSamples<int, int64_t>;
extern template class TrimmedSamples<double, double>;

/// Each end loses `percent` of the samples, or `minimum` if that is more; one sample always stays. Without samples
/// every result is 0.
class CMean : public TrimmedSamples<int, int64_t> {
 public:
  int Get(int percent, int minimum) const { return Mean(TrimFor(percent, minimum)); }
  int Get(int low_percent, int low_minimum, int high_percent, int high_minimum) const {
    return Mean(TrimFor(low_percent, low_minimum, high_percent, high_minimum));
  }

  /// As Get, with the mean absolute deviation and the number of samples that counted.
  int GetDisp(int percent, int minimum, int& dispersion, int& used) const {
    return MeanAndDispersion(TrimFor(percent, minimum), dispersion, used);
  }
  int GetDisp(int low_percent, int low_minimum, int high_percent, int high_minimum, int& dispersion, int& used) const {
    return MeanAndDispersion(TrimFor(low_percent, low_minimum, high_percent, high_minimum), dispersion, used);
  }

 private:
  int Mean(Trim trim) const;
  int MeanAndDispersion(Trim trim, int& dispersion, int& used) const;
};

/// CMean for real numbers.
class CMeanf : public TrimmedSamples<double, double> {
 public:
  double Get(int percent, int minimum) const { return Mean(TrimFor(percent, minimum)); }
  double Get(int low_percent, int low_minimum, int high_percent, int high_minimum) const {
    return Mean(TrimFor(low_percent, low_minimum, high_percent, high_minimum));
  }

 private:
  double Mean(Trim trim) const;
};

}  // namespace velmora
