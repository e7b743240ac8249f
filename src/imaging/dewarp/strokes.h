// The vertical direction of a page from the edges of its text blocks: a reduced copy of the page is smeared along the
// expected vertical so that paragraphs merge into blocks, their outlines become polygons, and the sides that run near
// the vertical become strokes. Text objects lined up along a stroke confirm it.
#pragma once

#include <velmora/errors.h>

#include <span>

#include "image/image.h"
#include "imaging/dewarp/page_model.h"

namespace velmora {

struct IMG3DVERTEX {
  int x = 0, y = 0;
  int dx = 0, dy = 0;  // to the next vertex
  int corner = 0;
};

RECERR MakeStrokeImage(Cimg3d* model, CImage* out);
RECERR CollectStrokes(Cimg3d* model, CImage* image);
// A polygon that keeps the directions of each side within a sector; its corners move to the front. Returns their
// number.
int SimplifyContour(std::span<IMG3DVERTEX> vertices, int n, double tolerance);

RECERR FindVerticalDirection(Cimg3d* model);
void LinkStrokeObjects(Cimg3d* model, int mode);
void CheckStrokeSupport(Cimg3d* model);
double DominantStrokeAngle(Cimg3d* model);
int RefineStrokeAngle(Cimg3d* model, double* angle, double tolerance);
void FitVerticalPerspective(Cimg3d* model);
// Ragged line ends and words that line up by chance can make the verticals of a flat page seem to converge. Returns
// whether the text lines of the model show the foreshortening that a vanishing point of the verticals at `vanishing`
// implies, or whether the page has too few lines to tell.
bool LinesShowForeshortening(const Cimg3d& model, const CTPoint& vanishing);

}  // namespace velmora
