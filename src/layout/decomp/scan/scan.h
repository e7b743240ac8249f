// From the page image to blocks, by way of a reduced bitmap: rules, frames and graphics first, then the text.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// Fills `redImageBase`. False, with the image error recorded, when the image cannot be read.
bool DecompBuildReducedImage(DECOMPSTATE& state, const CImage& image);
// Makes the two companion bitmaps, and points `redImage`, `markImage` and `copyImage` at their first rows.
void DecompAllocWorkImages(DECOMPSTATE& state);

// Whitens cells of one of the three bitmaps.
void DecompClearArea(const DECOMPSTATE& state, uint8_t* bitmap, int x, int y, int width, int height);
void DecompClearOutsideArea(DECOMPSTATE& state);

// Records rules, frames, ruled tables and graphics as fixed blocks, and erases them.
void DecompScanObjects(DECOMPSTATE& state, CImage& image);

// Makes plain blocks of what is left. True when there are too many, and the scan must be repeated with more dilation.
bool DecompCoarseScan(DECOMPSTATE& state, CImage& image);
void DecompCoarseScanRepeat(DECOMPSTATE& state, CImage& image);
// Which plain blocks have their sides in a gutter trimmed: after the scan, the columns alone; before the overlaps
// are resolved, also the pieces of a column that specks of the gutter folded or taken in by the blocks widened.
enum class GutterTrim { kColumns, kAllBlocks };
// On a page thick with dust, ends the sides of the plain blocks as high as half the page, its columns, or of all plain
// blocks, that stand in a gutter where the letters of their lines end, a line's closing mark and the dilation's
// margin past them, leaving the dust of the gutter out.
void DecompTrimColumnsAtGutters(DECOMPSTATE& state, GutterTrim which = GutterTrim::kColumns);
// True when most plain blocks reach into another, or there are more such pairs than half the blocks: the dilation has
// not yet joined the pieces of the text.
bool DecompMostlyOverlapping(const DECOMPSTATE& state);

// Turns a block into a rule or a frame side.
void DecompMakeLineBlock(DECOMPSTATE& state, int index, BlockSubKind code);

}  // namespace velmora
