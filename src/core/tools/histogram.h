#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

/// A histogram of small values such as run lengths and heights; those outside 0 to 127 count at the nearer end.
class CHist {
 public:
  static constexpr int kBins = 128;

  void Init() { *this = CHist(); }
  /// A count below 1 adds nothing.
  void Add(int value, int count = 1);

  int operator[](int bin) const { return bins_[bin]; }
  int Total() const { return total_; }
  /// The smallest (largest) count and the lowest bin that holds it. Without samples: bin 0 and -1 (0).
  int GetMin(int& bin) const;
  int GetMax(int& bin) const;
  /// The mean value, rounded; 0 without samples.
  int GetMean() const;

 private:
  std::array<int, kBins> bins_{};
  int total_ = 0;
};

/// A histogram over a range of integers. A statistic that has too few samples is 0, a mode kNoMode.
class HISTOGRAM {
 public:
  static constexpr int kNoMode = -INT32_MAX;

  HISTOGRAM() = default;
  HISTOGRAM(int low, int high) { set_min_max(low, high); }

  /// Empties the histogram and gives it a bucket for each value from `low` to `high`.
  void set_min_max(int low, int high);
  void clear();

  /// These take a value outside the range as the nearer end; get_count gives 0 for it.
  void add(int value, int count = 1);
  int count(int value) const { return buckets_[index_of(value)]; }
  int get_count(int value) const { return value < min_ || value > max_ ? 0 : count(value); }
  int total_count() const { return total_; }

  float mean() const;
  /// The population standard deviation.
  float sd() const;
  /// The deviation from `mean` of the samples that are not above (below) it.
  float left_sd(float mean) const;
  float right_sd(float mean) const;

  /// Over the buckets from `from` to `to`, rounded outward; a window no wider than 1 is widened.
  int range_count(float from, float to) const;
  float range_mean(float from, float to) const;
  float range_sd(float from, float mean, float to) const;

  /// The sample of a rank, counted from 0 and interpolated.
  float nth_item(float rank) const;
  float fractile(float fraction) const { return nth_item(static_cast<float>(total_ - 1) * fraction); }
  float median() const { return fractile(0.5f); }

  /// The most frequent value, the lowest of equals.
  int mode() const;
  /// The value that follows `value` in the order of frequency. The first bucket never does.
  int next_mode(int value) const;
  /// The middle of the peak nearest the median, of those nearly as high as the mode.
  int modian() const;

 private:
  /// Bucket indexes, both included.
  struct Window {
    int first, last;
  };

  int index_of(double value) const;
  Window whole() const { return {0, max_ - min_}; }
  Window window(float from, float to) const;
  int count_in(Window window) const;
  int64_t sum_in(Window window) const;
  float deviation_in(Window window, float mean) const;
  int value_of_rank(int rank) const;
  int climb(int index, int step) const;

  int min_ = 0, max_ = 0, total_ = 0;
  std::vector<int> buckets_ = std::vector<int>(1);
};

}  // namespace velmora
