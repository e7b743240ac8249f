// Combinations of anchor candidates whose places on the page agree with the anchors' places on the template: one
// candidate per anchor, chosen depth first, each rated by its text and by its offset from the first anchor.
#pragma once

#include <memory>
#include <vector>

#include "forms/match/match_anchor.h"
#include "geometry/transform/plane.h"

namespace velmora {

class CFormTemplateCollection;
class CMatchTemplate;

// Per anchor, its template offset from the first anchor; per stored candidate, its page offset from the first
// anchor's template point.
void BuildExpectedOffsets(const std::vector<CMatchAnchor>& anchors, std::vector<CTVector>& expected,
                          std::vector<CTVector>& candidate_offsets, const CFormTemplateCollection& collection,
                          int template_index);

// One step of the search: the candidates of anchor `depth` that fit, each followed deeper. A complete path becomes a
// result in `results`. `scale` is the page's scale against the template so far, `x_factor` stretches page offsets
// across, and `quality` is that of the path.
void SearchCombinations(std::vector<CMatchAnchor>& anchors, const std::vector<CTVector>& expected,
                        const CRecWord& reference, int depth, std::vector<CRecWord>& path,
                        std::vector<std::unique_ptr<CMatchTemplate>>& results, double scale, double x_factor,
                        double quality, int template_index, CFormTemplateCollection& collection);

}  // namespace velmora
