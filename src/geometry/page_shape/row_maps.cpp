/*
 * Finds the curve that belongs to a row of the page and returns it as two spans, for the inverse
 * and the forward direction alike. MapRow takes a line's own table when the line starts in that
 * row, shifts the nearest line outside the outermost ones, and blends a pair in between. The
 * prepare functions must run first, as they size the buffers that the walks fill. The spans point
 * either into the model or into the caller's record, so both have to outlive their use.
 */
#include "geometry/page_shape/row_maps.h"

#include <algorithm>
#include <numeric>

#include "geometry/transform/numeric.h"

namespace velmora {
namespace {

using Table = CPageShapeInfo::Table;

struct Row {
  std::span<const double> along, heights;
};

void Prepare(const CPageShapeInfo& model, int length, RowMapScratch& scratch) {
  scratch.along.resize(std::max(length, 0));
  scratch.heights.resize(scratch.along.size());
  scratch.curve.reserve(model.maxPairCount);
  scratch.arc.reserve(model.maxPairCount);
  scratch.slopes.reserve(model.maxPairCount);
  // Forgetting the last search matters when a record is prepared again for another model, whose
  // lines lie elsewhere.
  scratch.lastRow = scratch.lastLine = -1;
}

// A line belongs to the row nearest to its first height: 99.4 starts in row 99 and 99.5 in row
// 100.
int StartRow(const std::vector<double>& heights) { return SaturateToInt(heights.front() + 0.5); }

// The first line that starts in `row` or below it; the number of lines when there is none.
size_t FindLine(const Table& heights, int row, RowMapScratch& scratch) {
  // The lines passed for the row before also start above this one, so the search can go on from
  // there. The difference is taken in 64 bits because two int rows can lie further apart than an
  // int holds.
  const bool consecutive = scratch.lastRow != -1 && int64_t{row} - scratch.lastRow == 1;
  size_t line = consecutive ? scratch.lastLine : 0;
  while (line < heights.size() && StartRow(heights[line]) < row) ++line;
  scratch.lastRow = row;
  scratch.lastLine = static_cast<int>(line);
  return line;
}

// Both directions differ only in their tables, and in the walk that fills the buffers from a blended curve.
template <class Walk>
Row MapRow(const CPageShapeInfo& model, const Table& along, const Table& heights, int row, RowMapScratch& scratch,
           Walk walk) {
  if (heights.empty() || heights.front().empty()) {
    std::iota(scratch.along.begin(), scratch.along.end(), 0.0);
    std::ranges::fill(scratch.heights, row);
    return {scratch.along, scratch.heights};
  }

  const size_t line = FindLine(heights, row, scratch);
  // The model's tables are handed out directly, with no copy.
  if (line < heights.size() && StartRow(heights[line]) == row) return {along[line], heights[line]};

  if (line == 0 || line == heights.size()) {
    const size_t nearest = line == 0 ? 0 : line - 1;
    // For row 50 and a nearest line that starts at 120, the shift is -70. Only the heights move;
    // the positions along the row stay those of the line.
    const double shift = row - heights[nearest].front();
    scratch.heights.resize(heights[nearest].size());
    std::ranges::transform(heights[nearest], scratch.heights.begin(), [&](double y) { return y + shift; });
    return {along[nearest], scratch.heights};
  }

  BlendPairs(model, line - 1, row, scratch.curve);
  const bool elongate = ElongatesLines();
  // A blended curve has a length of its own, which must be measured here. With elongation the
  // longest line's table fits instead, as the curve has one point for each of its points.
  if (!elongate) WeightedLengths(model.slopeFactor, scratch.curve, scratch.arc);
  walk(elongate ? model.arcLengths[model.longestLine] : scratch.arc);
  return {scratch.along, scratch.heights};
}

bool HasForwardMaps(const CPageShapeInfo& model) {
  // The sizes differ when the setting asks for forward maps but the model was built without them.
  // A model without lines has both tables empty and passes, to be mapped to itself.
  return BuildsForwardMaps() && model.textLineCurves.size() == model.textLineCurvesInvY.size();
}

}  // namespace

void BlendPairs(const CPageShapeInfo& model, size_t upper, int row, Polyline& curve) {
  const std::vector<PointPair>& pairs = model.textLinePointPairs[upper];
  curve.resize(pairs.size());
  if (pairs.empty()) return;
  const double gap = pairs.front().b.y - pairs.front().a.y;
  // The share is taken at the first point and used for the whole curve. Between starts at 100 and
  // 140, row 110 gives 0.25, so each point lies a quarter of the way down its pair.
  const double share = gap == 0 ? 0 : (row - pairs.front().a.y) / gap;
  std::ranges::transform(pairs, curve.begin(), [&](const PointPair& pair) {
    return CurvePoint{pair.a.x, pair.a.y + share * (pair.b.y - pair.a.y)};
  });
}

void PrepareInverseRow(const CPageShapeInfo& model, ShapeRowMap& map) { Prepare(model, model.straightLength, map); }

void MapDestRow(const CPageShapeInfo& model, int row, ShapeRowMap& map) {
  const Row mapped = MapRow(model, model.textLineCurvesInvX, model.textLineCurvesInvY, row, map,
                            [&](std::span<const double> arcs) { WalkArc(map.curve, arcs, map.along, map.heights); });
  map.x = mapped.along;
  map.y = mapped.heights;
}

bool PrepareForwardRow(const CPageShapeInfo& model, ForwardRowMap& map) {
  if (!HasForwardMaps(model)) return false;
  Prepare(model, model.size.cx, map);
  return true;
}

bool MapSourceRow(const CPageShapeInfo& model, int row, ForwardRowMap& map) {
  if (!HasForwardMaps(model)) return false;
  const Row mapped =
      MapRow(model, model.textLineArcs, model.textLineCurves, row, map, [&](std::span<const double> arcs) {
        // WalkColumns reads the slopes of the blended curve, so they have to be filled before it
        // runs.
        SegmentSlopes(map.curve, map.slopes);
        WalkColumns(map.curve, map.slopes, arcs, map.heights, map.along);
      });
  map.s = mapped.along;
  map.y = mapped.heights;
  return true;
}

}  // namespace velmora
