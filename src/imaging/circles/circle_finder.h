// Finds circular marks of a size range in a 1-bit image: filled discs (punch holes) and thin rings (radio buttons).
// Every traced component's hull gets a fitted circle, which pixel tests judge; pieces of one broken ring are merged,
// and a pass over a dilated copy catches rings broken into small gaps. A matcher then picks the circles to report.
#pragma once

#include <velmora/types.h>

#include <optional>
#include <vector>

#include "image/contour/chain_code.h"
#include "imaging/circles/circle_fit.h"
#include "imaging/hull/point_pool.h"
#include "support/function_ref.h"

namespace velmora {

class CImage;

// What differs between the finder of punch holes and that of radio buttons.
struct CircleFinderParams {
  double min_radius_inches = 0;  // the default least radius, times the horizontal resolution
  double max_radius_inches = 0;
  double area_tolerance = 0;     // of the area test, relative to the circle's area
  double inner_black_ratio = 0;  // of the inner black test
  ProfileVariant variant = ProfileVariant::kHole;
  double max_edge_distance_inches = 0;  // above 0: components farther from every page edge are not examined
};

enum CircleStatus : int {
  kCircleFitted = 0x1,   // the fitted radius lies in [m/4, M]
  kCircleRing = 0x2,     // the outline follows the circle
  kCircleOutline = 0x4,  // a thin empty ring
  kCircleMerged = 0x8,   // made of two candidates, or found by the local search
  kCircleArea = 0x10,    // the outline's area matches the circle's
  kCircleSolid = 0x20,   // and it has no large holes: a filled disc
  kCircleUsed = 0x400,   // out of the size range, or already reported
};

struct CircleComponent {
  RECT box = {};
  POINT start = {};  // the first outline corner on the top row of the box
  POINT centre = {};
  int code_offset = 0, code_count = 0;
  int pixels = 0;       // inside the outline
  int hole_pixels = 0;  // inside its holes
  int holes = 0;
  int hull = kNoChain;
};

struct CircleCandidate {
  Circle circle;
  int component = -1;  // -1 for one taken over from the dilated pass or found by the local search
  int status = 0;

  bool Good() const {
    return (status & (kCircleSolid | kCircleUsed)) == kCircleSolid ||
           (status & (kCircleOutline | kCircleUsed)) == kCircleOutline;
  }
};

// The working state of one pass over one image.
class CircleFinder {
 public:
  CircleFinder(CImage& image, const RECT& area, double min_radius, double max_radius, int solid_divisor,
               const CircleFinderParams& params);

  RECERR FindCirclesPass();

  // The nearest good candidate within a tenth of an inch (confidence 100), else the nearest ring candidate (50),
  // else a circle that the local search finds there (50).
  struct Near {
    int candidate;
    int confidence;
  };
  std::optional<Near> FindCircleNear(double x, double y, double r);

  // The rectangle reported for a candidate, in the pixels of the image.
  static RECT ReportRect(const Circle& circle);

  CImage& image;
  RECT area;
  double min_radius, max_radius;
  CircleFinderParams params;
  std::vector<CircleCandidate> candidates;
  std::vector<CircleComponent> components;
  std::vector<RECT> found;  // filled by the matcher

 private:
  friend void MergeDilatedCandidates(CircleFinder& finder, const CircleFinder& dilated);

  int CollectCircleComponent(const struct Contour& contour);
  void EvaluateCircleComponents();
  void CircleAreaTests();
  void MergeCircleCandidates();
  std::vector<HullPoint> HullOf(const CircleComponent& component) const;
  std::span<const ChainCode> ChainOf(const CircleComponent& component) const;
  bool IsThinRing(const Circle& circle) const;

  int solid_divisor_;
  std::vector<ChainCode> codes_;
  PointPool pool_;
};

// A candidate of the dilated pass that is a thin ring or a disc, and that no such candidate of the first pass covers.
void MergeDilatedCandidates(CircleFinder& finder, const CircleFinder& dilated);

// Runs the two passes; `match` fills the first pass's `found`. A null area is the whole image; radii of 0 take the
// defaults of the parameters. IMG_BITSPERPIXEL_ERR for an image deeper than 1 bit.
using CircleMatcher = FunctionRef<void(CircleFinder&)>;
RECERR ImgFindCircles(CImage& image, const RECT* area, int min_radius, int max_radius, const CircleFinderParams& params,
                      CircleMatcher match, std::vector<RECT>& found);

}  // namespace velmora
