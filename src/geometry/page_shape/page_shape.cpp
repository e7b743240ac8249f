/*
 * Turns the traced text lines of a curved page into the tables that the row mappings read. Init
 * repairs, sorts and joins the segments and picks the lines worth using. BuildStraightening then
 * fills wide gaps with spline points, moves the lines onto common columns, measures them and walks
 * them into maps. Much rests on the common columns: point k of one line can be paired with point k
 * of the next, and one line can be laid out by the arc table of another. ReleaseWorkData has to
 * come last, as it frees the input of the build.
 */
#include "geometry/page_shape/page_shape.h"

#include <algorithm>

#include "core/tunables/tunable.h"
#include "geometry/transform/numeric.h"

namespace velmora {
namespace {

INT_THRESHOLD elongate_lines("img_3d_straightenline_elongatelinestomaxlen", 1);
INT_THRESHOLD spline_gap_pixels("img_3d_straightenline_splinepixdistsugg", 6);
INT_THRESHOLD inverse_maps_only("img_3d_straightenline_calcinvtransformonly", 1);
DOUBLE_THRESHOLD slope_factor_exponent("img_3d_straightenline_slopefactorexp", 0.6);
DOUBLE_THRESHOLD slope_factor_multiplier("img_3d_straightenline_slopefactormult", 0.5);

constexpr double kSplineStep = 0.1;
constexpr size_t kSplineControlPoints = 4;

// Assigning a fresh container gives the memory back, whereas clear() would leave a vector its
// capacity.
template <class... Containers>
void Release(Containers&... containers) {
  ((containers = Containers()), ...);
}

// After a join the iterator rests on the merged curve, so that it is tried against its next
// neighbour too: erasing the first of the two yields the second, which has taken in its points.
void JoinNeighbours(std::list<TextLineCurve>& segments, JoinMode mode) {
  for (auto upper = segments.begin(); upper != segments.end() && std::next(upper) != segments.end();) {
    switch (JoinCurves(*upper, *std::next(upper), mode)) {
      case JoinResult::kFirstAbsorbed: upper = segments.erase(upper); break;
      case JoinResult::kSecondAbsorbed: segments.erase(std::next(upper)); break;
      default: ++upper;
    }
  }
}

// The result runs strictly from left to right: next to a long gap the spline overshoots, and would fold the row.
Polyline WithSplinePoints(const Polyline& line, const CatmullRomSegment& spline) {
  Polyline filled = {line.front()};
  const auto add = [&](const CurvePoint& p) {
    if (p.x > filled.back().x) filled.push_back(p);
  };
  for (size_t k = 1; k < line.size(); ++k) {
    add(line[k]);
    // The spline needs a further point on either side of the gap, so the first and the last gap of
    // a line stay as they are. With the default of 6, a gap of 6 pixels is left alone and one of 7
    // gets up to nine points.
    if (k + 2 >= line.size() || line[k + 1].x - line[k].x <= spline_gap_pixels) continue;
    const auto control = std::span(line).subspan(k - 1).first<kSplineControlPoints>();
    for (size_t i = 0; i < spline.Count(); ++i) {
      if (const CurvePoint p = spline.At(control, i); p.x < line[k + 1].x) add(p);
    }
  }
  return filled;
}

// Fills the arc tables of the lines and returns the index of the longest, or -1.
int MeasureLines(const std::vector<Polyline>& lines, const SlopeFactor& factor, CPageShapeInfo::Table& arcs) {
  arcs.resize(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) WeightedLengths(factor, lines[i], arcs[i]);
  // back() needs a line of at least two points, and FillSplineGaps lets no shorter one through. Of
  // equally long lines the upper one wins.
  const auto longest = std::ranges::max_element(arcs, {}, [](const std::vector<double>& arc) { return arc.back(); });
  return arcs.empty() ? -1 : static_cast<int>(longest - arcs.begin());
}

}  // namespace

bool ElongatesLines() { return elongate_lines != 0; }
bool BuildsForwardMaps() { return inverse_maps_only == 0; }

CPageShapeInfo::CPageShapeInfo() : slopeFactor{slope_factor_exponent, slope_factor_multiplier} {}

CPageShapeInfo::CPageShapeInfo(const SIZE& page_size, std::list<TextLineCurve> traced, bool keep_raw_segments)
    : CPageShapeInfo() {
  Init(page_size, std::move(traced), keep_raw_segments);
}

void CPageShapeInfo::Init(const SIZE& page_size, std::list<TextLineCurve> traced, bool keep_raw_segments) {
  // The size has to be in place before PrepareTextLines, which extends the lines to the page's
  // width.
  size = page_size;
  segments = std::move(traced);
  keepRawSegments = keep_raw_segments;
  built = false;
  PrepareTextLines();
}

void CPageShapeInfo::PrepareTextLines() {
  for (auto segment = segments.begin(); segment != segments.end();) {
    // Despike refuses a curve of fewer than four points, while a raw segment needs just one. No
    // empty curve survives this loop, and the calls of front() below rely on that.
    const bool usable = keepRawSegments ? !segment->points.empty() : segment->Despike();
    segment->UpdateBounds();
    segment = usable ? std::next(segment) : segments.erase(segment);
  }
  // Joining compares list neighbours alone, so this order decides which curves can meet. The
  // strict pass goes first, so that close fits are joined before the lenient one accepts larger
  // steps.
  segments.sort(CompareCurveTops);
  JoinNeighbours(segments, JoinMode::kStrict);
  JoinNeighbours(segments, JoinMode::kLenient);

  lines.clear();
  if (segments.empty()) return;
  double total_width = 0;
  for (const TextLineCurve& segment : segments) total_width += segment.Width();
  // Widths of 600, 600 and 300 have a mean of 500 and give a bound of about 417, so the third
  // segment makes no line.
  const double min_width = total_width / static_cast<double>(segments.size()) * 5 / 6;

  double previous_start = 0;
  for (TextLineCurve& segment : segments) {
    const double start = segment.points.front().y;
    // The distance is taken from the last line that was kept, not from the last segment. With
    // points 20 pixels apart, a segment that starts 15 pixels below that line is passed over.
    const bool crowds_previous = previous_start != 0 && segment.MeanSpacing() > start - previous_start;
    if (segment.Width() < min_width || crowds_previous) continue;
    previous_start = start;
    segment.ExtendTo(0);
    segment.ExtendTo(size.cx);
    lines.emplace_back(segment.points.begin(), segment.points.end());
  }
}

void CPageShapeInfo::BuildStraightening() {
  FillSplineGaps();
  ResampleLines();
  BuildMaps();
  PairLines();
  built = true;
}

void CPageShapeInfo::FillSplineGaps() {
  const CatmullRomSegment spline(kSplineStep);
  textLinePointsOri.clear();
  for (const Polyline& line : lines) {
    if (line.size() < kSplineControlPoints) continue;
    if (Polyline filled = WithSplinePoints(line, spline); filled.size() > 1) {
      textLinePointsOri.push_back(std::move(filled));
    }
  }
}

void CPageShapeInfo::ResampleLines() {
  const int reference = MeasureLines(textLinePointsOri, slopeFactor, arcLengths);
  textLinePoints.clear();
  lineSlopes.clear();
  for (const Polyline& line : textLinePointsOri) {
    textLinePoints.push_back(ResampleAtX(line, textLinePointsOri[reference]));
    SegmentSlopes(textLinePoints.back(), lineSlopes.emplace_back());
  }
  // Resampling changes the lengths, so the lines are measured again, and the longest may now be
  // another than the reference. A length of 1203.6 gives 1204 positions, unless the page is wider;
  // without lines the page's width remains.
  longestLine = MeasureLines(textLinePoints, slopeFactor, arcLengths);
  const int longest = longestLine < 0 ? 0 : SaturateToInt(arcLengths[longestLine].back() + 0.5);
  straightLength = std::max(size.cx, longest);
}

const std::vector<double>& CPageShapeInfo::LayoutArcs(size_t index) const {
  return arcLengths[ElongatesLines() ? longestLine : index];
}

void CPageShapeInfo::BuildMaps() {
  Release(textLineCurves, textLineArcs, textLineCurvesInvX, textLineCurvesInvY);
  for (size_t i = 0; i < textLinePoints.size(); ++i) {
    if (BuildsForwardMaps()) {
      WalkColumns(textLinePoints[i], lineSlopes[i], LayoutArcs(i), textLineCurves.emplace_back(size.cx),
                  textLineArcs.emplace_back(size.cx));
    }
    // When lines are elongated, this one is walked with the arcs of the longest, which works
    // because both have the same number of points.
    WalkArc(textLinePoints[i], LayoutArcs(i), textLineCurvesInvX.emplace_back(straightLength),
            textLineCurvesInvY.emplace_back(straightLength));
  }
}

// Since the resampling, all lines have their points in the same columns.
void CPageShapeInfo::PairLines() {
  textLinePointPairs.clear();
  for (size_t i = 1; i < textLinePoints.size(); ++i) {
    const Polyline &upper = textLinePoints[i - 1], &lower = textLinePoints[i];
    // Entry i - 1 joins the lines i - 1 and i, so a pair is found by the index of its upper line.
    std::vector<PointPair>& pairs = textLinePointPairs.emplace_back(upper.size());
    for (size_t k = 0; k < pairs.size(); ++k) pairs[k] = {upper[k], lower[k]};
  }
  maxPairCount = textLinePointPairs.empty() ? 0 : static_cast<int>(textLinePointPairs.front().size());
}

void CPageShapeInfo::ReleaseWorkData() {
  // The arc lengths and the point pairs stay, because rows between two lines are still blended
  // from them.
  Release(segments, lines, textLinePointsOri, textLinePoints);
  if (!BuildsForwardMaps()) Release(textLineArcs, textLineCurves, lineSlopes);
}

}  // namespace velmora
