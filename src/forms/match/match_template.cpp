/*
 * Builds the results of the template finder and adjusts them once they are paired. The pairing
 * constructors fill templateWords and pageWords in step, so that entry k of one belongs to entry k
 * of the other, and size anchorStatus by the template's anchors. The marking functions then index
 * anchorStatus by an anchor's place in the template, not by its place in the word lists.
 * PenaliseSharedWords and CheckAnchorFit read the page words afterwards, and the latter also needs
 * the transforms, which are absent until CreateTransforms or an assignment supplies them.
 */
#include "forms/match/match_template.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "core/forms/matching_tunables.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/log.h"

namespace velmora {

CMatchTemplate::CMatchTemplate() = default;

CMatchTemplate::CMatchTemplate(CFormTemplateCollection* owner, int template_index)
    : collection(owner), templateIndex(template_index) {
  // An index with no template leaves anchorStatus empty; the pairing loops and MarkResult take
  // their bounds from its size and then do nothing.
  if (const CFormTemplateMatching* entry = owner->Template(template_index))
    anchorStatus.assign(entry->AnchorCount(), REC_OK);
}

CMatchTemplate::CMatchTemplate(CFormTemplateCollection* owner, int template_index, double match_confidence)
    : collection(owner), confidence(match_confidence), templateIndex(template_index) {}

CMatchTemplate::CMatchTemplate(CFormTemplateCollection* owner, const std::vector<CMatchAnchor>* anchors,
                               const std::vector<CRecWord>& page_words, int template_index, double match_confidence)
    : CMatchTemplate(owner, template_index) {
  anchorCount = static_cast<int>(anchorStatus.size());
  // Without records the result keeps its statuses but has no pairs, and its confidence stays 0
  // whatever was passed in.
  if (!anchors) return;
  // The loop runs over template anchors, so the pairs come out in template order whatever the
  // order of the records. Records for anchors 2 and 0 with page words A and B give first anchor 0
  // with B, then anchor 2 with A.
  for (int i = 0; i < anchorCount; ++i) {
    const auto record = std::ranges::find(*anchors, i, &CMatchAnchor::anchorIndex);
    const auto position = static_cast<size_t>(record - anchors->begin());
    // The second test covers a page word list shorter than the records. Skipping the whole pair
    // keeps the two word lists in step.
    if (record == anchors->end() || position >= page_words.size()) continue;
    CRecWord word = *record;
    word.index = i;
    templateWords.push_back(std::move(word));
    pageWords.push_back(page_words[position]);
  }
  // This counts records, including those skipped above, so it can exceed the number of pairs. Code
  // that walks the pairs must limit it by the size of the word lists.
  anchorsUsed = static_cast<int>(anchors->size());
  confidence = match_confidence;
}

CMatchTemplate::CMatchTemplate(CFormTemplateCollection* owner, const std::vector<CMatchAnchor>& anchors,
                               int template_index, double match_confidence)
    : CMatchTemplate(owner, template_index) {
  anchorCount = static_cast<int>(anchorStatus.size());
  for (int i = 0; i < anchorCount; ++i) {
    const auto record = std::ranges::find(anchors, i, &CMatchAnchor::anchorIndex);
    // A record without candidates has no page word to offer, and calling front() on its empty list
    // would be undefined.
    if (record == anchors.end() || record->candidates.empty()) continue;
    templateWords.push_back(static_cast<const CRecWord&>(*record));
    pageWords.push_back(record->candidates.front());
  }
  anchorsUsed = static_cast<int>(anchors.size());
  confidence = match_confidence;
}

CMatchTemplate::~CMatchTemplate() { Free(); }

CMatchTemplate* CMatchTemplate::CheckHandle(const void* handle) {
  if (CMatchTemplate* found = LiveHandles<CMatchTemplate>::Find(handle)) return found;
  SetError(PAGE_HANDLE_ERR);
  return nullptr;
}

// Code that assigns through these pointers, as the reference search does with m_pTransform, must
// call this first, because a new result holds null in all three.
void CMatchTemplate::CreateTransforms() {
  m_pTransformTotal = std::make_unique<CTransform>();
  m_pTransform = std::make_unique<CTransform>();
  m_pTransformZone = std::make_unique<CTransform>();
}

// The six word lists keep their contents while the counts go to zero, so a result that is to be
// filled again needs Free as well.
void CMatchTemplate::ResetFields() {
  collection = nullptr;
  anchorsUsed = 0;
  confidence = 0;
  altCount = 0;
  altScore = 0;
  checkCount = 0;
  templateIndex = 0;
  m_pTransformTotal.reset();
  m_pTransform.reset();
  m_pTransformZone.reset();
  transformQuality = 0;
  transformAspect = 0;
  anchorCount = 0;
  anchorStatus.clear();
  status = REC_OK;
  registrationValue = -1;
}

// Words are appended, while altCount takes the size of this call's anchors alone, so the
// alternative lists should be empty on entry.
void CMatchTemplate::SetAlternative(const std::vector<CMatchAnchor>& anchors, const std::vector<CRecWord>& page_words,
                                    int template_index, double score) {
  for (const CMatchAnchor& anchor : anchors) altTemplateWords.push_back(static_cast<const CRecWord&>(anchor));
  // This list can be shorter than the anchors' one: the reference search passes no word for an
  // anchor it failed to resolve. Entry k of the two lists therefore need not belong together.
  altPageWords.insert(altPageWords.end(), page_words.begin(), page_words.end());
  altCount = static_cast<int>(anchors.size());
  altScore = score;
  templateIndex = template_index;
}

// Counts and scores survive this call, so anchorsUsed may be larger than the emptied word lists.
void CMatchTemplate::Free() {
  m_pTransformTotal.reset();
  m_pTransform.reset();
  m_pTransformZone.reset();
  anchorStatus.clear();
  for (auto* words :
       {&templateWords, &pageWords, &altTemplateWords, &altPageWords, &checkTemplateWords, &checkPageWords})
    words->clear();
}

namespace {

constexpr int kAnchorFitTolerance = 1;       // pixels between a found and a mapped anchor edge
constexpr double kSharedWordMargin = 0.1;    // above the threshold, where shared words start to cost
constexpr double kSharedWordPenalty = 0.15;  // confidence lost for each shared page word

// Adding a half before the cast, which cuts off the fraction, rounds values from zero upwards:
// 12.4 gives 12 and 12.5 gives 13.
int RoundCoordinate(double value) { return static_cast<int>(value + 0.5); }

// Under rotation any corner can become the leftmost or the topmost, so all four are compared.
// Starting from the first corner instead of from zero keeps the origin from stretching the box.
RECT MappedBox(const CTPoint (&corners)[4]) {
  double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (const CTPoint& corner : corners) {
    left = std::min(left, corner.x);
    right = std::max(right, corner.x);
    top = std::min(top, corner.y);
    bottom = std::max(bottom, corner.y);
  }
  return {RoundCoordinate(left), RoundCoordinate(top), RoundCoordinate(right), RoundCoordinate(bottom)};
}

// Words count as the same by position alone. A difference of one pixel in one edge makes them
// different, even if their texts agree.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Which anchors a marking judges, and what it does to the check anchors.
struct MissingRule {
  ANCHOR_TYPE role;
  RECERR code;
  bool skip_checks;
};

void MarkResult(const std::vector<CMatchAnchor>& found, CMatchTemplate& result, const CFormTemplateMatching& entry,
                const MissingRule& rule) {
  // The smaller count keeps the index inside both lists; a result made as a bare score has no
  // statuses and is passed over.
  const int count = std::min(entry.AnchorCount(), static_cast<int>(result.anchorStatus.size()));
  for (int i = 0; i < count; ++i) {
    const CAnchor* anchor = entry.anchorZones[i]->GetAnchorInfo();
    if (!anchor) continue;
    // This comes before the status test below, so a check anchor is marked as skipped even if it
    // already holds another code.
    if (anchor->type == AT_CHECK && rule.skip_checks) {
      result.anchorStatus[i] = IMG_ANCHORSKIPPED_WARN;
      continue;
    }
    // The first code an anchor receives stays, so when several markings follow one another, the
    // most specific reason should be set first.
    if (anchor->type != rule.role || result.anchorStatus[i] != REC_OK) continue;
    // Records are looked up by the anchor they stand for, since their position in the list says
    // nothing about it.
    if (std::ranges::find(found, i, &CMatchAnchor::anchorIndex) == found.end()) result.anchorStatus[i] = rule.code;
  }
}

// One template entry serves all results and their own templateIndex is not consulted, so the list
// should hold results of this template only.
RECERR MarkResults(const std::vector<CMatchAnchor>& found, const MatchList& results,
                   const CFormTemplateCollection& collection, int template_index, const MissingRule& rule) {
  const CFormTemplateMatching* entry = collection.Template(template_index);
  if (!entry) return PAGE_HANDLE_ERR;
  for (const auto& result : results) MarkResult(found, *result, *entry, rule);
  return REC_OK;
}

}  // namespace

RECT RectToPage(const CTransform& transform, const RECT& rect) {
  const CTPoint corners[4] = {
      transform.UV2XY(CTPoint(rect.left, rect.top)), transform.UV2XY(CTPoint(rect.right, rect.top)),
      transform.UV2XY(CTPoint(rect.left, rect.bottom)), transform.UV2XY(CTPoint(rect.right, rect.bottom))};
  return MappedBox(corners);
}

// There is no bound on the array: the caller must provide room for `count` plus the number of page
// words.
void AppendPageRects(const CMatchTemplate& result, RECT* rects, int& count) {
  for (const CRecWord& word : result.pageWords) rects[count++] = word.rect;
}

RECERR MarkMissingAnchors(const std::vector<CMatchAnchor>& found, const MatchList& results,
                          const CFormTemplateCollection& collection, int template_index, RECERR code,
                          bool skip_checks) {
  return MarkResults(found, results, collection, template_index, {AT_POSITIONAL, code, skip_checks});
}

RECERR MarkMissingReferenceAnchors(const std::vector<CMatchAnchor>& found, const MatchList& results,
                                   const CFormTemplateCollection& collection, int template_index, RECERR code,
                                   bool skip_checks) {
  return MarkResults(found, results, collection, template_index, {AT_REFERENCE, code, skip_checks});
}

RECERR MarkMissingAnchors(const std::vector<CMatchAnchor>& found, const MatchList& results,
                          const CFormTemplateCollection& collection, int template_index) {
  return MarkResults(found, results, collection, template_index, {AT_POSITIONAL, IMG_ANCHORNOTFOUND_ERR, true});
}

RECERR MarkMissingAnchors(const std::vector<CMatchAnchor>& found, CMatchTemplate& result,
                          const CFormTemplateCollection& collection, int template_index, RECERR code) {
  const CFormTemplateMatching* entry = collection.Template(template_index);
  if (!entry) return PAGE_HANDLE_ERR;
  // With skip_checks false, the check anchors of this result keep the status they have.
  MarkResult(found, result, *entry, {AT_POSITIONAL, code, false});
  return REC_OK;
}

// The earlier result of a pair keeps its confidence and the later one pays, so the list must come
// best first. With a threshold of 0.5 the floor is 0.6; if results of 0.9 and 0.8 share two words,
// the second drops to 0.65 and then to 0.5. It is now below the floor and costs later results
// nothing. The list is not sorted again here.
RECERR PenaliseSharedWords(const MatchList& results, const CFormTemplateCollection& collection, int template_index,
                           double threshold) {
  if (!collection.Template(template_index)) return PAGE_HANDLE_ERR;
  const double floor = threshold + kSharedWordMargin;
  for (size_t a = 0; a < results.size(); ++a) {
    const CMatchTemplate& first = *results[a];
    if (first.confidence < floor) continue;
    // anchorsUsed can exceed the stored pairs, and both the index below and the span need a count
    // within the list.
    const int first_used = std::min(first.anchorsUsed, static_cast<int>(first.pageWords.size()));
    for (size_t b = a + 1; b < results.size(); ++b) {
      CMatchTemplate& second = *results[b];
      if (second.confidence < floor) continue;
      const int second_used = std::min(second.anchorsUsed, static_cast<int>(second.pageWords.size()));
      const auto second_words = std::span(second.pageWords).first(second_used);
      for (int i = 0; i < first_used; ++i) {
        const RECT& word = first.pageWords[i].rect;
        // A word of the first result costs one penalty at most, however many words of the second
        // have its rectangle. The floor is not tested again between words, so only the limit of
        // zero stops the loss within a pair.
        if (std::ranges::any_of(second_words, [&](const CRecWord& other) { return SameRect(word, other.rect); }))
          second.confidence = std::max(0.0, second.confidence - kSharedWordPenalty);
      }
    }
  }
  return REC_OK;
}

RECERR CheckAnchorFit(const MatchList& results, const CFormTemplateCollection& collection, int template_index) {
  if (!collection.Template(template_index)) return PAGE_HANDLE_ERR;
  // The comparison serves the log alone, so it is left out unless anchor display is switched on.
  if (!form_display_anchor) return REC_OK;
  for (const auto& result : results) {
    if (!result->m_pTransform || !result->m_pTransformZone) continue;
    const CTransform combined = *result->m_pTransformZone * *result->m_pTransform;
    // Clamping at zero before the cast matters: a negative count would turn into a huge unsigned
    // one and no longer limit anything.
    const size_t used = std::min({static_cast<size_t>(std::max(result->anchorsUsed, 0)), result->templateWords.size(),
                                  result->pageWords.size()});
    for (size_t k = 0; k < used; ++k) {
      const RECT mapped = RectToPage(combined, result->templateWords[k].rect);
      const RECT& seen = result->pageWords[k].rect;
      // Positive values mean that the page word's edge lies further right or down than the mapped
      // one. A mapped left edge of 100 against 102 on the page gives 2 and is logged; 101 is still
      // within tolerance.
      const int edges[4] = {seen.left - mapped.left, seen.top - mapped.top, seen.right - mapped.right,
                            seen.bottom - mapped.bottom};
      if (std::ranges::any_of(edges, [](int edge) { return std::abs(edge) > kAnchorFitTolerance; }))
        Log(LogModule::kImage, LogLevel::kDetail, "\n%d. anchor nem illeszkedik (%d,%d,%d,%d)\n",
            result->templateWords[k].index, edges[0], edges[1], edges[2], edges[3]);
    }
  }
  return REC_OK;
}

}  // namespace velmora
