// Cells of plain paper that the map left without a threshold or cut at the step to the white beyond the page.
#pragma once

#include "image/image.h"
#include "imaging/binarize/gradient/threshold_cell.h"

namespace velmora {

// A cell that no threshold reached is cut by the page's global threshold. On a page with little print and uneven
// light, or beside a rotation's white fill, that threshold can lie within the shades of the paper and paints the
// darker cells black. Such a cell is cut instead as the page cuts its own print, at the same share of the way from the
// page's ink to the cell's paper. A cell whose ground is hardly lighter than the ink, as in a dark picture, and one
// whose paper the global threshold leaves white keep the global threshold. Near the image's edge, a cell that found its
// threshold at the step between the paper and a rotation's fill is cut as paper too.
void KeepPaperCellsWhite(CellMap& map, int global_threshold);

// The edges of letters end abruptly at the paper, so the thresholds that they give lie close to it. There they also
// catch what lies over the print, lighter than its ink, that any reader sees through: a stain's tide line, a rubber
// stamp, a spot of foxing, a highlighter's band, which then join the letters. Blurred edges, thin strokes and JPEG
// ringing leave pixels between the ink and the paper only on slopes; such a mark leaves a tone of its own, a broad
// area of pixels whose neighbourhoods are nearly even. A cell of the page's print on light paper that holds enough of
// such a tone between a third of the way from its ink to its paper and its threshold, joined to the black print in the
// objects that its threshold cuts, is cut just below the tone's darkest pixels instead, but no nearer its ink than that
// third; so are the cells of print around it, into which the converter blends its threshold. Gray or coloured print
// beside the black (headings, captions, links) holds such tones in its strokes too, but paper parts it from the black
// letters: it keeps the edges' thresholds.
void KeepMarksOffThePrint(CellMap& map, const CImage& gray);

// Whether a cell's two classes lie too close to hold print, as in the shadow of a gutter.
bool HoldsNoPrint(const cinf3& cell);

// The darkest level of a cell's paper, which a threshold must stay below: the most frequent level of a cell on light
// paper, or, in one that holds no print, the level that all but a few stray pixels lie above.
int PaperLevelOf(const cinf3& cell);

}  // namespace velmora
