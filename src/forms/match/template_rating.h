// How well a page's anchor candidates match one template: every combination of candidates rated by its fitted
// transform (or, the older way, by the offsets of the anchors), a retry without the outermost anchor, and the
// weeding of results below the confidence threshold.
#pragma once

#include <vector>

#include "forms/match/match_anchor.h"
#include "forms/match/match_template.h"

namespace velmora {

class CFormTemplateCollection;

// Results one search of a template makes at most: every combination of candidates is one, so without a limit a
// handful of anchors with twenty candidates each would make millions. Candidates come best first, so the limit
// drops the weakest combinations.
constexpr size_t kMaxCombinations = 4096;

// The combinations, each rated by the quality of its fitted transform and the share of searched anchors found.
// `searched` is how many anchors were looked for, or -1 for as many as `anchors` holds.
void RateCombinations(CFormTemplateCollection& collection, int template_index, std::vector<CMatchAnchor>& anchors,
                      int searched, MatchList& results);
// Combinations of one candidate per anchor, up to kMaxCombinations results: first every candidate of every anchor
// with the best candidates of the others, then the others by the sum of their candidates' ranks, lowest first.
void EnumerateCombinations(std::vector<CMatchAnchor>& anchors, MatchList& results, int template_index,
                           CFormTemplateCollection& collection);
// The combinations whose offsets agree with the template's; each missing anchor costs 0.15 from the start.
void SearchCombinationsClassic(CFormTemplateCollection& collection, int template_index,
                               std::vector<CMatchAnchor>& anchors, int searched, MatchList& results, double x_factor);
// With four anchors found and no good match: the three-anchor subsets that leave out the topmost or the bottommost.
void RetryWithThreeAnchors(CFormTemplateCollection& collection, int template_index,
                           const std::vector<CMatchAnchor>& anchors, MatchList& matches, double threshold);
// Takes out the results below the threshold and those with a status; the best of them stays as a non-match.
void FilterMatchesByConfidence(CFormTemplateCollection& collection, int template_index,
                               const std::vector<CMatchAnchor>& anchors, MatchList& matches, MatchList& non_matches,
                               double threshold);

// Best first, keeping the order of equals.
void SortMatches(MatchList& results);

}  // namespace velmora
