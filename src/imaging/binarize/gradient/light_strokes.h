// The strokes of a second, lighter ink in cells of paper that also hold a darker one.
#pragma once

#include "image/image.h"
#include "imaging/binarize/gradient/threshold_cell.h"

namespace velmora {

// A cut between two inks leaves the lighter white; whether that ink is print or only what the darker leaves around it
// shows in its shape. A light caption's strokes, or gray print's, make pieces of their own: apart from any pixel as
// dark as the cut and as large as a piece of a letter. The slopes of the darker ink's strokes touch that ink, and dust
// and the dots of a screen or of a dithered rule make pieces far smaller. Fills, in each cell of the page's light paper
// that found no range of its own, or one that ends a tone short of its paper, and whose dark class is darker than
// halfway from the page's ink to its paper, how many of its pixels make such pieces above each level.
void FindLightStrokes(CellMap& map, const CImage& gray);

// Whether most of a cell's pixels between `lower` and its paper's noise make strokes of their own, apart from every
// pixel at or below `lower`.
bool LighterInkMakesStrokes(const cinf3& cell, int lower);

// A cell of the page's paper that holds a plate's frame or its edge and a light caption set close under or over it has
// four tones: the frame's ink, the plate, the caption's ink and the paper. Its edges find it a range between the
// frame and the plate or between the plate and the caption, which ends a whole tone short of the paper, and a cut
// within that range leaves the caption white. Such a cell, accepted with that cut, takes the higher cut of a decided
// neighbour above its range that still leaves its paper white, when most of its pixels between its cut and its paper
// make strokes apart from the darker inks: the caption's letters. A cell of print finds a range that reaches up to
// its paper's noise, and the slopes of a plate's gradient or its screen's dots touch the plate or make pieces too
// small for strokes. A cut that splits a tone of the cell is not taken: the dots of a light screen beside print,
// smoothed by the scan into a joined lattice, would turn black.
void RaiseCutsOverLighterInk(CellMap& map);

}  // namespace velmora
