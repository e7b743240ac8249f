/*
 * Checks the run-length measure of a page, its text files and the vote that classifies by it. The
 * measure is compared with a slow independent count over drawn scribbles, and single figures are
 * worked out by hand for a blank page. Measured vectors then go through the writers and readers,
 * and through training and voting, where scaled copies act as near pages and drawn document kinds
 * as unseen ones. Pictures come from fixed seeds, so a run can be repeated exactly.
 */
#include "classifier/methods/image/run_histograms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "classifier/methods/image/run_histogram_vote.h"
#include "support/text.h"
#include "tests/classifier/drawn_documents.h"
#include "tests/support/images.h"

namespace velmora::DC {
namespace {

// A naive model of the measure: it walks every pixel of every row and column.
class NaiveRuns {
 public:
  explicit NaiveRuns(const test::Picture& picture) : picture_(picture) {}

  // Fills four blocks of five regions and turns each histogram into four values. Blocks 0 and 1
  // are black and white runs along rows, 2 and 3 the same along columns; region 0 is the whole
  // page and 1 to 4 are top left, top right, bottom left and bottom right.
  RunFeatureVector Measure() const {
    const int width = picture_.width, height = picture_.height;
    Histograms histograms = {};
    for (int y = 0; y < height; ++y) {
      const auto line = [&](int x) { return picture_.At(x, y) < 128; };
      const bool top = y < height / 2;
      // A row belongs to one half of the page, so it feeds the whole page and the two quadrants of
      // that half. Columns below do the same with left and right.
      AddLine(line, width, histograms, 0,
              {{0, width, 0}, {0, width / 2, top ? 1 : 3}, {width / 2, width, top ? 2 : 4}});
    }
    for (int x = 0; x < width; ++x) {
      const auto line = [&](int y) { return picture_.At(x, y) < 128; };
      const bool left = x < width / 2;
      AddLine(line, height, histograms, 2,
              {{0, height, 0}, {0, height / 2, left ? 1 : 2}, {height / 2, height, left ? 3 : 4}});
    }
    RunFeatureVector feature = {};
    for (int block = 0; block < 4; ++block) {
      for (int region = 0; region < 5; ++region) {
        const auto& bins = histograms[block][region];
        double n = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int b = 0; b < 9; ++b) {
          // Runs enter the moments by bin, not by length: bin 0 weighs 1 and bin 8 weighs 81.
          const double v = (b + 1) * (b + 1);
          n += bins[b], s1 += bins[b] * v, s2 += bins[b] * v * v, s3 += bins[b] * v * v * v;
        }
        double* out = &feature[4 * (5 * block + region)];
        // Counts are scaled to a page of 640 lines, so sizes compare. With 300 rows of one run
        // each this gives 300 * 640 / 300 = 640.
        out[0] = n * 640 / (block < 2 ? height : width);
        // A region without runs keeps zeros, which also avoids dividing by zero.
        if (n > 0) {
          const double m = s1 / n;
          // Mean, variance and third central moment, each derived from the raw sums.
          out[1] = m, out[2] = s2 / n - m * m, out[3] = s3 / n - 3 * m * s2 / n + 2 * m * m * m;
        }
      }
    }
    return feature;
  }

 private:
  using Histograms = std::array<std::array<std::array<double, 9>, 5>, 4>;
  struct Band {
    int from, to, region;
  };
  struct Run {
    int start, end;
  };

  static int Bin(int length, int line_length) {
    // The first threshold grows with the line but is at least 1: a line of 2000 gives 6.25, cut to
    // 6, and one of 300 gives 0.94, raised to 1. Later thresholds double, and whatever exceeds the
    // last one falls into bin 8.
    const int step = std::max(1, static_cast<int>(2.0 * line_length / 640.0));
    for (int b = 0; b < 9; ++b)
      if (length <= step * (1 << b)) return b;
    return 8;
  }

  // Splits one line into runs, then counts each run in every band it meets. A run crossing the
  // middle counts in both halves, with its full length and not the part inside the band.
  template <class Line>
  static void AddLine(const Line& is_black, int length, Histograms& histograms, int black_block,
                      std::initializer_list<Band> bands) {
    std::vector<Run> black, white;
    // The inner loop passes at least the pixel at i, so every round advances. Runs are half open,
    // which makes end minus start the length.
    for (int i = 0; i < length;) {
      int j = i;
      while (j < length && is_black(j) == is_black(i)) ++j;
      (is_black(i) ? black : white).push_back({i, j});
      i = j;
    }
    for (const Band& band : bands) {
      // Black runs count even when they only touch a band, provided the first black run of the
      // line starts before the band ends. On a line of 10, a lone run 5 to 7 is not counted for
      // the left half 0 to 5; with another run at 1 to 2 it is. The measure under test must agree
      // on this edge.
      if (!black.empty() && black.front().start < band.to)
        for (const Run& run : black)
          if (run.end >= band.from && run.start <= band.to)
            histograms[black_block][band.region][Bin(run.end - run.start, length)] += 1;
      // White runs need a real overlap: a run 0 to 5 counts on the left of that line and not on
      // the right.
      for (const Run& run : white)
        if (run.end > band.from && run.start < band.to)
          histograms[black_block + 1][band.region][Bin(run.end - run.start, length)] += 1;
    }
  }

  // Held by reference, so the picture must outlive the model.
  const test::Picture& picture_;
};

// Draws forty black bars clipped to the page. The remainder test leaves out one pixel in eleven
// along a row, which breaks the bars into many short runs.
test::Picture Scribbles(int width, int height, unsigned seed) {
  test::Picture picture(width, height);
  std::mt19937 random(seed);
  for (int i = 0; i < 40; ++i) {
    const int left = random() % width, top = random() % height;
    const int right = std::min(width, left + 1 + static_cast<int>(random() % 300));
    const int bottom = std::min(height, top + 1 + static_cast<int>(random() % 40));
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if ((x * 7 + y * 3) % 11 != 0) picture.At(x, y) = 0;
  }
  return picture;
}

RunFeatureVector Measured(const test::Picture& picture) {
  RunFeatureVector feature;
  // Prefilled with -1 so that a value the measure fails to write shows up in the comparison.
  feature.fill(-1);
  const ImagePtr image = test::ToImage(picture);
  EXPECT_EQ(MeasureRunHistograms(*image, feature), REC_OK);
  return feature;
}

TEST(RunHistograms, AgreeWithAPixelByPixelCount) {
  // A wide, a tall and a very flat page. The odd sizes make halves unequal, and the line lengths
  // give steps of 3, 1 and 6 between them.
  for (const auto& [width, height, seed] : {std::tuple{1000, 700, 1u}, {333, 1601, 2u}, {2000, 61, 3u}}) {
    const test::Picture picture = Scribbles(width, height, seed);
    const RunFeatureVector measured = Measured(picture);
    const RunFeatureVector expected = NaiveRuns(picture).Measure();
    // The tolerance is relative for values above 1 and absolute below, because third moments can
    // grow large.
    for (int i = 0; i < kRunFeatureValues; ++i)
      ASSERT_NEAR(measured[i], expected[i], 1e-9 * std::max(1.0, std::abs(expected[i]))) << width << " value " << i;
  }
}

TEST(RunHistograms, BlankPageHasOneWhiteRunPerLine) {
  const RunFeatureVector feature = Measured(test::Picture(400, 300));
  for (int region = 0; region < kPageRegions; ++region) {
    const int black = RunGroupIndex(RunBlock::BlackHorizontal, static_cast<PageRegion>(region)) * kRunGroupValues;
    for (int i = 0; i < kRunGroupValues; ++i) EXPECT_EQ(feature[black + i], 0);
  }
  // Every row is one run of the full width, counted in the whole page and in the two quadrants of its half.
  const int whole = RunGroupIndex(RunBlock::WhiteHorizontal, PageRegion::Whole) * kRunGroupValues;
  const int topLeft = RunGroupIndex(RunBlock::WhiteHorizontal, PageRegion::TopLeft) * kRunGroupValues;
  EXPECT_DOUBLE_EQ(feature[whole], 640);
  // Only 150 of the 300 rows cross this quadrant, and the scaling still divides by all 300.
  EXPECT_DOUBLE_EQ(feature[topLeft], 320);
  EXPECT_DOUBLE_EQ(feature[whole + 1], 81);  // a run of 400 lies beyond the last threshold
  // All runs share one bin, so there is no variance.
  EXPECT_DOUBLE_EQ(feature[whole + 2], 0);
}

TEST(RunHistograms, BinsGrowWithTheLine) {
  const auto narrow = RunBinThresholds(300);
  EXPECT_EQ(narrow[0], 1);
  EXPECT_EQ(narrow[8], 256);
  EXPECT_EQ(RunBinThresholds(2000)[0], 6);
  // Thresholds are inclusive: a run of 4 is still in bin 2 and one of 5 moves to bin 3. A run of
  // 257 passes the last threshold, 256, and stays in the last bin.
  for (const auto& [length, bin] : {std::pair{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {257, 8}})
    EXPECT_EQ(RunBin(narrow, length), bin) << length;
}

TEST(RunHistograms, DistanceIsZeroForEqualPagesAndBoundedByOne) {
  const RunFeatureVector a = Measured(Scribbles(600, 800, 5));
  const RunFeatureVector b = Measured(Scribbles(600, 800, 6));
  const RunFeatureVector blank = Measured(test::Picture(600, 800));
  EXPECT_EQ(RunFeatureDistance(a, a), 0);
  // The order of the arguments must not matter, since the vote compares pages with training
  // documents.
  EXPECT_DOUBLE_EQ(RunFeatureDistance(a, b), RunFeatureDistance(b, a));
  EXPECT_GT(RunFeatureDistance(a, b), 0);
  EXPECT_LE(RunFeatureDistance(a, blank), 1);
}

// Cuts at line feeds and drops them. A last line without one is kept, while a closing line feed
// adds no empty line, so "a\nb" and "a\nb\n" both give two lines.
std::vector<std::u16string> LinesOf(const std::string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(ToUtf16(text.substr(start, end - start)));
  if (start < text.size()) lines.push_back(ToUtf16(text.substr(start)));
  return lines;
}

TEST(RunHistograms, FeatureFileReadsBack) {
  RunFeatureVector feature = Measured(Scribbles(500, 500, 9));
  const std::string text = RunFeatureText(feature);
  const std::vector<std::u16string> lines = LinesOf(text);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(text.substr(text.find('\t')).substr(0, 1), "\t");
  RunFeatureVector read;
  read.fill(-5);
  ReadRunFeatureLines(lines, read);
  // The first value of each group is a run count and may be off by half a unit, as after rounding
  // to a whole number; the others must agree to about six decimals.
  for (int i = 0; i < kRunFeatureValues; ++i) EXPECT_NEAR(read[i], feature[i], i % 4 == 0 ? 0.5 : 5e-7) << i;

  // A file cut short fills what it has; the rest keeps its values.
  RunFeatureVector partial;
  partial.fill(-5);
  // Three lines of four values fill indexes 0 to 11, so 12 is the first to keep its -5.
  ReadRunFeatureLines(std::span(lines).first(3), partial);
  EXPECT_NEAR(partial[11], feature[11], 5e-7);
  EXPECT_EQ(partial[12], -5);
}

TEST(RunHistograms, ClassFileReadsBackAndRefusesAShortOne) {
  RunStatistics mean;
  // Multiples of 1.25, like the 0.375 below, are exact in binary and short in decimal, which
  // allows comparing for equality after the trip through text.
  for (int i = 0; i < kRunStatistics; ++i) mean[i] = i * 1.25;
  const std::vector<std::u16string> lines = LinesOf(RunClassText(mean, 0.375));
  RunStatistics read = {};
  double spread = 0;
  ASSERT_TRUE(ReadRunClassLines(lines, read, spread));
  EXPECT_EQ(read, mean);
  EXPECT_EQ(spread, 0.375);
  EXPECT_FALSE(ReadRunClassLines(std::span(lines).first(1), read, spread));
  EXPECT_FALSE(ReadRunClassLines({}, read, spread));
}

// ---- The vote

RunFeatureVector Shifted(const RunFeatureVector& feature, double factor) {
  RunFeatureVector shifted = feature;
  // Scales the first kRunStatistics values by the same factor, giving a vector close to the
  // original without drawing another page.
  for (int i = 0; i < kRunStatistics; ++i) shifted[i] *= factor;
  return shifted;
}

TEST(RunHistogramVote, DecidesAsTheNearestDocumentsAndTheMeansSay) {
  const RunFeatureVector a = Measured(Scribbles(600, 800, 11));
  const RunFeatureVector b = Measured(Scribbles(600, 800, 12));
  const RunFeatureVector blank = Measured(test::Picture(600, 800));
  const RunFeatureVector a2 = Shifted(a, 1.02), b2 = Shifted(b, 0.98);
  // Training takes pointers, and the four vectors stay alive until the last vote in this test.
  const std::vector<RunClassModel> both = {TrainRunClass({&a, &a2}), TrainRunClass({&b, &b2})};

  // A training document itself belongs to its class at once, with one minus its distance.
  auto vote = VoteRunClass(a, both, 0.4);
  ASSERT_TRUE(vote);
  EXPECT_EQ(vote->best, 0);
  // The distance of a page to itself is 0, so the probability is exactly 1 - 0.
  EXPECT_DOUBLE_EQ(vote->probabilities[0], 1.0);
  EXPECT_LT(vote->probabilities[1], 1.0);

  // Near, not equal: the two votes of the nearest class suffice.
  vote = VoteRunClass(Shifted(b, 0.99), both, 0.4);
  ASSERT_TRUE(vote);
  EXPECT_EQ(vote->best, 1);

  // A page without black runs is not decided, nor is a vote without any training document.
  EXPECT_FALSE(VoteRunClass(blank, both, 0.4));
  const std::vector<RunClassModel> untrained = {TrainRunClass({}), TrainRunClass({})};
  EXPECT_FALSE(VoteRunClass(a, untrained, 0.4));
  // A spread of -1 marks a class that was trained without documents.
  EXPECT_EQ(untrained[0].spread, -1.0);
}

TEST(RunHistogramVote, ALoneClassRefusesAFarPage) {
  const RunFeatureVector a = Measured(Scribbles(600, 800, 21));
  RunFeatureVector far = a;
  // Every fourth value is a run count. The added 50 moves even counts that were zero.
  for (int i = 0; i < kRunStatistics; i += 4) far[i] = a[i] * 40 + 50;  // run counts far apart everywhere
  const std::vector<RunClassModel> lone = {TrainRunClass({&a})};
  // Secures the premise of the test: if the pages were nearer, a refusal below would say nothing.
  ASSERT_GT(RunFeatureDistance(a, far), 0.8);
  for (double floor : {0.0, 0.4}) {
    const auto vote = VoteRunClass(far, lone, floor);
    ASSERT_TRUE(vote);
    // With no second class to win, refusal shows as index -1, and the class gets exactly the floor
    // passed in.
    EXPECT_EQ(vote->best, -1);
    EXPECT_EQ(vote->probabilities, std::vector<double>{floor});
  }
}

// The outside judge: pages of three kinds, drawn with other words, then shifted and speckled.
TEST(RunHistogramVote, TellsDrawnDocumentKindsApart) {
  std::vector<std::vector<RunFeatureVector>> training(3);
  for (int kind = 0; kind < 3; ++kind)
    for (unsigned seed : {1u, 2u, 3u})
      training[kind].push_back(Measured(test::DrawDocument(test::kDocumentKinds[kind], seed).Pixels()));
  std::vector<RunClassModel> models;
  for (auto& documents : training) {
    std::vector<const RunFeatureVector*> pointers;
    // Points into the outer training vectors, not at copies, because both loops bind by reference.
    // The training set is complete by now, so no growth can move its elements.
    for (const RunFeatureVector& document : documents) pointers.push_back(&document);
    models.push_back(TrainRunClass(pointers));
  }
  for (int kind = 0; kind < 3; ++kind) {
    // Seeds 40 to 42 do not occur in training, so the page is a new drawing of its kind before it
    // is shifted and speckled.
    const test::Picture page = test::DrawDocument(test::kDocumentKinds[kind], 40 + kind).Pixels();
    const auto vote = VoteRunClass(Measured(test::HeldOut(page, 9, 14)), models, 0.0);
    ASSERT_TRUE(vote);
    EXPECT_EQ(vote->best, kind);
  }
}

}  // namespace
}  // namespace velmora::DC
