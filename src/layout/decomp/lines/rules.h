// The rule lines and frames of a decomposition: how they get into the state, and out of it.
#pragma once

#include "image/image.h"
#include "imaging/lines/rec_line.h"
#include "layout/decomp/state.h"

struct RLINE;

namespace velmora {

// Lines as the search finds them.
struct RawLines {
  std::vector<RECLINE> horizontal, vertical;
};

// Fills the inch units, the rules and the frames from an area of the image, or with `usePageLines` from the lines of
// the image's page. `kept` receives the lines as they were found. With `gray`, the gray page that the image of rules
// was made from, the edges of tints that the search found in it are left out.
RECERR DecompFindLines(DECOMPSTATE& state, const CImage& image, const RECT& area, RawLines* kept = nullptr,
                       const CImage* gray = nullptr);

// A page with a background layer keeps its rules there, out of its black-and-white image, and a gray page may have
// lost its light rules from it: `*rules` receives a black-and-white image made from the page's current image, in
// which they can be found. Left empty for any other page.
RECERR DecompRulesImage(const CPage& page, ImagePtr* rules);
// Drops the rules and frames that the line search found in the flat gray areas of an image of rules, as a light
// screened plate: its patches of grain and their edges are no rules.
void DecompDropRulesOfGrayAreas(DECOMPSTATE& state, const CImage& rules);

// The same from the caller's lines, as far as they cross the area; the frames come largest first.
RECERR DecompPrepareTableLines(DECOMPSTATE& state, const CImage& image, const RECT& area,
                               std::span<const RECLINE> horizontal, std::span<const RECLINE> vertical);

// Makes the state's rules: with their ends pulled onto crossing rules, sorted, and merged.
void DecompInitLines(DECOMPSTATE& state, const RawLines& lines);
// Joins two close parallel rules into a double one, and the pieces of a double rule with each other.
void DecompMergeLines(DECOMPSTATE& state);

// Moves the rules into `record`, or without one drops them, and drops the frames. Borrowed ones are not dropped.
void DecompFreeLines(DECOMPSTATE& state, DECOMPRESULT* record = nullptr);

// Replaces the page's lines and frames by the state's.
void DecompLinesToPage(DECOMPSTATE& state, CPage& page);

// The page lines that may take part in the search for ruled tables.
RawLines DecompSplitPageLines(std::span<const RLINE> lines);

// Pulls the edges of a table's rectangle onto its outermost rules, where those lie in its outer fifths.
void DecompSnapTableRect(const DECOMPSTATE& state, RECT& rect);

}  // namespace velmora
