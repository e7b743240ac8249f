// The strokes of a second, lighter ink in cells of paper that also hold a darker one.
#pragma once

#include "image/image.h"
#include "imaging/binarize/gradient/threshold_cell.h"

namespace velmora {

// A cut between two inks leaves the lighter white; whether that ink is print or only what the darker leaves around it
// shows in its shape. A light caption's strokes, or gray print's, make pieces of their own: apart from any pixel as
// dark as the cut and as large as a piece of a letter. The slopes of the darker ink's strokes touch that ink, and dust
// and the dots of a screen or of a dithered rule make pieces far smaller. Fills, in each cell of the page's light paper
// that found no range of its own and whose dark class is darker than halfway from the page's ink to its paper, how
// many of its pixels make such pieces above each level.
void FindLightStrokes(CellMap& map, const CImage& gray);

}  // namespace velmora
