// The record that carries one 3D analysis of a page: the black-and-white image under analysis, the text direction and
// vanishing points found so far, the working transform, and what the base-line model leaves behind (the objects of the
// page with their outlines, the fitted top and base lines, the letter height and the line unit).
#pragma once

#include <velmora/types.h>

#include <array>
#include <limits>
#include <vector>

#include "geometry/fit/line_fitter.h"
#include "geometry/transform/transform.h"
#include "imaging/hull/point_pool.h"

namespace velmora {

class CImage;

// Markers of the 3D records: the largest double for an unknown value, the smallest normal double for an absent one.
inline constexpr double kUnknown3D = std::numeric_limits<double>::max();
inline constexpr double kAbsent3D = std::numeric_limits<double>::min();

// x0, y0, x1, y1 of a straight piece, x0 < x1 once fitted.
struct BandSegment {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double MidX() const { return (x0 + x1) / 2; }
  double MidY() const { return (y0 + y1) / 2; }
};

enum ObjectFlag : int {
  kTopLinked = 0x1,
  kBottomLinked = 0x2,
  kLineHead = 0x4,
  kInChain = 0x8,
  kBasePoint = 0x200,  // chosen by the base point search of the straightening
};

// One connected component of the analysis image, with its hull chain in the model's point pool.
struct IMG3DOBJ : OutlineObject {
  int next = -1;  // the next object of the same text line
  double minX = kUnknown3D, maxX = -kUnknown3D, minY = kUnknown3D, maxY = -kUnknown3D;
  int linkRightTop = -1, linkLeftTop = -1, linkRightBottom = -1, linkLeftBottom = -1;
  BandSegment topSeg, bottomSeg;
  int classTop = 0, classBottom = 0;
  double slopeTop = 0, slopeBottom = 0;
  std::array<double, 2> upperPoint = {}, lowerPoint = {};
};

// A component as the segmentation reports it, for the text direction and the base-line model.
struct IMG3DCOMP {
  RECT box = {};
  int startX = 0, startY = 0;
  int centerX = 0, centerY = 0;
  int nearDist = 0x7FFFFFFF;
  int weight = 1;
  int nearest = -1;
  double linkAngle = kUnknown3D;
  int height = 0, width = 0;
  int state = 0;
  int contourLen = 0;
};

enum ComponentState : int { kCompDropped = 1, kCompKept = 4 };

// A side of a smeared text block that runs near the page's vertical.
struct IMG3DSTROKE {
  int weight = 0;    // the text objects attached to it
  double angle = 0;  // from the y axis; kUnknown3D refused, kAbsent3D refused while objects were attached
  int down = 0;      // 1 when p1 lies below p0 in the rectified frame
  CTPoint p0, p1;
  CTLine line;
  double aux = 0;
  double pos = 0;
  double devTan = 0;
};

// One vertical strip of the straightening: its baseline slope as a linear function of the page height.
struct STRIP3D {
  double a = kAbsent3D, b = kAbsent3D;  // slope(y) = a y + b
  CLMSX fitter;
  int yMin = 0, yMax = 0;
  int x0 = 0, x1 = 0;
  bool HasModel() const { return a != kAbsent3D || b != kAbsent3D; }
};

// What kind of correction the analysis chose.
enum class Correction3D : int { kNone = 0, kRotation = 4, kPerspective = 8 };

class Cimg3d {
 public:
  Cimg3d();

  CImage* image = nullptr;  // the 1-bit analysis image, text black
  int horizontal = 0;
  double angle = 0;      // of the text lines, from the x axis
  double vertAngle = 0;  // of the vertical strokes, from the y axis
  float xHeight = 0;
  int slopePerMille = 0x7FFFFFFF;
  CTransform* transform = nullptr;  // object XY = rectified page, image UV = `image`
  CTPoint hvp = {0, 0, 1}, vvp = {0, 0, 1};
  CTPoint center = {0, 0, 1};
  std::vector<IMG3DCOMP> comps;
  std::vector<IMG3DSTROKE> strokes;
  std::vector<CTSegment> baseSegs;
  std::vector<IMG3DOBJ> objects;
  PointPool points;
  int lineUnit = 0;
  int noResult = 0;
  CImage* srcImage = nullptr;  // the page image that is to be corrected
  int xUnit = 64;
  std::vector<STRIP3D> strips;
  int nStripsX = 0, nStripsY = 0;
  CTransform* transform2 = nullptr;  // the transform under which the objects were measured
  SIZE outSize = {};
  Correction3D kind = Correction3D::kNone;
  bool straighten = true;
  bool smoothBend = false;     // the strip models bend smoothly across the page
  bool keepInversion = false;  // a detection leaves the page's inversion flag as it found it
};

}  // namespace velmora
