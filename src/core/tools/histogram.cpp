/*
 * Counts integer values in buckets and derives means, deviations, ranks and peaks from the counts
 * alone. CHist has a fixed number of bins, while set_min_max gives HISTOGRAM its range and drops
 * what was counted. In both, a value outside the range lands in the nearest end bucket and counts
 * as that end's value. The range statistics turn their limits into a window of bucket indices and
 * sum over it; the rank and peak methods rely on total_ matching the sum of the buckets.
 */
#include "core/tools/histogram.h"

#include <algorithm>
#include <cmath>

namespace velmora {

void CHist::Add(int value, int count) {
  if (count < 1) return;
  bins_[std::clamp(value, 0, kBins - 1)] += count;
  total_ += count;
}

int CHist::GetMin(int& bin) const {
  // The first of equal bins wins; the bin is set even for an empty histogram, whose result is -1.
  bin = static_cast<int>(std::ranges::min_element(bins_) - bins_.begin());
  return total_ == 0 ? -1 : bins_[bin];
}

int CHist::GetMax(int& bin) const {
  bin = static_cast<int>(std::ranges::max_element(bins_) - bins_.begin());
  return bins_[bin];
}

int CHist::GetMean() const {
  int64_t sum = 0;
  for (int bin = 0; bin < kBins; ++bin) sum += int64_t{bin} * bins_[bin];
  // Adding half the total rounds to the nearest bin: one count each in bins 1 and 2 give (3 + 1) /
  // 2 = 2.
  return total_ == 0 ? 0 : static_cast<int>((sum + total_ / 2) / total_);
}

void HISTOGRAM::set_min_max(int low, int high) {
  high = std::max(low, high);
  // Both ends belong to the range, hence the + 1; the difference is taken in 64 bits because that
  // of two ints may overflow.
  buckets_.assign(int64_t{high} - low + 1, 0);
  min_ = low;
  max_ = high;
  total_ = 0;
}

void HISTOGRAM::clear() { set_min_max(min_, max_); }

int HISTOGRAM::index_of(double value) const {
  // Limits the value while it is still a double, so the cast stays in range. The fraction is
  // dropped: 12.7 with a minimum of 10 gives index 2.
  return value > min_ ? static_cast<int>(std::min<double>(value, max_) - min_) : 0;
}

void HISTOGRAM::add(int value, int count) {
  buckets_[index_of(value)] += count;
  total_ += count;
}

int HISTOGRAM::count_in(Window window) const {
  int count = 0;
  for (int i = window.first; i <= window.last; ++i) count += buckets_[i];
  return count;
}

int64_t HISTOGRAM::sum_in(Window window) const {
  int64_t sum = 0;
  for (int i = window.first; i <= window.last; ++i) sum += int64_t{buckets_[i]} * (min_ + i);
  return sum;
}

// Measures around the given mean, which need not be that of the window.
float HISTOGRAM::deviation_in(Window window, float mean) const {
  const int count = count_in(window);
  if (total_ < 2 || count == 0) return 0;
  double squares = 0;
  for (int i = window.first; i <= window.last; ++i) {
    const double difference = mean - static_cast<float>(min_ + i);
    squares += buckets_[i] * difference * difference;
  }
  return static_cast<float>(std::sqrt(squares / count));
}

float HISTOGRAM::mean() const {
  return total_ < 1 ? 0 : static_cast<float>(sum_in(whole())) / static_cast<float>(total_);
}

// From the sums of the values and of their squares, so that the mean's rounding to a float does not enter it.
float HISTOGRAM::sd() const {
  if (total_ < 2) return 0;
  const double sum = static_cast<double>(sum_in(whole()));
  double squares = 0;
  for (int i = 0; i <= whole().last; ++i) squares += buckets_[i] * (static_cast<double>(min_ + i) * (min_ + i));
  // For the values 2 and 4 this is 20 - 6 * 6 / 2 = 2, and the deviation is sqrt(2 / 2) = 1.
  // Rounding can push it just below 0, which the next line turns into 0.
  const double centred = squares - sum * sum / total_;
  return centred < 0 ? 0 : static_cast<float>(std::sqrt(centred / total_));
}

float HISTOGRAM::left_sd(float mean) const {
  // A whole-number mean has its own bucket counted here and in right_sd; 4.5 splits the buckets
  // into up to 4 and from 5.
  return static_cast<double>(mean) < min_ ? 0 : deviation_in({0, index_of(std::floor(mean))}, mean);
}

float HISTOGRAM::right_sd(float mean) const {
  return static_cast<double>(mean) > max_ ? 0 : deviation_in({index_of(std::ceil(mean)), whole().last}, mean);
}

// Widens the limits to whole values, 2.3 to 5.6 becoming 2 to 6. Limits no more than 1 apart get
// extra room instead: 4 to 4 becomes 3 to 5.
HISTOGRAM::Window HISTOGRAM::window(float from, float to) const {
  if (to - from > 1) return {index_of(std::floor(from)), index_of(std::ceil(to))};
  return {index_of(std::floor(to - 1)), index_of(std::ceil(from + 1))};
}

int HISTOGRAM::range_count(float from, float to) const { return total_ < 2 ? 0 : count_in(window(from, to)); }

float HISTOGRAM::range_mean(float from, float to) const {
  const int count = range_count(from, to);
  return count == 0 ? 0 : static_cast<float>(static_cast<double>(sum_in(window(from, to))) / count);
}

float HISTOGRAM::range_sd(float from, float mean, float to) const { return deviation_in(window(from, to), mean); }

int HISTOGRAM::value_of_rank(int rank) const {
  int index = 0;
  // Stops at the first bucket whose running count exceeds the rank, which counts from 0. With
  // counts 2, 0, 3, rank 1 is in the first bucket and rank 2 in the third.
  for (int passed = buckets_[0]; passed <= rank && index < whole().last;) passed += buckets_[++index];
  return min_ + index;
}

float HISTOGRAM::nth_item(float rank) const {
  if (total_ < 1) return 0;
  // Written as a negation so that a NaN rank ends here too, before the cast to int.
  if (!(rank >= 0)) return static_cast<float>(min_);
  if (static_cast<double>(rank) >= total_) return static_cast<float>(max_);
  const int whole_rank = static_cast<int>(rank);
  const auto value = static_cast<float>(value_of_rank(whole_rank));
  // The neighbour is capped at the last rank. With 10 and 20 counted once each, rank 0.5 gives 10
  // + 0.5 * 10 = 15.
  const auto next_value = static_cast<float>(value_of_rank(std::min(whole_rank + 1, total_ - 1)));
  return value + (rank - static_cast<float>(whole_rank)) * (next_value - value);
}

int HISTOGRAM::mode() const {
  return total_ < 1 ? kNoMode : min_ + static_cast<int>(std::ranges::max_element(buckets_) - buckets_.begin());
}

int HISTOGRAM::next_mode(int value) const {
  if (total_ < 1 || value < min_ || value > max_) return mode();
  const int given = value - min_;
  int best = 0;
  for (int i = 1; i <= whole().last; ++i) {
    // Buckets are ranked by falling count, and equal counts by rising value: with counts 0, 5, 7,
    // 5 from value 0 on, 2 is followed by 1 and then by 3.
    const bool follows = buckets_[i] < buckets_[given] || (buckets_[i] == buckets_[given] && i > given);
    if (follows && (best == 0 || buckets_[i] > buckets_[best])) best = i;
  }
  return best == 0 ? kNoMode : min_ + best;
}

// Walks uphill from a bucket and returns the value in the middle of the plateau at the top.
int HISTOGRAM::climb(int index, int step) const {
  int plateau_start = index;
  for (int next = index + step; next >= 0 && next <= whole().last && buckets_[next] >= buckets_[index]; next += step) {
    if (buckets_[next] > buckets_[index]) plateau_start = next;
    index = next;
  }
  // For counts 1, 4, 4, 4, 2 and a climb from index 0 to the right, the plateau runs from 1 to 3
  // and the middle is 2.
  return min_ + (plateau_start + index) / 2;
}

int HISTOGRAM::modian() const {
  constexpr float kPeakTolerance = 0.1f;  // how far below the mode's count a peak may be, as a share of it
  if (total_ < 1) return kNoMode;
  const int highest = count(mode());
  // A highest count of 55 gives 49; the minimum of 1 keeps empty buckets from passing as peaks.
  const int threshold = std::max(1, static_cast<int>((1 - kPeakTolerance) * static_cast<float>(highest)));
  const int start = index_of(std::trunc(median()));
  // Needs no end condition, since the mode's own bucket reaches the threshold. At equal distance
  // from the median the higher value is tried first, and the climb leads on away from the median.
  for (int distance = 0;; ++distance) {
    for (const int step : {1, -1}) {
      const int index = start + step * distance;
      if (index >= 0 && index <= whole().last && buckets_[index] >= threshold) return climb(index, step);
    }
  }
}

}  // namespace velmora
