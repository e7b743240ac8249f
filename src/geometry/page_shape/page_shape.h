// The model of a curved page, such as one of a thick book. It turns the traced text lines into maps that lay each of
// them out along a straight row. Coordinates are those of the page after its perspective has been corrected.
#pragma once

#include <velmora/types.h>

#include <list>
#include <vector>

#include "geometry/page_shape/polyline.h"
#include "geometry/page_shape/text_line_curve.h"

namespace velmora {

// Two points in one column, on neighbouring lines.
struct PointPair {
  CurvePoint a, b;  // upper and lower
};

// Made from segments, built once, and from then on only read, by any number of threads (see row_maps.h). All tables
// have an entry for each usable line, from top to bottom.
class CPageShapeInfo {
 public:
  using Table = std::vector<std::vector<double>>;

  CPageShapeInfo();
  CPageShapeInfo(const SIZE& page_size, std::list<TextLineCurve> traced, bool keep_raw_segments);

  // Stores the segments and prepares them.
  void Init(const SIZE& page_size, std::list<TextLineCurve> traced, bool keep_raw_segments);
  // Repairs and joins the segments, and makes `lines` of those that are long enough and far enough apart.
  void PrepareTextLines();
  // Makes the maps from `lines`; a line of three points or fewer is not usable.
  void BuildStraightening();
  // Frees what the row mappings do not need.
  void ReleaseWorkData();

  // The arc table by which line `index` is laid out: its own, or that of the longest line.
  const std::vector<double>& LayoutArcs(size_t index) const;

  SIZE size = {};  // of the straightened page
  std::list<TextLineCurve> segments;
  bool keepRawSegments = false;  // neither repair the segments nor drop the short ones
  std::vector<Polyline> lines;   // each reaches from x = 0 to the page's width

  bool built = false;
  int straightLength = 0;                                  // the length of a straightened row; the width at least
  std::vector<Polyline> textLinePointsOri;                 // with spline points in wide gaps
  std::vector<Polyline> textLinePoints;                    // resampled at the x of the longest line
  std::vector<std::vector<PointPair>> textLinePointPairs;  // of each line and the next
  Table lineSlopes, arcLengths;                            // by segment of textLinePoints
  Table textLineCurves, textLineArcs;                      // forward maps: y and straightened position by column
  Table textLineCurvesInvY, textLineCurvesInvX;            // inverse maps: y and x by straightened position
  int maxPairCount = 0;
  int longestLine = -1;
  SlopeFactor slopeFactor;  // as the tunables stood when the model was made

 private:
  void FillSplineGaps();
  void ResampleLines();
  void BuildMaps();
  void PairLines();
};

// Whether all lines are stretched to the length of the longest, and whether the forward maps are wanted.
bool ElongatesLines();
bool BuildsForwardMaps();

}  // namespace velmora
