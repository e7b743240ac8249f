// The layout of a page told by how much ink lies in each cell of a coarse grid over its normalised black-and-white
// image, the templates that a class's pages are grouped into, and the decision between classes.
#pragma once

#include <velmora/types.h>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace velmora {
class CImage;
}

namespace velmora::DC {

inline constexpr int kInkRows = 15;
inline constexpr int kInkColumns = 10;
inline constexpr int kInkCells = kInkRows * kInkColumns;
// Cell values are black-pixel densities in thousandths.
inline constexpr double kFullCell = 1000.0;

using InkMatrix = std::array<double, kInkCells>;

// Where the content of a normalised image lies, and the image's size, in its pixels.
struct InkGeometry {
  int contentLeft = 0;
  int contentTop = 0;
  int contentWidth = 0;
  int contentHeight = 0;
  int imageWidth = 0;
  int imageHeight = 0;

  bool operator==(const InkGeometry&) const = default;
};

// A document's matrix with the geometry of its normalised image.
struct InkFeature {
  InkMatrix matrix = {};
  InkGeometry geometry;
};

// Turns a private copy of a page's black-and-white image into the normalised image: edge bands cleared, specks
// eroded, halved and thickened so that text lines become solid bands. Fills the geometry.
RECERR NormaliseInkImage(CImage& image, InkGeometry& geometry);

// The matrix of a normalised image. DC_NOFEATURES_WARN, and the matrix unchanged, for a page too empty to tell
// anything: more than 120 empty cells, or fewer than 11 inked ones.
RECERR ComputeInkGrid(const CImage& image, InkMatrix& matrix);

// How alike two densities are: 1.001 when equal, down to 0.001 for a full cell against an empty one.
double InkCellTerm(double a, double b);
// The distance between a template's mean and a document's matrix: 150 × log10(1.001), about 0.065, for equal ones.
double InkMatrixDistance(const InkMatrix& mean, const InkMatrix& document);

int InkedCells(const InkMatrix& matrix);

// A group of a class's training pages: while the class is trained, the sum of its members' matrices.
struct InkTemplate {
  InkMatrix matrix = {};
  InkGeometry geometry;  // that of the document that founded it
  int members = 0;

  // The member sum as a mean; the sum itself for a template without members.
  InkMatrix Mean() const;
};

enum class TemplateJoin { Joined, Founded, TooEmpty };

// Adds a training document to a class's templates: to the nearest one when it is near enough, else as a new one.
// A document too sparse to found a template of its own joins none.
TemplateJoin AddToInkTemplates(std::vector<InkTemplate>& templates, const InkFeature& document);

// Turns the member sums of trained templates into their means.
void AverageInkTemplates(std::vector<InkTemplate>& templates);

struct InkDecision {
  int best = -1;  // index of the class, -1 for none
  std::vector<double> probabilities;
};

// Chooses among classes, each given by its templates (means), by the nearest template of each.
InkDecision DecideInkClass(const InkMatrix& document, std::span<const std::vector<InkTemplate>* const> classes);
// The same from each class's distance to its nearest template, 100 or more for a class without any.
InkDecision DecideFromInkDistances(std::span<const double> distances);

// A document's feature file: the geometry, then the fifteen rows in millionths.
std::string InkFeatureText(const InkFeature& feature);
// False when the geometry line or a row is missing.
bool ReadInkFeatureLines(std::span<const std::u16string> lines, InkFeature& feature);

// A class's file: the template count and the number of training documents, then each template's geometry with its
// member count and its rows in ten-thousandths.
std::string InkClassText(std::span<const InkTemplate> templates, int trainingDocuments);
// False when the count line is missing or the file ends before its last template; every template read counts one
// member.
bool ReadInkClassLines(std::span<const std::u16string> lines, std::vector<InkTemplate>& templates,
                       int& trainingDocuments);

}  // namespace velmora::DC
