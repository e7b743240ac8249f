// The direction of the text lines of a page and their vanishing point, from the connected components of its
// black-and-white image.
#pragma once

#include <velmora/errors.h>

#include <span>

#include "imaging/dewarp/page_model.h"
#include "support/function_ref.h"

namespace velmora {

// Collects a component for the text direction; false when memory runs out.
bool CollectComponent(const RECT& box, int x, int y, int contour_length, Cimg3d& model);
// Links each component to its nearest neighbour of similar size; they must be sorted by their left edges.
void LinkNeighbours(Cimg3d& model);
void ComputeLinkAngles(std::span<IMG3DCOMP> comps);
// The dominant angle of the links, by a weighted split into three classes.
double DominantLinkAngle(std::span<const IMG3DCOMP> comps);
// 0 when `*angle` was replaced by the mean of the angles within `tolerance` of it, wrapping at a half turn; the others
// become unknown and are reported to `dropped`. 1 when none was left.
int RefineAngles(std::span<double* const> values, double* angle, double tolerance, FunctionRef<void(size_t)> dropped);
// 0 when `*angle` was replaced by the mean of the links within `tolerance` of it, 1 when none was left.
int RefineLinkAngle(std::span<IMG3DCOMP> comps, double* angle, double tolerance);

// The text direction, the base lines and the horizontal vanishing point. 0 also when nothing was found (then
// `noResult` is set).
RECERR FindHorizontalModel(Cimg3d* model, bool no_perspective);
// The direction of the page's verticals and their vanishing point, from the edges of the text blocks, or from the
// edges of the whole page image when those give nothing usable.
RECERR FindVerticalModel(Cimg3d* model);

// 0 when BaseLines failed; 1 otherwise.
int FitTextPerspective(Cimg3d* model, bool no_perspective);

}  // namespace velmora
