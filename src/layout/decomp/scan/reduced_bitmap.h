// Outlines, marks and spans in the three reduced bitmaps. Places are in cells. An outline is marked, in every row, at
// the first cell of each span that it encloses and at the cell after its last.
#pragma once

#include <vector>

#include "image/kernels/bit_rects.h"
#include "image/kernels/bit_words.h"
#include "layout/decomp/state.h"

namespace velmora {

inline PixelRows CellRows(const DECOMPSTATE& state, uint8_t* bitmap) { return {bitmap, state.redRowBytes}; }
inline RECT CellBounds(const DECOMPSTATE& state) { return {0, 0, state.redWidth, state.redHeight}; }
inline RECT ToCells(const DECOMPSTATE& state, const RECT& rect) {
  return {rect.left / state.cellW, rect.top / state.cellH, rect.right / state.cellW, rect.bottom / state.cellH};
}

// The cells that hold any pixel of the rectangle.
inline RECT CellsCovering(const DECOMPSTATE& state, const RECT& rect) {
  return {rect.left / state.cellW, rect.top / state.cellH, (rect.right + state.cellW - 1) / state.cellW,
          (rect.bottom + state.cellH - 1) / state.cellH};
}

// An area may reach beyond the bitmap.
void ClearCells(const DECOMPSTATE& state, uint8_t* bitmap, const RECT& area);
int CountCells(const DECOMPSTATE& state, const uint8_t* bitmap, const RECT& area);
// The page as it was before the dilation, in a rectangle of pixels.
bool DecompScaledRectHasBlack(const DECOMPSTATE& state, const RECT& rect);
// A run of rows of cells, the end excluded.
struct CellRowRun {
  int first = 0, end = 0;
};
// The lines of text in an area of cells: the runs of its rows that hold ink on the page before the dilation. None
// without that page.
std::vector<CellRowRun> DecompInkLines(const DECOMPSTATE& state, const RECT& cells);
// Whether a rectangle of pixels is the box of a frame on the page before the dilation: ink runs along all four of its
// edges, as the sides of a frame drawn around a boxed note do.
bool DecompIsFramed(const DECOMPSTATE& state, const RECT& rect);
// The same in a rectangle of pixels, without its edges, where the sides of a frame around a box lie: they hold ink in
// every row.
std::vector<CellRowRun> DecompTextLinesIn(const DECOMPSTATE& state, const RECT& rect);

struct TracedOutline {
  RECT box;
  int area = 0;
};
// These follow the black or white object whose run starts at `start`, and set or toggle its marks.
TracedOutline DecompMarkInnerContour(const DECOMPSTATE& state, uint8_t* marks, POINT start);
TracedOutline DecompMarkOuterContour(const DECOMPSTATE& state, uint8_t* marks, POINT start);
void DecompMarkContourXor(const DECOMPSTATE& state, uint8_t* marks, POINT start);
// Of a white region; no area when it reaches further left in that row.
TracedOutline DecompMeasureContour(const DECOMPSTATE& state, POINT start);
// Fills `segList` with the long straight runs of a black object's outline.
void DecompTraceStraightRuns(DECOMPSTATE& state, POINT start);

// Whiten the page between each two marks of `markImage`, or between a row's first and last, and remove the marks.
void DecompEraseMarkedSpans(DECOMPSTATE& state, const RECT& box);
void DecompEraseObjectRows(DECOMPSTATE& state, const RECT& box);
// Whiten the straight thin stretches of the marked object, a table's rules, and the crumbs between them, but keep
// the letters that touched them, and remove the marks.
void DecompEraseStrokesKeepingLetters(DECOMPSTATE& state, const RECT& box);

// Makes the box the object under test.
void SetObjectBox(DECOMPSTATE& state, const RECT& box);
// A fixed rule or frame side; nothing when the table is full.
void AddFixedLine(DECOMPSTATE& state, const RECT& rect, BlockSubKind code);
void AppendOpenBlock(DECOMPSTATE& state, BlockKind kind);
// Whether an object of this size in cells is long and thin enough for a rule.
bool DecompIsLineShape(const DECOMPSTATE& state, int width, int height);

// Takes a large object, whose outline is marked in `markImage`, as a frame, a ruled table or a drawing. `graphic`,
// unless null, is the graphic that it overlaps.
void ClassifyLargeObject(DECOMPSTATE& state, CImage& image, DECOMPBLOCK* graphic);
// A ring of rules round a white box, too small for the tests of large objects: a frame round a note of a line or
// two. Takes it as a frame, its inside left for the scan, or declines with nothing changed. The object's outline is
// marked in `markImage`.
bool TakeSmallFrame(DECOMPSTATE& state, CImage& image);

}  // namespace velmora
