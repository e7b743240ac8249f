// The text-line stage: the words and lines of the blocks, and the corrections that they suggest.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// Binds the work image and the record, which is cleared and may be null, and empties the words and lines.
void DecompInitWordArrays(DECOMPSTATE& state, CImage& image, DECOMPRESULT* record);
// Moves the words and lines into that record, or drops them.
void DecompFreeWordArrays(DECOMPSTATE& state);

// Find the words and lines of every block: in the image, or among the given boxes.
RECERR DecompSegmentBlocks(DECOMPSTATE& state, bool table_mode);
RECERR DecompSegmentBlocksFromRects(DECOMPSTATE& state, std::span<const RECT> words);

// Removes a block with its lines and words; the later ones move down.
void DecompDeleteBlock(DECOMPSTATE& state, int block);
// Appends a block, a table as a plain one, and finds its words and lines.
RECERR DecompAddBlockAndSegment(DECOMPSTATE& state, DECOMPBLOCK block);

// Move an edge to the block's lines, if it has any.
void DecompBlockLeftFromLines(DECOMPSTATE& state, int block);
void DecompBlockRightFromLines(DECOMPSTATE& state, int block);

void DecompRefineBlocks(DECOMPSTATE& state);
// Joins tables with the neighbours that continue them. True when that changed anything.
bool DecompExtendTables(DECOMPSTATE& state);
RECERR DecompRejoinSplitBlocks(DECOMPSTATE& state);
// Gives the last rows of columns that a block under them took in back to their columns.
RECERR DecompReturnColumnTails(DECOMPSTATE& state);
// Joins the pieces of a paragraph set on a character grid, which the scans cut where its gaps line up.
void DecompJoinCharacterGrids(DECOMPSTATE& state);
void DecompFindColumnGaps(DECOMPSTATE& state);
void DecompWidenGraphicBlocks(DECOMPSTATE& state);
// The clean-up after the blocks have been put into reading order.
void DecompFinishBlocks(DECOMPSTATE& state);

}  // namespace velmora
