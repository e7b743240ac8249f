#include "classifier/methods/image/ink_matrix.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "classifier/methods/image/run_histograms.h"
#include "image/image.h"
#include "imaging/binarize/histograms.h"
#include "imaging/filters/ero_dil.h"
#include "imaging/filters/morphology.h"
#include "imaging/measure/profiles.h"
#include "support/error.h"
#include "support/format.h"

namespace velmora::DC {
namespace {

// A row or column belongs to the content when it holds more black pixels than this.
constexpr int kContentThreshold = 50;
// The half image is thickened this often, and twice more at fine resolutions where strokes lie farther apart; a page
// at exactly 350 dpi keeps the lesser count.
constexpr int kDilations = 5;
constexpr int kFineDilations = 7;
constexpr int kFineResolutionFrom = 221;
constexpr int kUnthickenedResolution = 350;

constexpr int kMostEmptyCells = 120;
constexpr int kFewestInkedCells = 11;

// The constant in each cell's similarity, so that no factor of the product is 0.
constexpr double kCellTermCeiling = 1.001;

// A document joins a template nearer than this, and founds a new one otherwise.
constexpr double kJoinDistance = 15.0;

// The decision: no class lies farther than this.
constexpr double kFarthest = 100.0;
// Documents with fewer inked cells than this are judged with their distances doubled.
constexpr int kSparseCells = 20;
constexpr double kSparsePenalty = 2.0;
// A best class farther than this is unsure, and every class moves away by the shift.
constexpr double kUnsureDistance = 31.0;
constexpr double kUnsureShift = 10.0;
// When the runner-up is this close to the best, the best is moved out to the ambiguity distance.
constexpr double kAmbiguousMargin = 3.0;
constexpr double kAmbiguousDistance = 41.0;
// Probabilities fall linearly from 1 at a distance of 8 to 8 / 62 at 62 and beyond.
constexpr double kProbabilityBase = 70.0;
constexpr double kProbabilitySpan = 62.0;

constexpr double kFeatureFileScale = 1000.0;
constexpr double kClassFileScale = 10000.0;

// A number read from a file, as an int; files may hold anything.
int ClampedInt(double value) {
  if (!(value > INT_MIN)) return INT_MIN;
  return value < INT_MAX ? static_cast<int>(value) : INT_MAX;
}

// A stored cell value: the density scaled and rounded, within what the file's unsigned numbers hold.
uint32_t StoredCell(double value, double scale) {
  const double scaled = value * scale + 0.5;
  if (!(scaled > 0)) return 0;
  return scaled < UINT32_MAX ? static_cast<uint32_t>(scaled) : UINT32_MAX;
}

bool FineResolution(int dpi) { return dpi >= kFineResolutionFrom && dpi != kUnthickenedResolution; }

void AppendRows(std::string& text, const InkMatrix& matrix, double scale, std::string_view separator) {
  for (int row = 0; row < kInkRows; ++row) {
    for (int column = 0; column < kInkColumns; ++column) {
      const double value = matrix[row * kInkColumns + column];
      text += Format("%u", StoredCell(value, scale));
      text += separator;
    }
    text += '\n';
  }
}

// Reads fifteen rows of ten integers from `lines` at `at`, scaled down into the matrix; false when rows are missing
// or hold what no density can be.
bool ReadRows(std::span<const std::u16string> lines, size_t at, double scale, InkMatrix& matrix) {
  if (lines.size() < at + kInkRows) return false;
  for (int row = 0; row < kInkRows; ++row) {
    const std::vector<double> numbers = NumbersOfLine(lines[at + row]);
    // A row cut short would read its missing cells as blank.
    if (numbers.size() < static_cast<size_t>(kInkColumns)) return false;
    for (int column = 0; column < kInkColumns; ++column) {
      const double value = numbers[column] / scale;
      if (!(value >= 0 && value <= kFullCell)) return false;
      matrix[row * kInkColumns + column] = value;
    }
  }
  return true;
}

bool ReadGeometry(std::u16string_view line, InkGeometry& geometry, int* members) {
  const std::vector<double> numbers = NumbersOfLine(line);
  if (numbers.size() < (members ? 7u : 6u)) return false;
  geometry.imageWidth = ClampedInt(numbers[0]);
  geometry.imageHeight = ClampedInt(numbers[1]);
  geometry.contentLeft = ClampedInt(numbers[2]);
  geometry.contentTop = ClampedInt(numbers[3]);
  geometry.contentWidth = ClampedInt(numbers[4]);
  geometry.contentHeight = ClampedInt(numbers[5]);
  if (members) *members = ClampedInt(numbers[6]);
  return true;
}

std::string GeometryText(const InkGeometry& geometry) {
  return Format("%d %d %d %d %d %d", geometry.imageWidth, geometry.imageHeight, geometry.contentLeft,
                geometry.contentTop, geometry.contentWidth, geometry.contentHeight);
}

}  // namespace

RECERR NormaliseInkImage(CImage& image, InkGeometry& geometry) {
  ClearBlackPixelArea(&image, nullptr, false);
  const RECT content = GetPixelArea(&image, kContentThreshold);
  geometry.contentLeft = content.left;
  geometry.contentTop = content.top;
  geometry.contentWidth = content.right - content.left;
  geometry.contentHeight = content.bottom - content.top;
  geometry.imageWidth = image.Width();
  geometry.imageHeight = image.Height();
  if (RECERR rc = Erosion1x1(&image); Failed(rc)) return rc;

  CImage half;
  const SIZE halfSize = {image.Width() / 2, image.Height() / 2};
  if (!half.GetImageArea(&image, nullptr, &halfSize, STRETCH_OR)) return GetImgErrorCode();
  const int dilations = FineResolution(image.GetResolution().cx) ? kFineDilations : kDilations;
  for (int i = 0; i < dilations; ++i)
    if (RECERR rc = ImgDilatation8(&half); Failed(rc)) return rc;
  if (!image.Attach(half)) return GetImgErrorCode();

  for (int* value : {&geometry.contentLeft, &geometry.contentTop, &geometry.contentWidth, &geometry.contentHeight,
                     &geometry.imageWidth, &geometry.imageHeight})
    *value /= 2;
  return REC_OK;
}

RECERR ComputeInkGrid(const CImage& image, InkMatrix& matrix) {
  const int cellWidth = image.Width() / kInkColumns;
  const int cellHeight = image.Height() / kInkRows;
  const double cellArea = static_cast<double>(cellWidth) * cellHeight;
  const RECT bounds = image.Bounds();
  InkMatrix grid = {};
  int empty = 0;
  for (int row = 0; row < kInkRows; ++row) {
    for (int column = 0; column < kInkColumns; ++column) {
      RECT cell = {column * cellWidth, row * cellHeight, (column + 1) * cellWidth, (row + 1) * cellHeight};
      cell.left = std::max(cell.left, bounds.left);
      cell.top = std::max(cell.top, bounds.top);
      cell.right = std::min(cell.right, bounds.right);
      cell.bottom = std::min(cell.bottom, bounds.bottom);
      if (cell.left >= cell.right || cell.top >= cell.bottom) {
        ++empty;
        continue;
      }
      uint32_t histogram[256] = {};
      if (ImageHistogram(&image, &cell, histogram))
        grid[row * kInkColumns + column] = histogram[1] * kFullCell / cellArea;
    }
  }
  if (empty > kMostEmptyCells || InkedCells(grid) < kFewestInkedCells) return DC_NOFEATURES_WARN;
  matrix = grid;
  return REC_OK;
}

double InkCellTerm(double a, double b) { return kCellTermCeiling - std::sqrt(std::abs(a - b) / kFullCell); }

// The product of the cell terms is taken as a sum of their logarithms: 150 factors near 0.001 would underflow.
double InkMatrixDistance(const InkMatrix& mean, const InkMatrix& document) {
  double logarithm = 0;
  for (int i = 0; i < kInkCells; ++i) logarithm += std::log10(InkCellTerm(mean[i], document[i]));
  return std::abs(logarithm);
}

int InkedCells(const InkMatrix& matrix) {
  return static_cast<int>(std::count_if(matrix.begin(), matrix.end(), [](double value) { return value > 0; }));
}

InkMatrix InkTemplate::Mean() const {
  if (members == 0) return matrix;
  InkMatrix mean;
  for (int i = 0; i < kInkCells; ++i) mean[i] = matrix[i] / members;
  return mean;
}

TemplateJoin AddToInkTemplates(std::vector<InkTemplate>& templates, const InkFeature& document) {
  if (!templates.empty()) {
    size_t nearest = 0;
    double nearestDistance = 0;
    for (size_t i = 0; i < templates.size(); ++i) {
      const double distance = InkMatrixDistance(templates[i].Mean(), document.matrix);
      if (i == 0 || distance < nearestDistance) {
        nearest = i;
        nearestDistance = distance;
      }
    }
    if (nearestDistance < kJoinDistance) {
      InkTemplate& joined = templates[nearest];
      for (int i = 0; i < kInkCells; ++i) joined.matrix[i] += document.matrix[i];
      ++joined.members;
      return TemplateJoin::Joined;
    }
    if (InkedCells(document.matrix) < kFewestInkedCells) return TemplateJoin::TooEmpty;
  }
  templates.push_back({document.matrix, document.geometry, 1});
  return TemplateJoin::Founded;
}

void AverageInkTemplates(std::vector<InkTemplate>& templates) {
  for (InkTemplate& averaged : templates)
    if (averaged.members > 0)
      for (double& value : averaged.matrix) value /= averaged.members;
}

InkDecision DecideInkClass(const InkMatrix& document, std::span<const std::vector<InkTemplate>* const> classes) {
  const double penalty = InkedCells(document) < kSparseCells ? kSparsePenalty : 1.0;
  std::vector<double> distances;
  for (const std::vector<InkTemplate>* templates : classes) {
    double nearest = kFarthest;
    for (const InkTemplate& candidate : *templates)
      nearest = std::min(nearest, penalty * InkMatrixDistance(candidate.matrix, document));
    distances.push_back(nearest);
  }
  return DecideFromInkDistances(distances);
}

InkDecision DecideFromInkDistances(std::span<const double> distances) {
  InkDecision decision;
  double best = kFarthest;
  double second = kFarthest;
  for (size_t i = 0; i < distances.size(); ++i) {
    if (distances[i] < best) {
      second = best;
      best = distances[i];
      decision.best = static_cast<int>(i);
    } else if (distances[i] < second) {
      second = distances[i];
    }
  }
  double shift = 0;
  if (best > kUnsureDistance)
    shift = kUnsureShift;
  else if (second - best < kAmbiguousMargin)
    shift = kAmbiguousDistance - best;
  for (double distance : distances)
    decision.probabilities.push_back(
        std::min(1.0, (kProbabilityBase - std::min(distance + shift, kProbabilitySpan)) / kProbabilitySpan));
  return decision;
}

std::string InkFeatureText(const InkFeature& feature) {
  std::string text = GeometryText(feature.geometry) + "\n";
  AppendRows(text, feature.matrix, kFeatureFileScale, "\t");
  return text;
}

bool ReadInkFeatureLines(std::span<const std::u16string> lines, InkFeature& feature) {
  if (lines.empty() || !ReadGeometry(lines[0], feature.geometry, nullptr)) return false;
  return ReadRows(lines, 1, kFeatureFileScale, feature.matrix);
}

std::string InkClassText(std::span<const InkTemplate> templates, int trainingDocuments) {
  std::string text = Format("%d %d\n", static_cast<int>(templates.size()), trainingDocuments);
  for (const InkTemplate& stored : templates) {
    text += GeometryText(stored.geometry) + Format(" %d\n", stored.members);
    AppendRows(text, stored.matrix, kClassFileScale, " \t");
  }
  return text;
}

bool ReadInkClassLines(std::span<const std::u16string> lines, std::vector<InkTemplate>& templates,
                       int& trainingDocuments) {
  templates.clear();
  if (lines.empty()) return false;
  const std::vector<double> counts = NumbersOfLine(lines[0]);
  if (counts.empty()) return false;
  const int count = ClampedInt(counts[0]);
  if (count < 0) return false;
  trainingDocuments = counts.size() > 1 ? ClampedInt(counts[1]) : 0;
  constexpr size_t kLinesPerTemplate = 1 + kInkRows;
  size_t at = 1;
  for (int i = 0; i < count; ++i, at += kLinesPerTemplate) {
    InkTemplate read;
    int members = 0;
    if (at >= lines.size() || !ReadGeometry(lines[at], read.geometry, &members) ||
        !ReadRows(lines, at + 1, kClassFileScale, read.matrix)) {
      templates.clear();
      return false;
    }
    read.members = 1;
    templates.push_back(read);
  }
  // A count below the templates that follow would drop them.
  const bool trailing =
      std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(std::min(at, lines.size())), lines.end(),
                  [](const std::u16string& line) { return !NumbersOfLine(line).empty(); });
  if (trailing) templates.clear();
  return !trailing;
}

}  // namespace velmora::DC
