#include "classifier/methods/image/run_histograms.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/library_state.h"
#include "image/components/vert_runs.h"
#include "image/image.h"
#include "image/kernels/runs.h"
#include "page/page_ref.h"
#include "preprocess/derived_images.h"
#include "support/error.h"
#include "support/format.h"

namespace velmora::DC {
namespace {

// Thresholds are counted for lines of this many pixels: a step of 2 pixels per 640.
constexpr double kReferenceLineLength = 640.0;
constexpr double kStepPerReferenceLength = 2.0;

// Below this fraction of a third-moment similarity the two moments have opposite signs.
constexpr double kOppositeSkewSimilarity = 0.1;
constexpr double kSimilarityBias = 0.1;
// A feature file's reader looks at no more of a line than this.
constexpr size_t kLongestFeatureLine = 1279;

constexpr double kFarthestRunDistance = 1.0;

// Of the four quadrant similarities of a block, the three best make its quadrant score.
constexpr int kQuadrantsKept = 3;

// One region's histogram of run lengths, and the moments that follow from it.
struct RunHistogram {
  std::array<double, kRunBins> bins = {};
  double runs = 0;  // the sum of the bins
  double mean = 0;
  double variance = 0;
  double thirdMoment = 0;

  void Add(const std::array<int, kRunBins>& thresholds, int length) { bins[RunBin(thresholds, length)] += 1; }

  // The moments of the bin values (b + 1)², weighted by their counts.
  void ComputeMoments() {
    double sum1 = 0, sum2 = 0, sum3 = 0;
    runs = 0;
    for (int bin = 0; bin < kRunBins; ++bin) {
      const double value = (bin + 1.0) * (bin + 1.0);
      runs += bins[bin];
      sum1 += bins[bin] * value;
      sum2 += bins[bin] * value * value;
      sum3 += bins[bin] * value * value * value;
    }
    if (runs == 0) return;
    mean = sum1 / runs;
    const double second = sum2 / runs;
    variance = second - mean * mean;
    thirdMoment = sum3 / runs - 3 * mean * second + 2 * mean * mean * mean;
  }
};

// A band [from, to) of a line, and the region whose histograms it feeds.
struct Band {
  int from;
  int to;
  PageRegion region;
};

class RunHistogramSet {
 public:
  RunHistogramSet(int width, int height)
      : width_(width),
        height_(height),
        rowThresholds_(RunBinThresholds(width)),
        columnThresholds_(RunBinThresholds(height)) {}

  // Row y of the page, with its black runs.
  void AddRow(int y, std::span<const PixelRun> black) {
    const int middle = width_ / 2;
    const bool top = y < height_ / 2;
    const Band bands[] = {{0, width_, PageRegion::Whole},
                          {0, middle, top ? PageRegion::TopLeft : PageRegion::BottomLeft},
                          {middle, width_, top ? PageRegion::TopRight : PageRegion::BottomRight}};
    AddLine(black, width_, bands, RunBlock::BlackHorizontal, RunBlock::WhiteHorizontal, rowThresholds_);
  }

  // Column x of the page, with its black runs.
  void AddColumn(int x, std::span<const PixelRun> black) {
    const int middle = height_ / 2;
    const bool left = x < width_ / 2;
    const Band bands[] = {{0, height_, PageRegion::Whole},
                          {0, middle, left ? PageRegion::TopLeft : PageRegion::TopRight},
                          {middle, height_, left ? PageRegion::BottomLeft : PageRegion::BottomRight}};
    AddLine(black, height_, bands, RunBlock::BlackVertical, RunBlock::WhiteVertical, columnThresholds_);
  }

  void WriteStatistics(RunFeatureVector& feature) {
    for (int block = 0; block < kRunBlocks; ++block) {
      const bool horizontal = block < static_cast<int>(RunBlock::BlackVertical);
      const double lines = horizontal ? height_ : width_;
      for (int region = 0; region < kPageRegions; ++region) {
        RunHistogram& histogram = histograms_[block][region];
        histogram.ComputeMoments();
        double* values = &feature[(block * kPageRegions + region) * kRunGroupValues];
        values[0] = histogram.runs * kReferenceLineLength / lines;
        values[1] = histogram.mean;
        values[2] = histogram.variance;
        values[3] = histogram.thirdMoment;
      }
    }
    feature[kRunStatistics] = 0;
    feature[kRunStatistics + 1] = 0;
  }

 private:
  void AddLine(std::span<const PixelRun> black, int length, std::span<const Band> bands, RunBlock blackBlock,
               RunBlock whiteBlock, const std::array<int, kRunBins>& thresholds) {
    for (const Band& band : bands) {
      if (band.to <= band.from) continue;
      AddBlackRuns(black, band, histograms_[static_cast<int>(blackBlock)][static_cast<int>(band.region)], thresholds);
      AddWhiteRuns(black, length, band, histograms_[static_cast<int>(whiteBlock)][static_cast<int>(band.region)],
                   thresholds);
    }
  }

  // Runs are not clipped to the band: one that crosses the middle of the page counts in both halves at its whole
  // length. A run that ends where the band begins, or begins where it ends, still touches it.
  static void AddBlackRuns(std::span<const PixelRun> black, const Band& band, RunHistogram& histogram,
                           const std::array<int, kRunBins>& thresholds) {
    if (black.empty() || black.front().start >= band.to) return;
    for (const PixelRun& run : black)
      if (run.end >= band.from && run.start <= band.to) histogram.Add(thresholds, run.Length());
  }

  // The white runs are the gaps before, between and after the black ones; a line without black is one white run.
  static void AddWhiteRuns(std::span<const PixelRun> black, int length, const Band& band, RunHistogram& histogram,
                           const std::array<int, kRunBins>& thresholds) {
    int gapStart = 0;
    auto addGap = [&](int gapEnd) {
      if (gapEnd > gapStart && gapEnd > band.from && gapStart < band.to) histogram.Add(thresholds, gapEnd - gapStart);
    };
    for (const PixelRun& run : black) {
      addGap(run.start);
      gapStart = run.end;
    }
    addGap(length);
  }

  int width_;
  int height_;
  std::array<int, kRunBins> rowThresholds_;
  std::array<int, kRunBins> columnThresholds_;
  std::array<std::array<RunHistogram, kPageRegions>, kRunBlocks> histograms_ = {};
};

RECERR AddRows(const CImage& image, RunHistogramSet& set) {
  const int width = image.Width();
  std::vector<PixelRun> runs = AllocRuns(width);
  for (int y = 0; y < image.Height(); ++y) {
    const int count = GetRuns(image.Row(y), runs.data(), static_cast<int>(runs.size()), 0, width);
    if (count == kRunListFull) return SetError(API_INTERNAL_ERR, "row runs");
    set.AddRow(y, {runs.data(), static_cast<size_t>(count)});
  }
  return REC_OK;
}

RECERR AddColumns(const CImage& image, RunHistogramSet& set) {
  const RECT whole = image.Bounds();
  VertRuns columns(&image, &whole);
  if (!columns) return SetError(MEM_NOMEMORY_ERR, "column runs");
  std::vector<PixelRun> runs = AllocRuns(image.Height());
  for (int x = 0; x < image.Width(); ++x) {
    const int count = columns.GetVertRuns(runs.data(), static_cast<int>(runs.size()));
    if (count == kRunListFull) return SetError(API_INTERNAL_ERR, "column runs");
    set.AddColumn(x, {runs.data(), static_cast<size_t>(count)});
  }
  return REC_OK;
}

// How alike two non-negative numbers are: 1 when equal, towards 0 when one dwarfs the other.
double Similarity(double x, double y) { return (2 * x * y + kSimilarityBias) / (x * x + y * y + kSimilarityBias); }

double GroupSimilarity(std::span<const double> a, std::span<const double> b, int group) {
  const size_t at = static_cast<size_t>(group) * kRunGroupValues;
  const double skew = Similarity(a[at + 3], b[at + 3]);
  return Similarity(a[at], b[at]) * Similarity(a[at + 1], b[at + 1]) * Similarity(a[at + 2], b[at + 2]) *
         (skew >= 0 ? skew : kOppositeSkewSimilarity);
}

void AppendNumber(std::string& text, std::string_view format, double value) { text += Format(format, value); }

}  // namespace

std::array<int, kRunBins> RunBinThresholds(int lineLength) {
  const int step = std::max(1, static_cast<int>(kStepPerReferenceLength * lineLength / kReferenceLineLength));
  std::array<int, kRunBins> thresholds;
  for (int bin = 0; bin < kRunBins; ++bin) thresholds[bin] = step << bin;
  return thresholds;
}

int RunBin(const std::array<int, kRunBins>& thresholds, int length) {
  const auto found = std::lower_bound(thresholds.begin(), thresholds.end(), length);
  return found == thresholds.end() ? kRunBins - 1 : static_cast<int>(found - thresholds.begin());
}

RECERR MeasureRunHistograms(const CImage& image, RunFeatureVector& feature) {
  const ImageReadLock reading(image);
  if (!reading) return GetImgErrorCode();
  if (image.GetBitsPerPixel() != 1) return SetError(IMG_BITSPERPIXEL_ERR, "run histograms need a 1-bit image");
  RunHistogramSet set(image.Width(), image.Height());
  if (RECERR rc = AddRows(image, set); rc != REC_OK) return rc;
  if (RECERR rc = AddColumns(image, set); rc != REC_OK) return rc;
  set.WriteStatistics(feature);
  return REC_OK;
}

RECERR MeasurePageRunHistograms(HPAGE page, RunFeatureVector& feature) {
  if (!LibraryStarted()) return API_NOTINIT_ERR;
  const CPageRef checked(page);
  if (!checked) return SetError(PAGE_HANDLE_ERR);
  _IMG_INFO original = {};
  checked->GetOriginalImgInfo(&original);
  CImage* image = nullptr;
  const RECERR rc = ImgGetImg(page, original.BitsPerPixel == 1 ? II_CURRENT : II_BW, &image);
  if (rc != REC_OK || !image) return rc != REC_OK ? rc : GetImgErrorCode();
  return MeasureRunHistograms(*image, feature);
}

double RunFeatureDistance(std::span<const double> a, std::span<const double> b) {
  double sum = 0;
  for (int block = 0; block < kRunBlocks; ++block) {
    const int whole = block * kPageRegions;
    std::array<double, kPageRegions - 1> quadrants;
    for (int quadrant = 0; quadrant < kPageRegions - 1; ++quadrant)
      quadrants[quadrant] = GroupSimilarity(a, b, whole + 1 + quadrant);
    std::sort(quadrants.begin(), quadrants.end(), std::greater<>());
    double kept = 0;
    for (int i = 0; i < kQuadrantsKept; ++i) kept += quadrants[i];
    const double wholeSimilarity = GroupSimilarity(a, b, whole);
    const double quadrantScore = kept / kQuadrantsKept;
    sum += (1 - wholeSimilarity) * (1 - wholeSimilarity) + (1 - quadrantScore) * (1 - quadrantScore);
  }
  // Values read from a damaged file can overflow the similarities; such a document is as far as any can be.
  const double distance = std::sqrt(sum / (2 * kRunBlocks));
  return std::isnan(distance) ? kFarthestRunDistance : distance;
}

std::string RunFeatureText(const RunFeatureVector& feature) {
  std::string text;
  for (int group = 0; group < kRunGroups; ++group) {
    const double* values = &feature[group * kRunGroupValues];
    AppendNumber(text, "%.0f\t", values[0]);
    for (int i = 1; i < kRunGroupValues; ++i) AppendNumber(text, "%f\t", values[i]);
    text += '\n';
  }
  text += Format("%.0f\t%.0f\n", feature[kRunStatistics], feature[kRunStatistics + 1]);
  return text;
}

void ReadRunFeatureLines(std::span<const std::u16string> lines, RunFeatureVector& feature) {
  size_t next = 0;
  for (size_t line = 0; line < lines.size() && line <= kRunGroups; ++line) {
    const size_t wanted = line < kRunGroups ? kRunGroupValues : kRunFeatureValues - kRunStatistics;
    const std::vector<double> numbers = NumbersOfLine(std::u16string_view(lines[line]).substr(0, kLongestFeatureLine));
    for (size_t i = 0; i < std::min(wanted, numbers.size()) && next < feature.size(); ++i) feature[next++] = numbers[i];
  }
}

std::string RunClassText(const RunStatistics& mean, double spread) {
  std::string text;
  for (double value : mean) AppendNumber(text, "%f\t", value);
  AppendNumber(text, "\n%f\n", spread);
  return text;
}

bool ReadRunClassLines(std::span<const std::u16string> lines, RunStatistics& mean, double& spread) {
  size_t read = 0;
  size_t line = 0;
  for (; line < lines.size() && read < mean.size(); ++line)
    for (double number : NumbersOfLine(lines[line]))
      if (read < mean.size()) mean[read++] = number;
  if (read < mean.size() || line >= lines.size()) return false;
  const std::vector<double> numbers = NumbersOfLine(lines[line]);
  if (numbers.empty()) return false;
  spread = numbers.front();
  return true;
}

std::vector<double> NumbersOfLine(std::u16string_view line) {
  std::vector<double> numbers;
  std::string token;
  auto flush = [&] {
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (!token.empty() && error == std::errc() && end == token.data() + token.size()) numbers.push_back(value);
    token.clear();
  };
  for (char16_t c : line) {
    const bool numeric = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
    if (numeric)
      token += static_cast<char>(c);
    else
      flush();
  }
  flush();
  return numbers;
}

}  // namespace velmora::DC
