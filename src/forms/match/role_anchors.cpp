/*
 * Handles the two anchor roles that filter templates instead of placing them. BuildRoleAnchors
 * turns a template's anchors of one role into search records over the letters of their recognition
 * areas, so those areas have to be read before either pass runs. SelectorPass searches with them
 * and either stores the found pairs in the template entry or deselects the template.
 * CheckAnchorSearch needs finished matches: it projects each check anchor through a match's
 * transforms and searches the drift window around that place.
 */
#include "forms/match/role_anchors.h"

#include <algorithm>

#include "forms/match/anchor_search.h"
#include "forms/template/anchor_area.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor_data.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

SearchImage PageImage(const CFormTemplateCollection& collection) {
  return {collection.bwSize, collection.bwResolution};
}

}  // namespace

const AnchorOcrArea* AreaOf(const CFormTemplateCollection& collection, const CAnchor& anchor) {
  if (!anchor.data) return nullptr;
  const int index = anchor.data->areaIndex;
  if (index < 0 || index >= static_cast<int>(collection.areas.size())) return nullptr;
  return collection.areas[index].get();
}

CMatchAnchor AnchorForSearch(const CFormTemplateCollection& collection, const CZone& zone, const CAnchor& anchor,
                             int index, int tag, double text_quality) {
  const CReadableAnchor* readable = AsReadable(&anchor);
  const AnchorOcrArea* area = AreaOf(collection, anchor);
  // Runs and letters are handed over together or not at all, so to the search an area without
  // letters looks the same as no area.
  const bool has_letters = area && !area->letters.empty();
  const REE_HPATTERN pattern =
      anchor.GetFlag(AnchorFlag::kHasRegExp) && anchor.data ? anchor.data->pattern.get() : nullptr;
  CMatchAnchor made(readable ? readable->GetText() : std::u16string(), zone.rect, 0, tag, index, text_quality, 1.0,
                    has_letters ? &area->runs : nullptr, has_letters ? area->letters.data() : nullptr,
                    anchor.GetDrift(collection.bwResolution), pattern);
  made.isBarcode = anchor.GetType() == AC_BARCODE;
  made.barcodeOption = made.isBarcode && zone.binary ? 1 : 0;
  return made;
}

std::vector<CMatchAnchor> BuildRoleAnchors(const CFormTemplateCollection& collection, int template_index,
                                           ANCHOR_TYPE role, SIZE resolution) {
  std::vector<CMatchAnchor> anchors;
  const CFormTemplateMatching* entry = collection.Template(template_index);
  if (!entry) return anchors;
  for (int k = 0; k < entry->AnchorCount(); ++k) {
    const CZone& zone = *entry->anchorZones[k];
    const CAnchor& anchor = *zone.GetAnchorInfo();
    // AreaOf returns null for an anchor without data, so the use of anchor.data on the next line
    // depends on this test. k counts all anchors of the template, not those of the role, because
    // it later indexes anchorStatus.
    if (anchor.type != role || !AreaOf(collection, anchor)) continue;
    const int tag = role == AT_CHECK ? CRecWord::kNoIndex : anchor.data->zoneIndex;
    CMatchAnchor& made = anchors.emplace_back(AnchorForSearch(collection, zone, anchor, k, tag, 0.0));
    made.drift = anchor.GetDrift(resolution);
  }
  return anchors;
}

// Each axis is handled separately. With a page 1000 wide, a rectangle from 100 to 300 and a drift
// of 150, the window runs from max(0, -50) = 0 to min(1000, 450) = 450.
RECT SearchWindow(const RECT& rect, SIZE drift, SIZE page) {
  RECT window = {0, 0, page.cx, page.cy};
  if (drift.cx != CMatchAnchor::kUnlimitedDrift) {
    window.left = std::max(0, rect.left - drift.cx);
    window.right = std::min<int>(page.cx, rect.right + drift.cx);
  }
  if (drift.cy != CMatchAnchor::kUnlimitedDrift) {
    window.top = std::max(0, rect.top - drift.cy);
    window.bottom = std::min<int>(page.cy, rect.bottom + drift.cy);
  }
  return window;
}

RECERR SelectorPass(CFormTemplateCollection& collection, int template_index) {
  CFormTemplateMatching* entry = collection.Template(template_index);
  if (!entry) return PAGE_HANDLE_ERR;
  std::vector<CMatchAnchor> selectors =
      BuildRoleAnchors(collection, template_index, AT_SELECTOR, collection.bwResolution);
  if (selectors.empty()) return REC_OK;
  LocateAnchors(PageImage(collection), selectors, collection, template_index);

  auto verdict = std::make_unique<CMatchTemplate>(&collection, template_index);
  bool missing = false;
  for (const CMatchAnchor& selector : selectors) {
    if (selector.candidateCount != 0) continue;
    missing = true;
    entry->select = false;
    verdict->anchorCount = entry->AnchorCount();
    verdict->anchorStatus[selector.anchorIndex] = IMG_SELECTORANCHOR_ERR;
  }
  if (!missing) {
    entry->selectorCount = 0;
    for (const CMatchAnchor& selector : selectors) {
      // Copying into a CRecWord keeps only the word part. Its index becomes the anchor's, the key
      // by which the report finds the page word at the same position of the other list.
      CRecWord word = selector;
      word.index = selector.anchorIndex;
      entry->selectorTemplateWords.push_back(std::move(word));
      entry->selectorPageWords.push_back(selector.candidates.front());
      ++entry->selectorCount;
    }
    return REC_OK;
  }
  verdict->confidence = 0;
  // The template's other anchors, found selectors included, are marked as skipped; only the
  // missing selectors keep the error.
  for (RECERR& status : verdict->anchorStatus)
    if (status != IMG_SELECTORANCHOR_ERR) status = IMG_ANCHORSKIPPED_WARN;
  verdict->status = IMG_SELECTORANCHOR_ERR;
  if (!collection.nonMatches) collection.nonMatches = std::make_unique<MatchList>();
  collection.nonMatches->push_back(std::move(verdict));
  ++collection.selectorNonMatchCount;
  // A failed selector is a verdict and not an error: another code here would make
  // PrepareAndReadAreas stop before the remaining templates.
  return REC_OK;
}

RECERR CheckAnchorSearch(MatchList& matches, MatchList& non_matches, CFormTemplateCollection& collection,
                         int template_index, bool* all_found) {
  if (!collection.Template(template_index)) return PAGE_HANDLE_ERR;
  if (all_found) *all_found = true;
  std::vector<CMatchAnchor> checks = BuildRoleAnchors(collection, template_index, AT_CHECK, collection.bwResolution);
  if (matches.empty() || checks.empty()) return REC_OK;
  const SearchImage image = PageImage(collection);

  // Erasing brings the next match to the same position, so the position moves on only when a match
  // stays: if B of A, B, C fails at 1, C is tested at 1 next.
  for (size_t position = 0; position < matches.size();) {
    CMatchTemplate& result = *matches[position];
    const CTransform placed =
        result.m_pTransformZone && result.m_pTransform ? *result.m_pTransformZone * *result.m_pTransform : CTransform();
    bool missing = false;
    for (CMatchAnchor& check : checks) {
      // The records are reused for each match, so the candidates of the previous one must go
      // before the next search.
      check.candidates.clear();
      const RECT window = SearchWindow(RectToPage(placed, check.rect), check.drift, image.size);
      // Without runs there is nothing to search, and the check anchor counts as missing.
      const int found =
          check.lineRuns ? SearchAnchor(image, check, *check.lineRuns, window, false, false, collection, template_index)
                         : 0;
      if (found == 0) {
        if (check.anchorIndex < static_cast<int>(result.anchorStatus.size()))
          result.anchorStatus[check.anchorIndex] = IMG_CHECKANCHOR_ERR;
        missing = true;
        continue;
      }
      CRecWord page_word = check.candidates.front();
      page_word.tag = check.tag;
      page_word.index = check.anchorIndex;
      // Pairs found before or after a miss stay with the result, so a non-match can still show
      // them in the report.
      result.checkTemplateWords.push_back(static_cast<const CRecWord&>(check));
      result.checkPageWords.push_back(std::move(page_word));
      ++result.checkCount;
    }
    if (!missing) {
      ++position;
      continue;
    }
    result.status = IMG_CHECKANCHOR_ERR;
    non_matches.push_back(std::move(matches[position]));
    matches.erase(matches.begin() + static_cast<std::ptrdiff_t>(position));
    if (all_found) *all_found = false;
  }
  return REC_OK;
}

}  // namespace velmora
