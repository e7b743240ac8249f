// The anchors that are not combined into matches: selectors decide whether a template is searched at all, and
// check anchors confirm a match where it puts them.
#pragma once

#include <velmora/errors.h>

#include <vector>

#include "forms/match/match_anchor.h"
#include "forms/match/match_template.h"
#include "page/anchors/anchor.h"

namespace velmora {

class CFormTemplateCollection;
class CZone;
struct AnchorOcrArea;

// The search record of anchor `index` of a template, reading the letters of its recognition area (none when it has
// no area or the area no letters); a pattern only for an anchor with a regular expression.
CMatchAnchor AnchorForSearch(const CFormTemplateCollection& collection, const CZone& zone, const CAnchor& anchor,
                             int index, int tag, double text_quality);
// The recognition area of an anchor, or null.
const AnchorOcrArea* AreaOf(const CFormTemplateCollection& collection, const CAnchor& anchor);

// The anchors of one role that have a recognition area, in anchor order, with their drift at `resolution`.
std::vector<CMatchAnchor> BuildRoleAnchors(const CFormTemplateCollection& collection, int template_index,
                                           ANCHOR_TYPE role, SIZE resolution);
// The rectangle widened by the drift and held on the page; an unlimited axis spans the page.
RECT SearchWindow(const RECT& rect, SIZE drift, SIZE page);

// Deselects a template whose selector anchors are not all found, with a non-match that says so; otherwise keeps
// the selector pairs in the template entry.
RECERR SelectorPass(CFormTemplateCollection& collection, int template_index);
// Moves every match that misses one of its check anchors near where it puts them to the non-match list.
RECERR CheckAnchorSearch(MatchList& matches, MatchList& non_matches, CFormTemplateCollection& collection,
                         int template_index, bool* all_found);

}  // namespace velmora
