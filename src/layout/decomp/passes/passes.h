// The passes of the block analysis, which DecompRunPipeline runs in a fixed order. Each changes the table in place.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// Fixed blocks: graphics, rules and frames.
void DecompGroupFixedBlocks(DECOMPSTATE& state);
void DecompMergeGraphics(DECOMPSTATE& state);
void DecompJoinLineSegments(DECOMPSTATE& state);
void DecompDropShortLines(DECOMPSTATE& state);
void DecompFillSmallFrames(DECOMPSTATE& state);
// The rings, arcs, hatching and loose strokes of a figure drawn in a frame join the figure's picture.
void DecompTakeFramedFigurePieces(DECOMPSTATE& state, const CImage& image);
// The frame of a smooth plate on a gray page, which binarizing left empty, holds the plate's picture.
void DecompTakeEmptyFramesOfGrayPlates(DECOMPSTATE& state);
void DecompDropOpenLines(DECOMPSTATE& state);

// Margins, specks and contained blocks.
void DecompDropMarginBlocks(DECOMPSTATE& state);
// Holes punched for a binder down a side of the page; `dilated` while the boxes carry the coarse scan's dilation.
void DecompDropPunchHoles(DECOMPSTATE& state, const CImage& image, bool dilated);
void DecompDropSmallBlocks(DECOMPSTATE& state);
// The same on boxes that still carry `dilation` pixels of the coarse scan on their left and right.
void DecompDropSmallBlocks(DECOMPSTATE& state, int dilation);
void DecompAbsorbContained(DECOMPSTATE& state);
void DecompMergeRows(DECOMPSTATE& state);
void DecompVerifyThinBlocks(DECOMPSTATE& state, CImage& image);

// Early joining and trimming.
void DecompAbsorbNNeighbours(DECOMPSTATE& state);
void DecompJoinSmallStacks(DECOMPSTATE& state, const CImage& image);
void DecompChainLineFragments(DECOMPSTATE& state);
void DecompJoinJustifiedLines(DECOMPSTATE& state);
void DecompTrimBlockMargins(DECOMPSTATE& state);
void DecompJoinFlushBelow(DECOMPSTATE& state);
void DecompJoinThinBelow(DECOMPSTATE& state);

// Captions, ruled areas and boxed text.
void DecompFindGraphicCaptions(DECOMPSTATE& state);
void DecompMergeRuledStacks(DECOMPSTATE& state);
void DecompMergeBoxContents(DECOMPSTATE& state);
// The heading and paragraphs of a box framed on its four sides, one under another, become one block.
void DecompJoinFramedText(DECOMPSTATE& state);
void DecompAttachGraphicCaptions(DECOMPSTATE& state);

// Overlaps, columns and their chains.
// Parts a block whose top is two columns of text, across a gutter as wide as a gap between columns, from what spans
// them below: a sidebar or a pull quote beside the prose, above a box, a table or a line across both.
void DecompPartColumnsAboveSpans(DECOMPSTATE& state);
void DecompResolveOverlaps(DECOMPSTATE& state, CImage& image);
void DecompMarkColumnBlocks(DECOMPSTATE& state);
void DecompLinkColumnChains(DECOMPSTATE& state);
void DecompJoinStackedBlocks(DECOMPSTATE& state);

// Tables made of blocks.
void DecompFindCellTables(DECOMPSTATE& state);
void DecompLabelledTables(DECOMPSTATE& state);

// Joins along rows.
void DecompJoinTemplateRows(DECOMPSTATE& state);
void DecompJoinFlatNeighbours(DECOMPSTATE& state);
void DecompJoinCornerBlocks(DECOMPSTATE& state);
void DecompJoinRowsBesideFlatBlocks(DECOMPSTATE& state);
void DecompJoinThinLines(DECOMPSTATE& state);
void DecompAttachSmallBlocks(DECOMPSTATE& state);
void DecompDropSpecksOnGraphics(DECOMPSTATE& state);
// Whether a small block is a blot of dust, or a few, without a stroke of a letter.
bool DecompIsDust(const DECOMPSTATE& state, const CImage& image, int block);
// Whether the ink in `area` is a screen: a hundred dots or more that stand apart, two thirds of them of one size and as
// high as wide. Letters differ in width and height, and fewer than half of them are of any one size.
bool IsScreen(const CImage& image, const RECT& area);
// The same of a dark screen, whose dots run together: the white between them is the screen's dots.
bool IsDarkScreen(const CImage& image, const RECT& area);
// Whether the ink in `area` is a light screen: dots on a lattice that fills the area up, down and across, with hardly
// a letter among them.
bool IsFilledLightScreen(const DECOMPSTATE& state, const CImage& image, const RECT& area);
// The light rows of a screened plate above or below its dark part, in rows that span the plate, are the picture's own,
// not a line of text or a caption.
void DecompJoinScreenRows(DECOMPSTATE& state, const CImage& image);
// Open blocks that are light screens, dots on a lattice with hardly a letter among them, and that stand apart from the
// pictures, become pictures.
void DecompTakeLoneLightScreens(DECOMPSTATE& state, const CImage& image);
// Bands of one ornament repeated along a row, lower than an inch, become graphics.
void DecompTakeMotifBands(DECOMPSTATE& state, const CImage& image);
void DecompSingleColumnRows(DECOMPSTATE& state, const CImage& image);
// Joins the pieces of a paragraph that a river of word spaces down its loose lines parted.
void DecompJoinRiverSides(DECOMPSTATE& state, const CImage& image);
// Parts a block at a white gutter down its whole height between two columns, the left one's lines justified.
void DecompSplitAtFlushGutters(DECOMPSTATE& state, const CImage& image);
// Joins a narrow stack of row ends, such as the folios of a contents list, to the lines that they end.
void DecompJoinRowEnds(DECOMPSTATE& state, const CImage& image);

// Vertical joins, margin checks and the clean-up of graphics.
void DecompJoinTouchingVertical(DECOMPSTATE& state);
void DecompVerifyMarginBlocks(DECOMPSTATE& state, CImage& image);
void DecompJoinNearBelow(DECOMPSTATE& state);
void DecompJoinRuleUnder(DECOMPSTATE& state);
void DecompJoinAlignedBelow(DECOMPSTATE& state);
void DecompDropTextFilledGraphics(DECOMPSTATE& state);
void DecompCutAtPhotos(DECOMPSTATE& state);

// Column runs.
void DecompSetNeighbourEdges(DECOMPSTATE& state);
// Splits off a block the side notes that the scan joined to it across a narrow gutter.
void DecompSplitMarginNotes(DECOMPSTATE& state);
void DecompJoinNeighbours(DECOMPSTATE& state);
void DecompDropEdgeColumns(DECOMPSTATE& state);
void DecompJoinColumnRuns(DECOMPSTATE& state);

// Late passes.
void DecompFindTextAreaEdges(DECOMPSTATE& state);
// Joins the line pieces that a coarse scan cut off a paragraph at word spaces standing one under the other.
void DecompJoinBesideParagraph(DECOMPSTATE& state);
void DecompJoinEvenLines(DECOMPSTATE& state);
void DecompVerifyIsolatedBlocks(DECOMPSTATE& state, CImage& image);
void DecompAbsorbDenseClusters(DECOMPSTATE& state);
void DecompOrderBySeparators(DECOMPSTATE& state);
void DecompJoinRowRuns(DECOMPSTATE& state);
void DecompJoinAboveRule(DECOMPSTATE& state);

// Replaces the analysis by one block over all live ones.
void DecompWholePageBlock(DECOMPSTATE& state);
// When there are too many graphics to believe in, makes them plain blocks and answers true.
bool DecompTooManyGraphics(DECOMPSTATE& state);

}  // namespace velmora
