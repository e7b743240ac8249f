// The base-line model of a page: every component becomes the convex hull of its outline, gets a short line fitted to
// its top and one to its bottom, and the components that line up become text lines with a fitted top and base line.
// How the slopes of the lines change down the page gives their vanishing point.
#pragma once

#include <velmora/types.h>

#include <vector>

#include "geometry/transform/transform.h"
#include "imaging/dewarp/page_model.h"

namespace velmora {

// One fitted text line; a reference of -1 marks a missing segment.
struct IMG3DLINE {
  BandSegment top;
  int topRef = -1;
  BandSegment base;
  int baseRef = -1;
  int next = -1;
};

enum class Band { kTop = 1, kBottom = 2 };

class CBaseLineModel {
 public:
  explicit CBaseLineModel(bool no_perspective) : noPerspective(no_perspective) {}

  // Imports the components, builds outlines and hulls, runs the analysis passes and builds the transform.
  bool Build(Cimg3d& model, const RECT* clip);
  // One analysis pass in the frame of `transform`.
  bool Analyse();

  // Outlines.
  bool TraceOutlines();
  void MapObject(IMG3DOBJ& object, const CTransform& map, bool keep_box);
  void MapAll(bool back);

  // Band fits and grouping.
  bool FitPolyline(const std::vector<HullPoint>& polyline, BandSegment& segment) const;
  bool FitBand(IMG3DOBJ& object, Band band);
  void FitObjects();
  void ScaleParameters();
  bool GroupLines();
  void CollectGroup(int object, int& head, int& tail);
  void MergeOverlaps(int head);

  // Line fits.
  double EstimateSlope(int head);
  bool FitLines();
  bool ComputeMeanSlope();
  void ComputeLineUnit();

  // Vanishing point.
  int VanishingPointAtColumn(double x, double& d, double& yv) const;
  void EstimateVanishingPoint();

  int AllocLine();

  const CImage* image = nullptr;
  const RECT* clipRect = nullptr;
  CTransform transform;
  std::vector<IMG3DOBJ> objects;
  std::vector<ChainCode> codes;
  PointPool points;
  std::vector<IMG3DLINE> lines;
  int lineHead = -1;
  int vpFound = 0;
  CTPoint vp = {0, 0, 1};
  int lineUnit = 0;
  double scale = 1.0;
  double vTol = 5.0;
  double reach = 30.0;
  double inlierTol = 3.0;
  double chainTol = 3.0;
  double fitTol = 4.0;
  double stepTol = 5.0;
  double letterHeight = 0.0;
  double meanSlope = 0.0;
  bool noPerspective = false;

 private:
  bool ChainTopOrBottom(int head, double slope0, Band band, BandSegment& segment, int& inliers);
  std::vector<int> LineMembers(int head) const;
};

// Fits the text lines of `model->image` from its components and turns `*model->transform` into the correction: a
// rotation with `no_perspective`, else a perspective toward the vanishing point of the lines. 0 on failure (not a
// 1-bit image, memory); 1 otherwise, with `noResult` set when no vanishing point was found.
int BaseLines(Cimg3d* model, bool no_perspective);

}  // namespace velmora
