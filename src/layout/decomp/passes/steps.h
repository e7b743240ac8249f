// The steps that several passes share, or that one pass borrows from another's file.
#pragma once

#include "layout/decomp/passes/passes.h"
#include "layout/decomp/passes/vocabulary.h"

namespace velmora {

// Whether the open block is a hole punched at the side of the page, which joins no text beside it.
bool DecompIsPunchHole(const DECOMPSTATE& state, int block);

// Makes the block a photograph, and drops the ordinary blocks in it.
void DecompMakeGraphic(DECOMPSTATE& state, int block);

// The ordinary block whose top left corner is nearest to this one's top right corner, or -1.
int DecompNearestBlock(const DECOMPSTATE& state, int block);
// Whether `right` continues `left` on the same text line.
bool DecompEdgesMatch(const DECOMPSTATE& state, const RECT& left, const RECT& right);

// Finds the rows of columns of equal width, and marks their text.
void DecompFindColumnLayout(DECOMPSTATE& state);
// The first column group that the rectangle overlaps, or null.
DECOMPCOLGROUP* DecompFindGroupOf(DECOMPSTATE& state, const RECT& rect);

// Whether a low block lines up with the column text above and below it. One whose left edge does not becomes plain.
bool DecompCheckHeaderBlock(DECOMPSTATE& state, int block);
void DecompRecheckHeaderBlocks(DECOMPSTATE& state);
void DecompGrowGroupsByHeaders(DECOMPSTATE& state);
void DecompMeasureColumns(DECOMPSTATE& state);
void DecompReturnColumnCaptions(DECOMPSTATE& state);
void DecompResolveStraddlers(DECOMPSTATE& state);
// Whether the piece is a note in the page's margin beside the text of the block, across a gutter that runs all down
// the text: a side note, a gloss or a line number, which stays a block of its own.
bool DecompIsMarginNote(const DECOMPSTATE& state, int body, int piece);
// The same beside the text within a rectangle, as the paragraphs that a note of several lines stands beside.
bool DecompIsMarginNoteBeside(const DECOMPSTATE& state, const RECT& text, int piece);
// Whether the column layout wants two blocks that stand side by side to stay apart.
bool DecompSameTemplateColumn(DECOMPSTATE& state, int a, int b);

void DecompSplitAtLines(DECOMPSTATE& state);
void DecompCutAtFrames(DECOMPSTATE& state);
// Replaces a block by its pieces outside `cutter`, without the small blank ones.
void DecompCutAround(DECOMPSTATE& state, int block, const RECT& cutter);
// Cuts the open blocks that overlap this one into bands around it; if one contains it, it is dropped instead.
void DecompSplitOverlappers(DECOMPSTATE& state, int block);

// The caption that adjoins `band` in that direction, grown by what it overlaps, or -1. With `absorb` it also fills the
// room up to the band.
int DecompGrowCaption(DECOMPSTATE& state, Direction direction, const RECT& band, int max_height, bool absorb);
// The same beyond an edge of `area`, up to a unit high, and absorbing.
int DecompGrowCaptionAtEdge(DECOMPSTATE& state, Direction direction, const RECT& area);

// The next horizontal rule above or below the block's top, or -1.
int DecompNearestRule(const DECOMPSTATE& state, Direction direction, int block);
// The rule, widened by the other rules at its height that share columns with `block`.
RECT DecompRuleSpan(const DECOMPSTATE& state, int block, int rule);

// Merges the blocks of a run and of the runs chained to it on its right, through `scratch`, into rows within the free
// space of those runs. True when a row joined blocks.
bool DecompJoinColumnRow(DECOMPSTATE& state, int first);

// Labels are a word or a few, on a line or two. A block wider than a unit that holds more lines than that, as a
// sidebar or a boxed note beside the text, is a paragraph: made one table with the text, each of the two would be read
// as one long line. Three lines of small print are lower than half a unit.
bool DecompIsParagraph(const DECOMPSTATE& state, const DECOMPBLOCK& block);

// Grows the tables over the rules and captions around them, and joins stacked ones. True when one grew.
bool DecompGrowTables(DECOMPSTATE& state);

}  // namespace velmora
