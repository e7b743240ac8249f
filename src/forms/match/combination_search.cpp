#include "forms/match/combination_search.h"

#include <algorithm>

#include "core/forms/matching_tunables.h"
#include "forms/match/match_template.h"
#include "forms/match/planar.h"

namespace velmora {
namespace {

// The anchors after the first two are judged by the scale of the offsets too; the first two fix it.
constexpr int kScaleKnownDepth = 2;

CTVector Offset(const PointD& point, const PointD& origin) { return {point.x - origin.x, point.y - origin.y}; }

PointD ToPoint(const CTVector& v) { return {v.x, v.y}; }

}  // namespace

void BuildExpectedOffsets(const std::vector<CMatchAnchor>& anchors, std::vector<CTVector>& expected,
                          std::vector<CTVector>& candidate_offsets, const CFormTemplateCollection& collection,
                          int template_index) {
  if (anchors.empty()) return;
  const CMatchAnchor& first = anchors.front();
  const PointD origin = AnchorRefPoint(first.rect, collection, template_index, first.anchorIndex);
  for (const CMatchAnchor& anchor : anchors) {
    expected.push_back(Offset(AnchorRefPoint(anchor.rect, collection, template_index, anchor.anchorIndex), origin));
    const int stored = std::min(anchor.candidateCount, static_cast<int>(anchor.candidates.size()));
    for (int j = 0; j < stored; ++j)
      candidate_offsets.push_back(
          Offset(AnchorRefPoint(anchor.candidates[j].rect, collection, template_index, anchor.anchorIndex), origin));
  }
}

void SearchCombinations(std::vector<CMatchAnchor>& anchors, const std::vector<CTVector>& expected,
                        const CRecWord& reference, int depth, std::vector<CRecWord>& path,
                        std::vector<std::unique_ptr<CMatchTemplate>>& results, double scale, double x_factor,
                        double quality, int template_index, CFormTemplateCollection& collection) {
  if (depth >= static_cast<int>(anchors.size())) {
    results.push_back(std::make_unique<CMatchTemplate>(&collection, &anchors, path, template_index, quality));
    return;
  }
  const LocationWeights weights;
  // Every point follows the reference rule of its own anchor, whatever place the anchor took in the list: the point
  // of a word that stays put when the page reads letters more or fewer on its other side.
  const PointD wanted = ToPoint(expected[depth]);
  const PointD origin = AnchorRefPoint(reference.rect, collection, template_index, anchors.front().anchorIndex);
  CMatchAnchor& anchor = anchors[depth];
  const int stored = std::min(anchor.candidateCount, static_cast<int>(anchor.candidates.size()));
  for (int j = 0; j < stored; ++j) {
    // The candidate's location quality stays on it for the report, whether or not it is combined.
    CRecWord& candidate = anchor.candidates[j];
    const PointD place = AnchorRefPoint(candidate.rect, collection, template_index, anchor.anchorIndex);
    const PointD seen((place.x - origin.x) * x_factor, place.y - origin.y);
    const double location = depth < kScaleKnownDepth
                                ? AngleQuality(wanted, seen, weights.angleExponent)
                                : LocationQuality(wanted, seen, scale, weights.angleExponent, weights.lengthExponent);
    candidate.locationQuality = location;
    if (location < form_minAnchorLocationQuality) continue;
    const double combined = quality * (weights.textWeight * candidate.textQuality + weights.locationWeight * location) /
                            (weights.textWeight + weights.locationWeight);
    if (combined < form_minTemplateMatchQuality) continue;

    // An anchor on the first anchor's own point says nothing of the scale.
    const double wanted_length = PointD::Length(wanted);
    double next_scale = wanted_length > 0 ? PointD::Length(seen) / wanted_length : scale;
    if (depth >= kScaleKnownDepth) next_scale = (next_scale + depth * scale) / (depth + 1);
    path.push_back(candidate);
    SearchCombinations(anchors, expected, reference, depth + 1, path, results, next_scale, x_factor, combined,
                       template_index, collection);
    path.pop_back();
  }
}

}  // namespace velmora
