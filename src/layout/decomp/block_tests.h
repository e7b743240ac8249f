// Tests of a rectangle that the scans and the zone builders share: text or graphic, rule line, frame.
#pragma once

#include "layout/decomp/state.h"

namespace velmora {

// How much the row projections look like text: from -10 (a graphic) to 10, and 0 for a small rectangle.
int DecompProjectionTest(DECOMPSTATE& state, CImage& image, const RECT& rect);
// How much the ink runs along one text band look like characters: from -3 to 3.
int DecompInkRunScore(CImage& image, const RECT& band);

enum class LineSnap {
  kTrimmed = -1,  // the object was higher than the rule in it, and is cut down to the rule
  kNoLine = 0,
  kIsLine = 1,  // also the answer for an object that is not flat
};
// Whether a flat object is one of the detected horizontal rules.
LineSnap DecompSnapToHLine(DECOMPSTATE& state, const CImage& image, RECT& rect);

// Whether one of the detected frames lies just inside the rectangle.
bool DecompRectMatchesFrame(const DECOMPSTATE& state, const RECT& rect);

// Adds a fixed rule block along `position`, from `from` to `to`. False when the table is full.
bool DecompAddLineBlock(DECOMPSTATE& state, bool vertical, int from, int to, int position);
// One for every rule that is an inch long and thin.
RECERR DecompAddRuleLineBlocks(DECOMPSTATE& state);
// Where the rules were found in an image of their own, the scans meet none of them: this adds a rule block for each
// horizontal rule that parts two bands of the page, and none for the rules of a grid, the repeated rules of a table's
// rows or a form's fields, or a rule with text beside it at its own height.
void DecompAddSeparatingRules(DECOMPSTATE& state);

// Grows a text block between horizontal rules out to them, over whatever else stands between them.
void DecompMergeRuledTextBlocks(DECOMPSTATE& state);

}  // namespace velmora
