/*
 * Widens lines to twice, one and a half times or three times their pixels, and computes new rows
 * between existing ones. For the filtered widths the mode and the thresholds select a pair of
 * weights, their size selects the width of the sums, and Interpolate then places old and new
 * pixels. The linear versions use the same placement with a plain mean. The row filters use the
 * same weight pairs, but across four rows. Weights are looked up anew for each call, and the wider
 * line must not overlap its source.
 */
#include "image/kernels/resolution.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "image/kernels/gray.h"

namespace velmora {

// Decides when the mode names no filter set: nonzero takes the first set, zero the mild one.
INT_THRESHOLD img_bin_resEnhRunCharsizedet("img_bin_resEnhRunCharsizedet", 1);

namespace {

// Each weight of a pair applies to two samples and the sum is divided by 16, so a pair must add up
// to 8 to keep flat areas unchanged, as -3 + 11 does.
INT_THRESHOLD res_double_filt1_w1("res_double_filt1_w1", -3);
INT_THRESHOLD res_double_filt1_w2("res_double_filt1_w2", 11);
INT_THRESHOLD res_double_filt2_w1("res_double_filt2_w1", -5);
INT_THRESHOLD res_double_filt2_w2("res_double_filt2_w2", 13);
INT_THRESHOLD res_1andhalf_filt1_w1("res_1andhalf_filt1_w1", -3);
INT_THRESHOLD res_1andhalf_filt1_w2("res_1andhalf_filt1_w2", 11);
INT_THRESHOLD res_1andhalf_filt2_w1("res_1andhalf_filt2_w1", -5);
INT_THRESHOLD res_1andhalf_filt2_w2("res_1andhalf_filt2_w2", 13);

constexpr FilterWeights kMildFilter = {-1, 9};
constexpr FilterWeights kMeanFilter = {0, 8};
constexpr int kTripleDivisor = 81;

FilterWeights ChooseFilter(unsigned mode, FilterWeights first, FilterWeights second) {
  // The first set wins if both bits are given.
  if (mode & kFilterSet1) return first;
  if (mode & kFilterSet2) return second;
  return img_bin_resEnhRunCharsizedet != 0 ? first : kMildFilter;
}

// These give the new sample between `sample` and the same channel of the next pixel.

template <int kChannels>
uint8_t MeanUp(const uint8_t* sample) {
  // Rounds halves up: 10 and 13 give 12, where MeanDown gives 11.
  return static_cast<uint8_t>((sample[0] + sample[kChannels] + 1) / 2);
}

template <int kChannels>
uint8_t MeanDown(const uint8_t* sample) {
  return static_cast<uint8_t>((sample[0] + sample[kChannels]) / 2);
}

// With weights this small no weighted sum of bytes leaves 16 bits, and sums of that width are formed eight or sixteen
// at a time where those of 32 bits are formed four at a time.
constexpr int kLargestSixteenBitWeights = 64;

bool FitsSixteenBits(FilterWeights weights) {
  const auto small = [](int weight) {
    return weight >= -kLargestSixteenBitWeights && weight <= kLargestSixteenBitWeights;
  };
  // The largest sum is 64 * 2 * 255 + 8 = 32648, which still fits. The single limits are tested
  // first, so that neither std::abs nor the addition can overflow.
  return small(weights.inner) && small(weights.outer) &&
         std::abs(weights.inner) + std::abs(weights.outer) <= kLargestSixteenBitWeights;
}

template <int kChannels, typename Sum>
auto Filtered(FilterWeights weights) {
  const auto inner_weight = static_cast<Sum>(weights.inner), outer_weight = static_cast<Sum>(weights.outer);
  // Reads from one pixel before the sample to two after it, so it may only be used where all four
  // exist. With an inner weight of 11 and an outer one of -3, the samples 0, 0, 255, 255 give
  // (2805 - 765 + 8) >> 4 = 128. A peak such as 0, 255, 255, 0 overshoots to 351 and is clamped.
  return [=](const uint8_t* sample) {
    const auto inner = static_cast<Sum>(sample[0] + sample[kChannels]);
    const auto outer = static_cast<Sum>(sample[-kChannels] + sample[2 * kChannels]);
    return ClampToByte(static_cast<Sum>(inner * inner_weight + outer * outer_weight + 8) >> 4);
  };
}

// Puts a new pixel into every `kStep`th gap of the source: by `between`, or by `at_ends` where the gap has no second
// neighbour on one side. A last pixel that opens no gap fills what is left of the line.
template <int kChannels, int kStep, class Between, class AtEnds>
void Interpolate(uint8_t* line, const uint8_t* source, int count, Between between, AtEnds at_ends) {
  if (count < 1) return;
  // Writes the pixel before the gap, then the new one. With a step of 2 the pixel after the gap
  // follows, since no later gap would copy it.
  const auto widen = [=](ptrdiff_t gap, auto new_sample) {
    const uint8_t* from = source + gap * kStep * kChannels;
    uint8_t* to = line + gap * (kStep + 1) * kChannels;
    for (int channel = 0; channel < kChannels; ++channel) {
      to[channel] = from[channel];
      to[kChannels + channel] = new_sample(from + channel);
      if constexpr (kStep == 2) to[2 * kChannels + channel] = from[kChannels + channel];
    }
  };
  // The number of new pixels that have a source pixel on both sides: count - 1 for a step of 1,
  // count / 2 for a step of 2.
  const ptrdiff_t gaps = (count + kStep - 2) / kStep;
  // The end of the gaps with two pixels after them, as gap * kStep + 2 must not exceed count - 1.
  // Five pixels at a step of 2 give 2 gaps and an end of 2, so the second gap can still use the
  // full filter.
  const ptrdiff_t inner_end = count < 3 ? 0 : (count - 3) / kStep + 1;
  if (gaps > 0) widen(0, at_ends);
  for (ptrdiff_t gap = 1; gap < inner_end; ++gap) widen(gap, between);
  // At most one gap is left here. The first test keeps gap 0 from being written twice.
  if (gaps > 1 && inner_end < gaps) widen(gaps - 1, at_ends);
  // With a step of 1 the last pixel is written twice, to reach 2 * count. With a step of 2 it is
  // written once if the count is odd and not at all if it is even.
  for (ptrdiff_t x = gaps * (kStep + 1); x < ptrdiff_t{count} + count / kStep; ++x) {
    std::copy_n(source + (count - ptrdiff_t{1}) * kChannels, kChannels, line + x * kChannels);
  }
}

// The filter between two pixels, in sums of 16 bits where the weights allow them.
template <int kChannels, int kStep>
void InterpolateFiltered(uint8_t* line, const uint8_t* source, int count, FilterWeights weights) {
  if (FitsSixteenBits(weights)) {
    // Both widths give the same bytes. The end gaps lack an outer neighbour and take the rounded
    // mean.
    return Interpolate<kChannels, kStep>(line, source, count, Filtered<kChannels, int16_t>(weights), MeanUp<kChannels>);
  }
  Interpolate<kChannels, kStep>(line, source, count, Filtered<kChannels, int>(weights), MeanUp<kChannels>);
}

template <int kChannels>
void Triple(uint8_t* line, const uint8_t* source, int count) {
  constexpr std::array<int, 4> kWeights = GetTripleFilterWeights();
  // One third of the way from `near` to `far`.
  const auto third = [=](int behind, int near, int far, int beyond) {
    const int sum = kWeights[0] * behind + kWeights[1] * near + kWeights[2] * far + kWeights[3] * beyond;
    // Adding half the divisor rounds to the nearest level.
    return ClampToByte((sum + kTripleDivisor / 2) / kTripleDivisor);
  };
  const auto widen = [=](ptrdiff_t x, auto column) {
    for (int channel = 0; channel < kChannels; ++channel) {
      const auto at = [=](int offset) { return source[column(x + offset) * kChannels + channel]; };
      uint8_t* to = line + 3 * x * kChannels + channel;
      // The left sample leans towards the previous pixel, so the neighbours are passed in mirrored
      // order and one set of weights serves both sides.
      to[0] = third(at(1), at(0), at(-1), at(-2));
      to[kChannels] = at(0);
      to[2 * kChannels] = third(at(-1), at(0), at(1), at(2));
    }
  };
  // Near the ends the missing neighbours repeat the outermost pixel: at x = 0 the offsets -1 and
  // -2 both read pixel 0.
  const auto nearest = [=](ptrdiff_t x) { return std::clamp<ptrdiff_t>(x, 0, count - 1); };
  ptrdiff_t x = 0;
  for (; x < std::min(count, 2); ++x) widen(x, nearest);
  // The filter reaches two pixels to either side, so only columns with two neighbours on both
  // sides can do without the clamp.
  for (; x < count - 2; ++x) widen(x, [](ptrdiff_t inside) { return inside; });
  for (; x < count; ++x) widen(x, nearest);
}

void FilterRows(const uint8_t* r0, const uint8_t* r1, uint8_t* line, const uint8_t* r2, const uint8_t* r3, int bytes,
                FilterWeights weights) {
  if (FitsSixteenBits(weights)) {
    const auto inner = static_cast<int16_t>(weights.inner), outer = static_cast<int16_t>(weights.outer);
    for (int i = 0; i < bytes; ++i) {
      const auto near = static_cast<int16_t>(r1[i] + r2[i]), far = static_cast<int16_t>(r0[i] + r3[i]);
      const auto sum = static_cast<int16_t>(near * inner + far * outer);
      // The fraction is dropped, unlike in Filtered: 0, 0, 255, 255 with weights 11 and -3 give
      // 2040 >> 4 = 127 here and 128 there.
      line[i] = ClampToByte(sum >> 4);
    }
    return;
  }
  for (int i = 0; i < bytes; ++i) {
    line[i] = ClampToByte(((r1[i] + r2[i]) * weights.inner + (r0[i] + r3[i]) * weights.outer) >> 4);
  }
}

}  // namespace

FilterWeights ImgDupGetFilterWeights(unsigned mode) {
  return ChooseFilter(mode, {res_double_filt1_w1, res_double_filt1_w2}, {res_double_filt2_w1, res_double_filt2_w2});
}

FilterWeights ImgDupGetFilterWeights15(unsigned mode) {
  // The plain mean applies only if neither filter set is requested as well.
  if ((mode & (kFilterSet1 | kFilterSet2 | kFilterPlainMean)) == kFilterPlainMean) return kMeanFilter;
  return ChooseFilter(mode, {res_1andhalf_filt1_w1, res_1andhalf_filt1_w2},
                      {res_1andhalf_filt2_w1, res_1andhalf_filt2_w2});
}

void ResFilterLine8(uint8_t* line, const uint8_t* source, int count, unsigned mode) {
  InterpolateFiltered<1, 1>(line, source, count, ImgDupGetFilterWeights(mode));
}

void ResFilterLine24(uint8_t* line, const uint8_t* source, int count, unsigned mode) {
  InterpolateFiltered<3, 1>(line, source, count, ImgDupGetFilterWeights(mode));
}

void ResFilterLine8B(uint8_t* line, const uint8_t* source, int count, unsigned mode) {
  // A step of 2 makes three pixels out of two, so the line needs count + count / 2 pixels.
  InterpolateFiltered<1, 2>(line, source, count, ImgDupGetFilterWeights15(mode));
}

void ResFilterLine24B(uint8_t* line, const uint8_t* source, int count, unsigned mode) {
  InterpolateFiltered<3, 2>(line, source, count, ImgDupGetFilterWeights15(mode));
}

void TripleLine8(uint8_t* line, const uint8_t* source, int count) { Triple<1>(line, source, count); }

void TripleLine24(uint8_t* line, const uint8_t* source, int count) { Triple<3>(line, source, count); }

void DoubleLine8Linear(uint8_t* line, const uint8_t* source, int count) {
  // A mean needs no outer neighbours, so the end gaps are treated like the others.
  Interpolate<1, 1>(line, source, count, MeanDown<1>, MeanDown<1>);
}

void DoubleLine24Linear(uint8_t* line, const uint8_t* source, int count) {
  Interpolate<3, 1>(line, source, count, MeanDown<3>, MeanDown<3>);
}

void Line8OneAndHalfLinear(uint8_t* line, const uint8_t* source, int count) {
  Interpolate<1, 2>(line, source, count, MeanDown<1>, MeanDown<1>);
}

void AverageLines(const uint8_t* above, uint8_t* line, const uint8_t* below, int bytes) {
  for (int i = 0; i < bytes; ++i) line[i] = static_cast<uint8_t>((above[i] + below[i]) / 2);
}

void ResFilter4RowsA(const uint8_t* r0, const uint8_t* r1, uint8_t* line, const uint8_t* r2, const uint8_t* r3,
                     int bytes, unsigned mode) {
  // This one takes the weights for one and a half times the size and ResFilter4RowsB those for
  // doubling, while among the line filters the names ending in B are the ones for one and a half.
  FilterRows(r0, r1, line, r2, r3, bytes, ImgDupGetFilterWeights15(mode));
}

void ResFilter4RowsB(const uint8_t* r0, const uint8_t* r1, uint8_t* line, const uint8_t* r2, const uint8_t* r3,
                     int bytes, unsigned mode) {
  FilterRows(r0, r1, line, r2, r3, bytes, ImgDupGetFilterWeights(mode));
}

}  // namespace velmora
