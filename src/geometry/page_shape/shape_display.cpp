/*
 * Draws the stages of a page-shape model into a debug window, from the joined segments to the
 * finished maps. The public functions pick a table and say how one entry becomes points; DrawTable
 * checks that it can be shown, goes through the entries and updates the window once at the end.
 * Nothing in the model is changed.
 */
#include "geometry/page_shape/shape_display.h"

#include "core/tools/debug_window.h"

namespace velmora {
namespace {

constexpr MW_COLOR kLineColour = 6;
constexpr MW_COLOR kLowerLineColour = 7;
constexpr MW_COLOR kLabelColour = 10;

// The points come from a callback, because some tables hold points and others bare heights whose x
// is the index or lies in a second table.
template <class PointAt>
void DrawPolyline(MANWIN& window, MW_COLOR colour, size_t count, PointAt point_at) {
  window.pen_color(colour);
  for (size_t i = 0; i < count; ++i) {
    // The first point only places the pen, so that no stroke joins one line to the next.
    const CurvePoint p = point_at(i);
    (window.*(i == 0 ? &MANWIN::move : &MANWIN::draw))(static_cast<float>(p.x), static_cast<float>(p.y));
  }
}

// Draws each entry of one of the model's tables, given with its index.
template <class Table, class DrawEntry>
bool DrawTable(bool available, MANWIN* window, const Table& table, DrawEntry draw_entry) {
  // The window is tested here, before any callback dereferences it. An empty table still updates
  // the window and returns true.
  if (!available || !window) return false;
  int index = 0;
  for (const auto& entry : table) draw_entry(entry, index++);
  window->update();
  return true;
}

bool DrawLineSet(const CPageShapeInfo& model, MANWIN* window, const std::vector<Polyline>& lines) {
  return DrawTable(model.built, window, lines, [&](const Polyline& line, int) {
    DrawPolyline(*window, kLineColour, line.size(), [&](size_t i) { return line[i]; });
  });
}

}  // namespace

bool DrawTextLineCurveSegments(const CPageShapeInfo& model, MANWIN* window) {
  // Segments exist before the maps are built, so this view does not wait for the model to be
  // built. The label is the segment's place in the list after sorting and joining.
  return DrawTable(true, window, model.segments, [&](const TextLineCurve& segment, int index) {
    DrawPolyline(*window, kLineColour, segment.points.size(), [&](size_t i) { return segment.points[i]; });
    const CurvePoint start = segment.points.front();
    window->text_font("Times New Roman");
    window->text_color(kLabelColour);
    window->textf(static_cast<float>(start.x), static_cast<float>(start.y), "%d", index);
  });
}

bool DrawTextLinePointsOri(const CPageShapeInfo& model, MANWIN* window) {
  return DrawLineSet(model, window, model.textLinePointsOri);
}

bool DrawTextLinePoints(const CPageShapeInfo& model, MANWIN* window) {
  return DrawLineSet(model, window, model.textLinePoints);
}

bool DrawTextLinePointPairs(const CPageShapeInfo& model, MANWIN* window) {
  return DrawTable(model.built, window, model.textLinePointPairs, [&](const std::vector<PointPair>& pairs, int) {
    // An inner line is drawn twice, as the lower line of one pair and then as the upper line of
    // the next.
    DrawPolyline(*window, kLineColour, pairs.size(), [&](size_t i) { return pairs[i].a; });
    DrawPolyline(*window, kLowerLineColour, pairs.size(), [&](size_t i) { return pairs[i].b; });
  });
}

bool DrawTextLineCurves(const CPageShapeInfo& model, MANWIN* window) {
  const bool available = model.built && BuildsForwardMaps();
  return DrawTable(available, window, model.textLineCurves, [&](const std::vector<double>& ys, int) {
    DrawPolyline(*window, kLineColour, ys.size(), [&](size_t x) { return CurvePoint{static_cast<double>(x), ys[x]}; });
  });
}

bool DrawTextLineCurvesInv(const CPageShapeInfo& model, MANWIN* window) {
  return DrawTable(model.built, window, model.textLineCurvesInvY, [&](const std::vector<double>& ys, int line) {
    // BuildMaps appends to both inverse tables together, so one index serves both.
    const std::vector<double>& xs = model.textLineCurvesInvX[line];
    DrawPolyline(*window, kLineColour, ys.size(), [&](size_t s) { return CurvePoint{xs[s], ys[s]}; });
  });
}

}  // namespace velmora
