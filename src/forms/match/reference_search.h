// Reference anchors: marks near which zones are placed. Each match looks for them near where it puts them and keeps
// what it found as its second pairing; without a match, the search makes a result of its own from them.
#pragma once

#include <velmora/errors.h>

#include <vector>

#include "forms/match/match_anchor.h"
#include "forms/match/match_template.h"

namespace velmora {

class CFormTemplateCollection;

// The candidate whose centre lies nearest to the rectangle's, if it lies within about 7 % of the page's diagonal;
// `chosen` is left as it is otherwise.
int PickNearestCandidate(const RECT& rect, const std::vector<CRecWord>& candidates, SIZE page, int chosen);

// `positional` are the template's located positional anchors. REC_OK, the last code written for a missing
// reference anchor, or PAGE_HANDLE_ERR without that template.
RECERR ReferenceAnchorSearch(CFormTemplateCollection& collection, int template_index, MatchList& matches,
                             MatchList& non_matches, std::vector<CMatchAnchor>& positional, SIZE page);

}  // namespace velmora
