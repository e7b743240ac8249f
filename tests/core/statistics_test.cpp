/*
 * Checks means, curve fits and histograms against results that can be worked out by hand or by a
 * simpler method. The trimmed mean is compared with one taken from sorted samples, the fits get
 * points from known curves, and the histograms get counts chosen to strain their sums, rounding
 * and choice of peak.
 */
#include "core/tools/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "core/tools/curve_fit.h"
#include "core/tools/histogram.h"
#include "core/tools/trimmed_mean.h"

namespace velmora {
namespace {

TEST(TrimmedMean, EqualsTheMeanOfTheSortedMiddle) {
  std::mt19937 random(1);
  for (int count = 1; count < 300; ++count) {
    std::vector<int> samples(count);
    // The samples are split at random between two means and joined later, while real_mean gets
    // them all directly. Both ways must lead to the same result.
    CMean mean, second_part;
    CMeanf real_mean;
    for (int& sample : samples) {
      sample = static_cast<int>(random() % 200);
      (random() % 2 ? mean : second_part).Add(sample);
      real_mean.Add(sample);
    }
    mean += second_part;
    std::ranges::sort(samples);
    for (const int percent : {0, 10, 50}) {
      // At least one sample goes from each end, at most 32, and never so many that none is left.
      // With 100 samples and 50 percent the least of 50, 49 and 32 leaves 36 in use; with two
      // samples nothing is trimmed.
      const int trim = std::min({std::max(percent * count / 100, 1), (count - 1) / 2, 32});
      const int sum = std::accumulate(samples.begin() + trim, samples.end() - trim, 0);
      const int used = count - 2 * trim;
      // Adding half the divisor rounds the integer mean to the nearest whole number. The samples
      // are not negative, so this holds for all of them.
      ASSERT_EQ(mean.Get(percent, 1), (sum + used / 2) / used);
      ASSERT_DOUBLE_EQ(real_mean.Get(percent, 1), 1.0 * sum / used);
    }
  }
}

TEST(TrimmedMean, GivesTheDispersion) {
  CMean mean;
  int dispersion, used;
  EXPECT_EQ(mean.GetDisp(10, 1, dispersion, used), 0);
  for (const int sample : {4, 1, 3, 2}) mean.Add(sample);
  // Without the 1 and the 4 the sum is 5, and 2.5 is rounded up to 3.
  EXPECT_EQ(mean.GetDisp(0, 1, dispersion, used), 3);
  EXPECT_EQ(std::pair(dispersion, used), std::pair(1, 2));
  EXPECT_EQ(mean.Get(0, 9, 0, 0), 4);
}

TEST(Fits, RecoverKnownCurves) {
  CLMS line;
  line.Init(2, 1, 0.5);
  CLMSP3 cubic;
  LINLSQ falling;
  PLANELSQ plane;
  STAT_1D spread;
  // The line set by Init gives 3 at x = 1, so 5 is off by more than the 0.5 allowed. The points
  // below are off by 0.25 and are taken, and the fit then finds their own offset of 1.25.
  EXPECT_FALSE(line.Add(1, 5));
  for (int x = -2; x <= 4; ++x) {
    line.Add(x, 2 * x + 1.25);
    cubic.Add(x, 0.5 * x * x * x - x * x + 3);
    falling.add(x, 2 - x, 3);
    plane.add(x, x * x, 2 * x - 3 * x * x + 4);
    // The seven values have the mean 1 and squares of deviation that add up to 28, so the
    // deviation is the root of 4.
    spread.add(x);
  }
  double slope, offset;
  ASSERT_TRUE(line.Calc(slope, offset) && cubic.Calc(false));
  F4COORD direction, point;
  falling.line_fit(&direction, &point);
  // The direction is tested by its ratio, which leaves its length and sign open. An rms taken with
  // a shifted offset equals the shift, such as 5 - 2 = 3.
  const std::pair<double, double> results[] = {{slope, 2},
                                               {offset, 1.25},
                                               {cubic.Coefficients()(10), 403},
                                               {falling.m(), -1},
                                               {falling.c(-1), 2},
                                               {falling.rms(-1, 5), 3},
                                               {falling.spearman(), -1},
                                               {direction.y / direction.x, -1},
                                               {point.x, 1},
                                               {point.y, 1},
                                               {plane.a(), 2},
                                               {plane.b(), -3},
                                               {plane.c(2, -3), 4},
                                               {plane.rms(2, -3, 6), 2},
                                               {spread.sd(), 2}};
  for (const auto& [found, expected] : results) EXPECT_NEAR(found, expected, 1e-6);
}

TEST(Fits, RefuseAVerticalLine) {
  CLMS line;
  CLMSP3 cubic;
  for (int y = 0; y < 5; ++y) {
    line.Add(3, y);
    cubic.Add(3, y);
  }
  double slope, offset;
  EXPECT_FALSE(line.Calc(slope, offset) || cubic.Calc(false) || cubic.Calc(true));
  // A fit that fails leaves a mark in the coefficients, for callers that look at them later.
  EXPECT_EQ(cubic.Coefficients().a, CLMSP3::kNoFit);
}

TEST(Histogram, SumsAWholePageWithoutWrapping) {
  HISTOGRAM grays(0, 255);
  // The two products add up to 9.8 thousand million, more than 32 bits can hold.
  grays.add(250, 20'000'000);
  grays.add(240, 20'000'000);
  EXPECT_FLOAT_EQ(grays.mean(), 245);
  EXPECT_FLOAT_EQ(grays.sd(), 5);
}

// Above four million a float holds a value only to the half, and the mean's rounding would show in the deviation.
TEST(Histogram, DeviatesFromTheExactMean) {
  HISTOGRAM heights(4'194'300, 4'194'310);
  heights.add(4'194'304);
  heights.add(4'194'305, 3);
  // The exact mean ends in .75. Rounded to a half it would be off by 0.25, and the deviation would
  // come out as 0.5 instead of 0.433.
  EXPECT_NEAR(heights.sd(), std::sqrt(3.0) / 4, 1e-6);
}

TEST(Histogram, FindsRanksAndPeaks) {
  HISTOGRAM histogram(-5, 60);
  EXPECT_EQ(histogram.modian(), HISTOGRAM::kNoMode);
  histogram.add(1);
  histogram.add(3);
  EXPECT_EQ(histogram.median(), 2);
  // The values 1 and 3 are equally frequent. The lower one is the mode and the other comes next.
  EXPECT_EQ(histogram.next_mode(histogram.mode()), 3);
  // No whole number lies between these bounds, yet 1 and 3 are both counted, so the range is
  // widened on either side.
  EXPECT_EQ(histogram.range_count(2.2f, 2.8f), 2);
  EXPECT_EQ(histogram.left_sd(2.5f), 1.5f);

  histogram.add(10, 100);
  histogram.add(45, 30);
  histogram.add(50, 85);
  // Half of the entries are reached at 45, nearer to 50 than to 10, but 85 against 100 is too
  // small a peak to win.
  EXPECT_EQ(histogram.modian(), 10);
  histogram.add(50, 10);
  // With 95 the peak at 50 wins although 10 is still the most frequent value.
  EXPECT_EQ(histogram.modian(), 50);

  CHist small;
  small.Add(200, 2);
  small.Add(-5);
  int bin;
  EXPECT_EQ(small.GetMax(bin), 2);
  // The value 200 is counted in bin 127.
  EXPECT_EQ(bin, 127);
}

}  // namespace
}  // namespace velmora
