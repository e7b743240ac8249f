// The look of a page image told by how long its black and white runs are, along rows and along columns, over the
// whole page and over its four quadrants, and the distance between two such descriptions.
#pragma once

#include <velmora/types.h>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
class CImage;
}

namespace velmora::DC {

// The four kinds of run, in the order in which their histograms follow each other in a feature.
enum class RunBlock { BlackHorizontal, WhiteHorizontal, BlackVertical, WhiteVertical };
inline constexpr int kRunBlocks = 4;

// The parts of the page that each kind of run is counted in.
enum class PageRegion { Whole, TopLeft, TopRight, BottomLeft, BottomRight };
inline constexpr int kPageRegions = 5;

inline constexpr int kRunBins = 9;
// Each block and region gives four values: the run count per 640 lines, the mean, the variance and the third central
// moment of its histogram.
inline constexpr int kRunGroupValues = 4;
inline constexpr int kRunGroups = kRunBlocks * kPageRegions;
inline constexpr int kRunStatistics = kRunGroups * kRunGroupValues;
// Two trailing values follow the statistics; they are stored and read back but take no part in any measure.
inline constexpr int kRunFeatureValues = kRunStatistics + 2;

using RunFeatureVector = std::array<double, kRunFeatureValues>;
using RunStatistics = std::array<double, kRunStatistics>;

constexpr int RunGroupIndex(RunBlock block, PageRegion region) {
  return static_cast<int>(block) * kPageRegions + static_cast<int>(region);
}

// The nine upper run lengths of the bins, for lines of `lineLength` pixels: powers of two times a step that grows
// with the line, so that a page scanned at twice the resolution fills the same bins.
std::array<int, kRunBins> RunBinThresholds(int lineLength);
// The bin of a run of `length` pixels: the first whose threshold it does not exceed, the last for longer runs.
int RunBin(const std::array<int, kRunBins>& thresholds, int length);

// Measures a 1-bit image into the statistics of a feature; the two trailing values become 0. The image is read
// under its read lock.
RECERR MeasureRunHistograms(const CImage& image, RunFeatureVector& feature);
// The same for a page: its current image when the page came as 1 bit per pixel, else its black-and-white image.
RECERR MeasurePageRunHistograms(HPAGE page, RunFeatureVector& feature);

// How unlike two features are, from 0 for equal ones to at most 1; only the statistics take part.
double RunFeatureDistance(std::span<const double> a, std::span<const double> b);

// A document's feature file: twenty lines of four values, then a line with the two trailing values.
std::string RunFeatureText(const RunFeatureVector& feature);
// Fills the feature from such lines in order; values that the lines leave out keep what they held.
void ReadRunFeatureLines(std::span<const std::u16string> lines, RunFeatureVector& feature);

// A class's file: the mean statistics of its training documents on one line, then the spread on the next.
std::string RunClassText(const RunStatistics& mean, double spread);
// False when the lines end before the 80 means or before the spread; the values read so far stay.
bool ReadRunClassLines(std::span<const std::u16string> lines, RunStatistics& mean, double& spread);

// The decimal numbers of a line, whatever the host's locale; anything else separates them.
std::vector<double> NumbersOfLine(std::u16string_view line);

}  // namespace velmora::DC
