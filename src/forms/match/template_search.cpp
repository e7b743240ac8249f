/*
 * Runs the whole search of one template and leaves the outcome in the entry's match and non-match
 * lists. SearchTemplate reads the anchors by role, locates the positional ones, has their
 * combinations rated and filtered, and then lets the check and reference anchors judge what
 * remains. The order matters: anchors without candidates must go before the rating, and the
 * reference anchors are searched only while there is no non-match. The helpers before it mainly
 * set anchor statuses, so that each list tells which anchors were missing or skipped.
 */
#include "forms/match/template_search.h"

#include <algorithm>
#include <vector>

#include "core/forms/matching_tunables.h"
#include "core/settings/keys/form.h"
#include "forms/match/anchor_search.h"
#include "forms/match/match_template.h"
#include "forms/match/reference_search.h"
#include "forms/match/role_anchors.h"
#include "forms/match/template_rating.h"
#include "forms/match/transform_fit.h"
#include "forms/template/anchor_area.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor_data.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// The setting is a percentage while confidences run from 0 to 1: 80 becomes 0.8.
constexpr double kPercent = 100.0;
constexpr int kFewestForMatch = 2;  // positional anchors below which reference anchors alone may place a page

// What the template's anchors are made of.
struct TemplateAnchors {
  std::vector<CMatchAnchor> positional;  // the positional text and barcode anchors
  int references = 0;                    // of any content
  bool hasCheck = false;
  bool hasSelector = false;
};

TemplateAnchors ReadAnchors(const CFormTemplateCollection& collection, const CFormTemplateMatching& entry) {
  TemplateAnchors anchors;
  for (int u = 0; u < entry.AnchorCount(); ++u) {
    const CZone& zone = *entry.anchorZones[u];
    const CAnchor& anchor = *zone.GetAnchorInfo();
    // Counted before the content is looked at, because reference anchors of any content matter,
    // whereas the other roles count only as text or barcode.
    if (anchor.type == AT_REFERENCE) ++anchors.references;
    const ANCHOR_CONTENT content = anchor.GetType();
    if (content != AC_TEXT && content != AC_BARCODE) continue;
    if (anchor.type == AT_POSITIONAL)
      anchors.positional.push_back(AnchorForSearch(collection, zone, anchor, u, CRecWord::kNoIndex, 1.0));
    anchors.hasCheck |= anchor.type == AT_CHECK;
    anchors.hasSelector |= anchor.type == AT_SELECTOR;
  }
  return anchors;
}

void MarkNotFound(const std::vector<CMatchAnchor>& found, MatchList& results, CFormTemplateCollection& collection,
                  int template_index, RECERR code) {
  MarkMissingAnchors(found, results, collection, template_index, code, true);
}

// A template whose positional anchors were not found at all.
std::unique_ptr<CMatchTemplate> NothingFound(CFormTemplateCollection& collection, int template_index) {
  // The marking works on lists, so the result passes through a list of one, with no anchor given
  // as found.
  auto result = std::make_unique<CMatchTemplate>(&collection, template_index);
  result->confidence = 0;
  result->status = IMG_ANCHORNOTFOUND_ERR;
  MatchList single;
  single.push_back(std::move(result));
  MarkNotFound({}, single, collection, template_index, IMG_ANCHORNOTFOUND_ERR);
  return std::move(single.front());
}

// Passes `code` through when there is nothing to search: without check anchors, or without
// matches, where the non-matches are marked instead. Otherwise the result of the check search
// replaces it.
RECERR SearchChecks(bool has_check, MatchList& matches, MatchList& non_matches, const std::vector<CMatchAnchor>& found,
                    CFormTemplateCollection& collection, int template_index, RECERR code) {
  if (!has_check) return code;
  if (matches.empty()) {
    MarkNotFound(found, non_matches, collection, template_index, IMG_CHECKANCHOR_ERR);
    return code;
  }
  bool all_found = true;
  return CheckAnchorSearch(matches, non_matches, collection, template_index, &all_found);
}

// The non-matches say that their check and reference anchors were not evaluated.
void MarkUnjudged(MatchList& non_matches, const CFormTemplateMatching& entry) {
  for (const auto& result : non_matches) {
    const int count = std::min(entry.AnchorCount(), static_cast<int>(result->anchorStatus.size()));
    for (int u = 0; u < count; ++u) {
      const ANCHOR_TYPE role = entry.anchorZones[u]->GetAnchorInfo()->type;
      // A check anchor is marked whatever its status was; a reference anchor only while it reads
      // REC_OK, so a failure already noted is kept.
      if (role == AT_CHECK || (role == AT_REFERENCE && result->anchorStatus[u] == REC_OK))
        result->anchorStatus[u] = IMG_ANCHORSKIPPED_WARN;
    }
  }
}

}  // namespace

RECERR SearchTemplate(CFormTemplateCollection& collection, int template_index) {
  CFormTemplateMatching* entry = collection.Template(template_index);
  if (!entry) return PAGE_HANDLE_ERR;
  // A template that is not selected succeeds without adding any result.
  if (!entry->select) return REC_OK;
  const double threshold = sts_FormMatchingConfidence / kPercent;
  MatchList& matches = entry->matches;
  MatchList& non_matches = entry->nonMatches;

  TemplateAnchors anchors = ReadAnchors(collection, *entry);
  std::vector<CMatchAnchor>& found = anchors.positional;
  const int built = static_cast<int>(found.size());
  // With selector anchors only there is nothing to locate, so the template matches with full
  // confidence. FitTransform finds no pairs and leaves the identity in place.
  if (anchors.hasSelector && anchors.references == 0 && found.empty()) {
    auto result = std::make_unique<CMatchTemplate>(&collection, template_index);
    result->confidence = 1.0;
    FitTransform(*result, *entry);
    matches.push_back(std::move(result));
    return REC_OK;
  }

  LocateAnchors({collection.bwSize, collection.bwResolution}, found, collection, template_index);
  const int searched = static_cast<int>(found.size());
  // Must come before the rating, since a single anchor without candidates would keep
  // EnumerateCombinations from making any combination. `searched` keeps the earlier count, so the
  // loss still lowers the confidence.
  std::erase_if(found, [](const CMatchAnchor& anchor) { return anchor.candidateCount == 0; });
  const bool some_missing = searched != static_cast<int>(found.size());

  RECERR code = REC_OK;
  if (found.empty()) {
    // Two or more positional anchors, none of them found, settle the matter, as does a template
    // without reference anchors. With one positional anchor and a reference anchor the search goes
    // on to the references.
    if (built >= kFewestForMatch || anchors.references == 0) {
      non_matches.push_back(NothingFound(collection, template_index));
      return REC_OK;
    }
  } else {
    if (form_new_confidence) {
      RateCombinations(collection, template_index, found, searched, matches);
    } else {
      SearchCombinationsClassic(collection, template_index, found, searched, matches, 1.0);
      // The classic search sets the confidence from offsets; the fit adds the transform and its
      // quality and leaves that confidence alone.
      for (const auto& result : matches) FitTransform(*result, *entry);
    }
    // Runs before the filter, so that a good three-anchor result competes with the weak
    // four-anchor ones.
    if (found.size() == 4 && (matches.empty() || matches.front()->confidence < threshold))
      RetryWithThreeAnchors(collection, template_index, found, matches, threshold);
    FilterMatchesByConfidence(collection, template_index, found, matches, non_matches, threshold);
    // If the filter left no match, the non-matches carry the news of the missing anchors.
    if (some_missing)
      MarkNotFound(found, matches.empty() ? non_matches : matches, collection, template_index, IMG_ANCHORNOTFOUND_ERR);
    code = CheckAnchorFit(matches, collection, template_index);
    code = SearchChecks(anchors.hasCheck, matches, non_matches, found, collection, template_index, code);
    if (matches.size() >= 2) SortMatches(matches);
    if (anchors.references == 0) return code;
  }

  // A non-match at this point means the positional anchors were already judged too weak, so the
  // reference search is skipped and MarkUnjudged records that.
  if (non_matches.empty()) {
    ReferenceAnchorSearch(collection, template_index, matches, non_matches, found, collection.bwSize);
    // The lists have been through the reference search, so threshold, check anchors and order are
    // all applied again.
    FilterMatchesByConfidence(collection, template_index, found, matches, non_matches, threshold);
    code = SearchChecks(anchors.hasCheck, matches, non_matches, found, collection, template_index, code);
    if (matches.size() >= 2) SortMatches(matches);
  }
  MarkUnjudged(non_matches, *entry);
  // Repeats the marking for matches that were not yet in the list the first time.
  if (some_missing) MarkNotFound(found, matches, collection, template_index, IMG_ANCHORNOTFOUND_ERR);
  return code;
}

}  // namespace velmora
