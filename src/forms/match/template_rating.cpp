/*
 * Turns the candidates found for a template's anchors into rated results and thins them out.
 * RateCombinations lists the combinations through CombinationEnumeration, fits a transform to each
 * and sorts them; SearchCombinationsClassic works from anchor offsets instead.
 * RetryWithThreeAnchors takes the first route again with subsets of four anchors, and
 * FilterMatchesByConfidence then splits the list into matches and at most one new non-match. The
 * lists belong to the caller and are added to, so results already in them take part in later
 * sorting.
 */
#include "forms/match/template_rating.h"

#include <algorithm>

#include "forms/match/combination_search.h"
#include "forms/match/transform_fit.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// Each anchor that was searched and not found lowers the starting quality of the older rating.
constexpr float kMissingAnchorCost = 0.15f;
constexpr int kRetryAnchors = 4;

// A negative count stands for all the anchors passed in, so none of them counts as missing.
int Searched(const std::vector<CMatchAnchor>& anchors, int searched) {
  return searched < 0 ? static_cast<int>(anchors.size()) : searched;
}

// Ranks stay below this number. The smaller figure is taken so that a candidateCount above the
// stored list cannot lead an index past its end.
int StoredCandidates(const CMatchAnchor& anchor) {
  return std::min(anchor.candidateCount, static_cast<int>(anchor.candidates.size()));
}

// Both figures at zero mark a result that is still to be rated; FitTransform writes them once it
// has at least one pair.
bool NotFitted(const CMatchTemplate& result) { return result.transformQuality == 0 && result.transformAspect == 0; }

// The anchors of the template that the subset leaves out are marked as left out, in the weakest subset result.
void MarkLeftOut(const CFormTemplateMatching& entry, const std::vector<CMatchAnchor>& subset, CMatchTemplate& result) {
  const int count = std::min(entry.AnchorCount(), static_cast<int>(result.anchorStatus.size()));
  for (int u = 0; u < count; ++u) {
    const CAnchor* anchor = entry.anchorZones[u]->GetAnchorInfo();
    // Only a positional anchor whose status is still REC_OK is changed, so a status noted earlier
    // survives.
    if (!anchor || anchor->type != AT_POSITIONAL || result.anchorStatus[u] != REC_OK) continue;
    // Compared by anchorIndex, the place among the template's anchors, because positions inside
    // the subset shift when one anchor is left out.
    if (std::ranges::find(subset, u, &CMatchAnchor::anchorIndex) == subset.end())
      result.anchorStatus[u] = IMG_ANCHORSPREAD_WARN;
  }
}

}  // namespace

void SortMatches(MatchList& results) {
  std::ranges::stable_sort(results, [](const auto& a, const auto& b) { return BetterMatch(a.get(), b.get()); });
}

namespace {

// The candidate that a combination takes of each anchor, by its rank among the anchor's candidates.
using Choice = std::vector<int>;

// Builds the list in two passes that do not repeat each other. With three candidates for one
// anchor and two for another, the first pass adds the ranks (0,0), (1,0), (2,0) and (0,1); the
// second adds (1,1) for sum 2 and (2,1) for sum 3, which makes all six. It holds references, so
// the lists must outlive it.
class CombinationEnumeration {
 public:
  CombinationEnumeration(std::vector<CMatchAnchor>& anchors, MatchList& results, int template_index,
                         CFormTemplateCollection& collection)
      : anchors_(anchors), results_(results), template_index_(template_index), collection_(collection) {}

  void Run() {
    // An anchor without candidates rules out a complete combination, and Add would read its
    // candidate 0. The results then stay as they were.
    if (std::ranges::any_of(anchors_, [](const CMatchAnchor& anchor) { return StoredCandidates(anchor) == 0; })) return;
    AddEveryCandidateWithTheBestOfTheOthers();
    AddTheRestByRisingRankSum();
  }

 private:
  // Counts what the list held before as well, so the subsets of RetryWithThreeAnchors share one
  // limit.
  bool Full() const { return results_.size() >= kMaxCombinations; }

  void Add(const Choice& choice) {
    std::vector<CRecWord> path;
    for (size_t a = 0; a < anchors_.size(); ++a) path.push_back(anchors_[a].candidates[choice[a]]);
    results_.push_back(std::make_unique<CMatchTemplate>(&collection_, &anchors_, path, template_index_, 0.0));
  }

  // However many look-alikes the page has, each candidate of each anchor is rated once.
  void AddEveryCandidateWithTheBestOfTheOthers() {
    Choice choice(anchors_.size(), 0);
    Add(choice);
    for (size_t a = 0; a < anchors_.size(); ++a) {
      // Rank 0 is skipped because the combination of all best candidates was added just before.
      for (int rank = 1; rank < StoredCandidates(anchors_[a]) && !Full(); ++rank) {
        choice[a] = rank;
        Add(choice);
      }
      // Back to the best candidate before the next anchor varies; otherwise two anchors would move
      // at once, which is the second pass's work.
      choice[a] = 0;
    }
  }

  // Then the combinations that move two anchors or more off their best candidates, the better ranked ones first.
  void AddTheRestByRisingRankSum() {
    int largest_sum = 0;
    for (const CMatchAnchor& anchor : anchors_) largest_sum += StoredCandidates(anchor) - 1;
    Choice choice(anchors_.size(), 0);
    // Two moved anchors give a rank sum of at least 2, so smaller sums have nothing to add.
    for (int sum = 2; sum <= largest_sum && !Full(); ++sum) AddWithRankSum(0, sum, 0, choice);
  }

  // Hands the rank sum out anchor by anchor: `rest` is what this anchor and the later ones must
  // still make up, `moved` counts the earlier ones that left rank 0.
  void AddWithRankSum(size_t anchor, int rest, int moved, Choice& choice) {
    if (Full()) return;
    if (anchor == anchors_.size()) {
      // A sum made by one anchor alone, such as (2,0), already came from the first pass.
      if (rest == 0 && moved >= 2) Add(choice);
      return;
    }
    int reachable = 0;
    for (size_t a = anchor; a < anchors_.size(); ++a) reachable += StoredCandidates(anchors_[a]) - 1;
    // Cuts the branch as soon as the remaining anchors, all at their last candidates, could not
    // make up the rest.
    if (rest > reachable) return;
    for (int rank = 0; rank <= std::min(rest, StoredCandidates(anchors_[anchor]) - 1); ++rank) {
      choice[anchor] = rank;
      AddWithRankSum(anchor + 1, rest - rank, moved + (rank > 0 ? 1 : 0), choice);
    }
    choice[anchor] = 0;
  }

  std::vector<CMatchAnchor>& anchors_;
  MatchList& results_;
  const int template_index_;
  CFormTemplateCollection& collection_;
};

}  // namespace

void EnumerateCombinations(std::vector<CMatchAnchor>& anchors, MatchList& results, int template_index,
                           CFormTemplateCollection& collection) {
  CombinationEnumeration(anchors, results, template_index, collection).Run();
}

void RateCombinations(CFormTemplateCollection& collection, int template_index, std::vector<CMatchAnchor>& anchors,
                      int searched, MatchList& results) {
  const CFormTemplateMatching* entry = collection.Template(template_index);
  if (!entry || anchors.empty()) return;
  // Three anchors found of four searched give 0.75, so a transform quality of 0.8 ends as a
  // confidence of 0.6.
  const double found_share = static_cast<double>(anchors.size()) / Searched(anchors, searched);
  EnumerateCombinations(anchors, results, template_index, collection);
  for (const auto& result : results) {
    // The list may hold results of an earlier call, rated with that call's share; they keep their
    // confidence.
    if (!NotFitted(*result)) continue;
    FitTransform(*result, *entry);
    result->confidence = result->transformQuality * found_share;
  }
  if (results.size() > 1) SortMatches(results);
}

void SearchCombinationsClassic(CFormTemplateCollection& collection, int template_index,
                               std::vector<CMatchAnchor>& anchors, int searched, MatchList& results, double x_factor) {
  if (anchors.empty()) return;
  std::vector<CTVector> expected, candidate_offsets;
  BuildExpectedOffsets(anchors, expected, candidate_offsets, collection, template_index);
  const int missing = Searched(anchors, searched) - static_cast<int>(anchors.size());
  // Three found of four searched start at 0.85.
  const float start_quality = 1.0f - kMissingAnchorCost * static_cast<float>(missing);
  std::vector<CRecWord> path;
  for (int j = 0; j < StoredCandidates(anchors.front()); ++j) {
    const CRecWord first = anchors.front().candidates[j];
    path = {first};
    SearchCombinations(anchors, expected, first, 1, path, results, 0.0, x_factor, start_quality, template_index,
                       collection);
  }
}

void RetryWithThreeAnchors(CFormTemplateCollection& collection, int template_index,
                           const std::vector<CMatchAnchor>& anchors, MatchList& matches, double threshold) {
  const CFormTemplateMatching* entry = collection.Template(template_index);
  if (!entry || anchors.size() != kRetryAnchors) return;
  const int top = std::ranges::min(anchors, {}, [](const CMatchAnchor& a) { return a.rect.top; }).rect.top;
  const int bottom = std::ranges::max(anchors, {}, [](const CMatchAnchor& a) { return a.rect.bottom; }).rect.bottom;
  MatchList subsets;
  for (size_t left_out = 0; left_out < anchors.size(); ++left_out) {
    // Anchors that tie for the outermost edge each get their turn: with two on the top line and
    // two on the bottom line, all four are left out one after the other.
    if (anchors[left_out].rect.top != top && anchors[left_out].rect.bottom != bottom) continue;
    std::vector<CMatchAnchor> subset;
    for (size_t k = 0; k < anchors.size(); ++k)
      if (k != left_out) subset.push_back(anchors[k]);
    // Passing the subset's own size makes the found share 1, so the anchor left out on purpose
    // does not lower the confidence.
    RateCombinations(collection, template_index, subset, static_cast<int>(subset.size()), subsets);
    if (!subsets.empty()) MarkLeftOut(*entry, subset, *subsets.back());
  }
  // The list is sorted, so the front is the best over all subsets. It joins the matches only when
  // strictly above the threshold; otherwise they stay untouched.
  if (!subsets.empty() && subsets.front()->confidence > threshold) matches.push_back(std::move(subsets.front()));
}

void FilterMatchesByConfidence(CFormTemplateCollection& collection, int template_index,
                               const std::vector<CMatchAnchor>& anchors, MatchList& matches, MatchList& non_matches,
                               double threshold) {
  if (matches.size() >= 2) {
    PenaliseSharedWords(matches, collection, template_index, threshold);
    // The pass below keeps the first weak result it meets as the non-match, so the order must be
    // right again after the penalties.
    SortMatches(matches);
  }
  // The best of the results below the threshold stays as the non-match that says why; the rest go.
  bool kept_one = false;
  int with_status = 0;
  MatchList confident;
  for (auto& result : matches) {
    if (result->status != REC_OK) ++with_status;
    if (result->confidence >= threshold) {
      confident.push_back(std::move(result));
      continue;
    }
    // Once a confident result has been seen, weak ones are no longer needed as an explanation and
    // are dropped.
    if (!kept_one && confident.empty()) {
      result->status = IMG_LOWCONFIDENCE_ERR;
      non_matches.push_back(std::move(result));
      MarkMissingAnchors(anchors, non_matches, collection, template_index, IMG_ANCHORNOTFOUND_ERR, true);
      kept_one = true;
    } else {
      result.reset();
      --with_status;
    }
  }
  matches = std::move(confident);

  MatchList usable;
  // Confidence alone is not enough: a result that carries a status, such as zones off the page,
  // also leaves the matches here. The rest keep their order.
  for (size_t position = 0; position < matches.size(); ++position) {
    auto& result = matches[position];
    if (result->status == REC_OK) {
      usable.push_back(std::move(result));
      continue;
    }
    // The list as it stands now: what was kept before this result, this result and those after it.
    const int still_listed = static_cast<int>(usable.size() + (matches.size() - position));
    if (!kept_one && still_listed == with_status) {
      non_matches.push_back(std::move(result));
      kept_one = true;
    } else {
      result.reset();
    }
  }
  matches = std::move(usable);
}

}  // namespace velmora
