/*
 * Searches the page for a template's reference anchors and decides by them which matches stand.
 * Existing matches are tested one by one, with the expected places taken from their transforms; if
 * there are none, a new result is built from the positional anchors and placed by a shift where
 * possible. A ReferenceRound collects the words, counts and error code for one result, which
 * SetAlternative then stores. Results with an unresolved anchor lose their confidence and leave
 * the matches.
 */
#include "forms/match/reference_search.h"

#include <cmath>
#include <cstdint>

#include "core/forms/matching_tunables.h"
#include "core/settings/keys/form.h"
#include "forms/match/anchor_search.h"
#include "forms/match/planar.h"
#include "forms/match/role_anchors.h"
#include "forms/template/form_template.h"

namespace velmora {
namespace {

// The nearest-candidate rule takes candidates within the squared page diagonal over this.
constexpr uint32_t kNearestDiagonalShare = 200;

// A substituted anchor was not seen on the page but does not reject the match; a missing one does.
enum class Resolution { kFound, kSubstituted, kMissing };

// One search of the reference anchors for one result: what the anchors' searches share.
class ReferenceRound {
 public:
  ReferenceRound(CFormTemplateCollection& owner, int template_index, SIZE page_size, bool continue_on_missing)
      : collection(owner), templateIndex(template_index), page(page_size), continueOnMissing(continue_on_missing) {}

  CFormTemplateCollection& collection;
  const int templateIndex;
  const SIZE page;
  const bool continueOnMissing;
  // The words and counters below grow with each resolved anchor and are never reset, so one round
  // must serve one result only.
  std::vector<CRecWord> found;
  int substituted = 0;
  int foundCount = 0;
  bool missing = false;
  RECERR code = REC_OK;

  void Resolve(CMatchAnchor& anchor, CMatchTemplate& result, const RECT& window, const RECT* nearest_to) {
    // The same anchors are searched again for the next match and after the trial shifts, so
    // earlier candidates must go first.
    anchor.candidates.clear();
    anchor.candidateCount = 0;
    const Resolution resolution = Search(anchor, result, window, nearest_to);
    if (resolution == Resolution::kMissing) return;
    // chosen_ is a valid index here only because the missing case has returned; a failed nearest
    // search leaves it at -1.
    CRecWord chosen = anchor.candidates[chosen_];
    chosen.tag = anchor.tag;
    chosen.index = anchor.anchorIndex;
    // The flag tells a word really seen on the page (1) from a substitute (0).
    chosen.flag = resolution == Resolution::kFound ? 1 : 0;
    found.push_back(std::move(chosen));
    if (resolution == Resolution::kFound)
      ++foundCount;
    else
      ++substituted;
  }

  // Substitutes do not count: three anchors found and one substituted out of four score 0.75. The
  // count must not be zero, which the search ensures by returning early without references.
  double Score(int reference_count) const { return static_cast<double>(foundCount) / reference_count; }

 private:
  Resolution Search(CMatchAnchor& anchor, CMatchTemplate& result, const RECT& window, const RECT* nearest_to) {
    // An anchor without line runs cannot be searched and counts as missing even when the search
    // may continue on missing anchors.
    if (!anchor.lineRuns) return Miss(anchor, result, IMG_REFERENCEANCHOR_ERR);
    const SearchImage image = {collection.bwSize, collection.bwResolution};
    const int count = SearchAnchor(image, anchor, *anchor.lineRuns, window, false, false, collection, templateIndex);
    chosen_ = 0;
    if (count == 1) return Resolution::kFound;
    if (count >= 2) {
      std::ranges::stable_sort(anchor.candidates, BetterText);
      // One perfect text ahead of a weaker one is no ambiguity. Two perfect texts, or a best one
      // of 0.95, still need the nearest-candidate rule.
      if (anchor.candidates[0].textQuality == 1.0 && anchor.candidates[1].textQuality < 1.0) return Resolution::kFound;
      if (nearest_to) {
        chosen_ = PickNearestCandidate(*nearest_to, anchor.candidates, page, -1);
        if (chosen_ >= 0) return Resolution::kFound;
      }
      return Miss(anchor, result, IMG_AMBIGUOUSANCHOR_ERR);
    }
    // The status is written even if a substitute follows, so a surviving match still shows which
    // anchor was not found.
    SetStatus(result, anchor, IMG_REFERENCEANCHOR_ERR);
    if (!continueOnMissing) return Miss(anchor, result, IMG_REFERENCEANCHOR_ERR);
    // The substitute takes the anchor's own template rectangle and an empty text, and becomes the
    // candidate that chosen_, still 0, points to.
    anchor.candidates.emplace_back(std::u16string(), 0, 0, anchor.rect, double{form_missing_ref_anchor_error}, 0, 1.0);
    return Resolution::kSubstituted;
  }

  Resolution Miss(const CMatchAnchor& anchor, CMatchTemplate& result, RECERR why) {
    SetStatus(result, anchor, why);
    code = why;
    // The remaining anchors are still searched after a miss, so this flag stays set and `code`
    // ends up with the last reason.
    missing = true;
    return Resolution::kMissing;
  }

  static void SetStatus(CMatchTemplate& result, const CMatchAnchor& anchor, RECERR why) {
    if (anchor.anchorIndex >= 0 && anchor.anchorIndex < static_cast<int>(result.anchorStatus.size()))
      result.anchorStatus[anchor.anchorIndex] = why;
  }

  int chosen_ = 0;
};

// What each substituted anchor costs a match: the factor once per substitute, so that more substitutes never raise
// the confidence.
double SubstitutionFactor(int substituted) {
  return std::pow(static_cast<float>(form_missing_ref_anchor_error), substituted);
}

CTPoint Point(const PointD& point) { return {point.x, point.y}; }

// The one pair that shifts the page point onto the template point.
CTransform ShiftBetween(const PointD& page_point, const PointD& template_point) {
  CTransform shift;
  // SetAnchorCoords takes the page points first; RectToPage then uses the shift from template to
  // page.
  const CTPoint page_points[] = {Point(page_point)}, template_points[] = {Point(template_point)};
  shift.SetAnchorCoords(CTransform::kShift, page_points, template_points);
  return shift;
}

void ResolveAll(ReferenceRound& round, std::vector<CMatchAnchor>& references, CMatchTemplate& result,
                const CTransform* placed, bool nearest_allowed) {
  for (CMatchAnchor& reference : references) {
    // Without a placement the template's coordinates are taken as page coordinates.
    const RECT expected = placed ? RectToPage(*placed, reference.rect) : reference.rect;
    const RECT window = SearchWindow(expected, reference.drift, round.page);
    round.Resolve(reference, result, window, nearest_allowed ? &expected : nullptr);
  }
}

// How many reference anchors the page shows where this shift puts them.
int ReferencesSeen(std::vector<CMatchAnchor>& references, const CTransform& shift, const ReferenceRound& round) {
  int seen = 0;
  const SearchImage image = {round.collection.bwSize, round.collection.bwResolution};
  for (CMatchAnchor& reference : references) {
    reference.candidates.clear();
    if (!reference.lineRuns) continue;
    const RECT window = SearchWindow(RectToPage(shift, reference.rect), reference.drift, round.page);
    // One hit or several count alike here: ambiguity is judged later, when the anchors are
    // resolved with the chosen shift.
    if (SearchAnchor(image, reference, *reference.lineRuns, window, false, false, round.collection,
                     round.templateIndex) > 0)
      ++seen;
  }
  return seen;
}

}  // namespace

// The limit is a squared distance. A page of 1700 by 2200 gives 7730000 / 200 = 38650, so the
// centres must lie within about 196 pixels of each other. If no candidate does, `chosen` is
// returned as the fallback.
int PickNearestCandidate(const RECT& rect, const std::vector<CRecWord>& candidates, SIZE page, int chosen) {
  const uint32_t limit = (static_cast<uint32_t>(page.cx) * static_cast<uint32_t>(page.cx) +
                          static_cast<uint32_t>(page.cy) * static_cast<uint32_t>(page.cy)) /
                         kNearestDiagonalShare;
  const int64_t x0 = (rect.left + rect.right) / 2, y0 = (rect.top + rect.bottom) / 2;
  int best = -1;
  int64_t best_distance = 0;
  for (int j = 0; j < static_cast<int>(candidates.size()); ++j) {
    const RECT& r = candidates[j].rect;
    const int64_t dx = (r.left + r.right) / 2 - x0, dy = (r.top + r.bottom) / 2 - y0;
    const int64_t distance = dx * dx + dy * dy;
    // The strict comparison keeps the earlier of two equally near candidates, which in this search
    // is the one sorted ahead by text.
    if (best < 0 || distance < best_distance) best = j, best_distance = distance;
  }
  return best >= 0 && best_distance < limit ? best : chosen;
}

RECERR ReferenceAnchorSearch(CFormTemplateCollection& collection, int template_index, MatchList& matches,
                             MatchList& non_matches, std::vector<CMatchAnchor>& positional, SIZE page) {
  if (!collection.Template(template_index)) return PAGE_HANDLE_ERR;
  std::vector<CMatchAnchor> references =
      BuildRoleAnchors(collection, template_index, AT_REFERENCE, collection.bwResolution);
  // A template without reference anchors has nothing to confirm, so both lists stay untouched.
  if (references.empty()) return REC_OK;
  const int reference_count = static_cast<int>(references.size());
  const bool continue_on_missing = sts_FormContinueOnMissingRefAnchors;
  RECERR code = REC_OK;
  const auto new_round = [&] { return ReferenceRound(collection, template_index, page, continue_on_missing); };

  if (!matches.empty()) {
    // Of the matches that fail, only the first is kept as a non-match; the others are destroyed by
    // the erase.
    bool failure_kept = false;
    // The position moves on only past a match that stays, because erasing brings the next one into
    // the same slot.
    for (size_t position = 0; position < matches.size();) {
      CMatchTemplate& result = *matches[position];
      const CTransform placed = result.m_pTransformZone && result.m_pTransform
                                    ? *result.m_pTransformZone * *result.m_pTransform
                                    : CTransform();
      ReferenceRound round = new_round();
      ResolveAll(round, references, result, &placed, true);
      result.SetAlternative(references, round.found, template_index, round.Score(reference_count));
      // A failure is reported to the caller even if other matches survive.
      if (round.code != REC_OK) code = round.code;
      if (!round.missing) {
        if (round.substituted >= 1) result.confidence *= SubstitutionFactor(round.substituted);
        ++position;
        continue;
      }
      result.confidence = 0;
      if (!failure_kept) {
        result.status = IMG_REFERENCEANCHOR_ERR;
        // Moving the pointer hands over the object itself and leaves a null slot, which the erase
        // below removes.
        non_matches.push_back(std::move(matches[position]));
        failure_kept = true;
      }
      matches.erase(matches.begin() + static_cast<std::ptrdiff_t>(position));
    }
    return code;
  }

  // The confidence of 1.0 is provisional: it ends as the share of references found, or as 0.
  auto result = std::make_unique<CMatchTemplate>(&collection, positional, template_index, 1.0);
  ReferenceRound round = new_round();
  bool placed_by_anchor = false;
  if (positional.size() == 1) {
    const CMatchAnchor& only = positional.front();
    // Both points follow the anchor's own reference rule: the point of its word that stays put when the page reads
    // letters more or fewer on the other side. Another anchor's rule would shift the page by the change in width.
    const PointD template_point = AnchorRefPoint(only.rect, collection, template_index, only.anchorIndex);
    const CRecWord* chosen = nullptr;
    for (const CRecWord& candidate : only.candidates) {
      const PointD page_point = AnchorRefPoint(candidate.rect, collection, template_index, only.anchorIndex);
      if (ReferencesSeen(references, ShiftBetween(page_point, template_point), round) > 0) chosen = &candidate;
    }
    if (chosen) {
      const PointD page_point = AnchorRefPoint(chosen->rect, collection, template_index, only.anchorIndex);
      const CTransform shift = ShiftBetween(page_point, template_point);
      // The nearest-candidate rule is off here, so several equally good texts make the reference
      // ambiguous.
      ResolveAll(round, references, *result, &shift, false);
      result->SetAlternative(references, round.found, template_index, round.Score(reference_count));
      // The zone transform stays an identity, so its product with m_pTransform is the shift alone.
      result->CreateTransforms();
      *result->m_pTransform = shift;
      placed_by_anchor = true;
    }
  }
  // This covers no positional anchor, several of them, or a single one whose candidates bring no
  // reference into view.
  if (!placed_by_anchor) {
    ResolveAll(round, references, *result, nullptr, false);
    result->SetAlternative(references, round.found, template_index, round.Score(reference_count));
    result->CreateTransforms();
  }
  if (round.code != REC_OK) code = round.code;
  if (round.missing) {
    result->confidence = 0;
    result->status = IMG_REFERENCEANCHOR_ERR;
    non_matches.push_back(std::move(result));
  } else {
    // Two of three references found with the third substituted give 0.67; SubstitutionFactor is
    // not applied on top.
    result->confidence = result->altScore;
    matches.push_back(std::move(result));
  }
  return code;
}

}  // namespace velmora
