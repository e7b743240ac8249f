#include "core/tools/trimmed_mean.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace velmora {
namespace {

int64_t TrimmedAtOneEnd(int count, int percent, int minimum) {
  return std::clamp<int64_t>(int64_t{percent} * count / 100, std::max(minimum, 0), INT32_MAX);
}

}  // namespace

template <class Sample, class Sum>
void TrimmedSamples<Sample, Sum>::Add(Sample sample) {
  // Fills the vacant place, shifting whichever neighbours are in the way of the order.
  const auto insert = [&](int vacant, int held) {
    for (; vacant > 0 && ends_[vacant - 1] > sample; --vacant) ends_[vacant] = ends_[vacant - 1];
    for (; vacant + 1 < held && ends_[vacant + 1] < sample; ++vacant) ends_[vacant] = ends_[vacant + 1];
    ends_[vacant] = sample;
  };
  if (++count_ <= 2 * kEndSize) return insert(count_ - 1, count_);

  ++middle_count_;
  if (sample < ends_[kEndSize - 1] || sample > ends_[kEndSize]) {
    const int displaced = sample < ends_[kEndSize - 1] ? kEndSize - 1 : kEndSize;
    middle_sum_ += ends_[displaced];
    insert(displaced, 2 * kEndSize);
  } else {
    middle_sum_ += sample;
  }
}

template <class Sample, class Sum>
TrimmedSamples<Sample, Sum>& TrimmedSamples<Sample, Sum>::operator+=(TrimmedSamples other) {
  for (const Sample sample : other.Kept({0, 0})) Add(sample);
  middle_sum_ += other.middle_sum_;
  middle_count_ += other.middle_count_;
  count_ += other.middle_count_;
  return *this;
}

template <class Sample, class Sum>
auto TrimmedSamples<Sample, Sum>::TrimFor(int percent, int minimum) const -> Trim {
  return TrimFor(percent, minimum, percent, minimum);
}

template <class Sample, class Sum>
auto TrimmedSamples<Sample, Sum>::TrimFor(int low_percent, int low_minimum, int high_percent, int high_minimum) const
    -> Trim {
  if (count_ == 0) return {0, 0};
  int64_t low = TrimmedAtOneEnd(count_, low_percent, low_minimum);
  int64_t high = TrimmedAtOneEnd(count_, high_percent, high_minimum);
  if (const int64_t both = low + high; both >= count_) {
    low = low * (count_ - 1) / both;
    high = high * (count_ - 1) / both;
  }
  const int64_t limit = middle_count_ > 0 ? kEndSize : count_;
  return {static_cast<int>(std::min(low, limit)), static_cast<int>(std::min(high, limit))};
}

template <class Sample, class Sum>
std::span<const Sample> TrimmedSamples<Sample, Sum>::Kept(Trim trim) const {
  return std::span(ends_).subspan(trim.low, count_ - middle_count_ - trim.low - trim.high);
}

template <class Sample, class Sum>
Sum TrimmedSamples<Sample, Sum>::SumOf(Trim trim) const {
  const std::span<const Sample> kept = Kept(trim);
  return std::accumulate(kept.begin(), kept.end(), middle_sum_);
}

template class TrimmedSamples<int, int64_t>;
template class TrimmedSamples<double, double>;

int CMean::Mean(Trim trim) const {
  const int used = CountOf(trim);
  return used == 0 ? 0 : static_cast<int>((SumOf(trim) + used / 2) / used);
}

int CMean::MeanAndDispersion(Trim trim, int& dispersion, int& used) const {
  const int64_t mean = Mean(trim);
  // Only the sum of the middle samples is known, so they deviate as one lump.
  int64_t deviation = std::abs(middle_sum_ - middle_count_ * mean);
  for (const int sample : Kept(trim)) deviation += std::abs(sample - mean);
  used = CountOf(trim);
  dispersion = used == 0 ? 0 : static_cast<int>((deviation + used / 2) / used);
  return static_cast<int>(mean);
}

double CMeanf::Mean(Trim trim) const { return Count() == 0 ? 0 : SumOf(trim) / CountOf(trim); }

}  // namespace velmora
