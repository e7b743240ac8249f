// A page-shape model in a debug window. Each function returns false when there is no window, or when the model has not
// built what it shows.
#pragma once

#include "geometry/page_shape/page_shape.h"

namespace velmora {

class MANWIN;

bool DrawTextLineCurveSegments(const CPageShapeInfo& model, MANWIN* window);
bool DrawTextLinePointsOri(const CPageShapeInfo& model, MANWIN* window);
bool DrawTextLinePoints(const CPageShapeInfo& model, MANWIN* window);
bool DrawTextLinePointPairs(const CPageShapeInfo& model, MANWIN* window);
bool DrawTextLineCurves(const CPageShapeInfo& model, MANWIN* window);
bool DrawTextLineCurvesInv(const CPageShapeInfo& model, MANWIN* window);

}  // namespace velmora
