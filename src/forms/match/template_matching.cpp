#include "forms/match/template_matching.h"

#include <velmora/zoning.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "core/settings/keys/form.h"
#include "forms/match/anchor_areas.h"
#include "forms/match/match_template.h"
#include "forms/match/role_anchors.h"
#include "forms/match/search_settings.h"
#include "forms/match/template_search.h"
#include "forms/page_recognition.h"
#include "forms/template/form_template.h"
#include "image/image.h"
#include "image/image_error.h"
#include "image/worker_pool.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/dumps.h"
#include "support/error.h"
#include "support/log.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// Fewer letters than this, and the page's own reading cannot stand for its text areas.
constexpr int kFewestPageLetters = 6;
// More templates than this are searched on the image workers.
constexpr int kMostTemplatesInline = 3;
// How the search reads a layered page: its black-and-white image without the background, and without its text layer.
constexpr uint32_t kLayeredSearchFlags = Preproc::kBackgroundHidden | Preproc::kIgnorePdfText;
constexpr uint32_t kSearchPageDescription = LZ_COLUMN_AUTO | LZ_TABLE_NO | LZ_GRAPHICS_NO;
constexpr uint32_t kFullPageDescription = LZ_FREEFORM;

bool IsLayered(const CPage& page) { return page.GetImage(II_BGLAYER) != nullptr; }

// A layered page is searched in its black-and-white image without the background layer; its own image goes back
// afterwards.
class LayeredPageView {
 public:
  explicit LayeredPageView(CPage& page) : page_(page) {
    if (!IsLayered(page)) return;
    kept_ = page.Detach(II_BW);
    page.SetPreprocFlags(kLayeredSearchFlags, kLayeredSearchFlags);
    page.CreateImage(II_BW);
    active_ = true;
  }
  ~LayeredPageView() {
    if (!active_) return;
    if (kept_) page_.Attach(II_BW, std::move(kept_));
    page_.SetPreprocFlags(kLayeredSearchFlags, 0);
  }
  LayeredPageView(const LayeredPageView&) = delete;
  LayeredPageView& operator=(const LayeredPageView&) = delete;

  bool Active() const { return active_; }

 private:
  CPage& page_;
  std::unique_ptr<CImage> kept_;
  bool active_ = false;
};

bool MayReadWholePage(const CPage& page, bool layered) {
  return page.GetLetters().Count() < kFewestPageLetters &&
         (sts_FormUseLettersFullPage || sts_FormUseLettersForRecognition) && !page.Has(PageFlag::kCameraImage) &&
         !layered;
}

// Reads the whole page when it has too few letters of its own, so that its reading can stand for the areas of
// machine print. The result of that reading does not matter: the areas are read anyway.
void ReadWholePage(int sid, CPage& page) {
  page.FreeUserZoneBuffer();
  SetFormReadingSettings(kFullPageDescription);
  save_enable = 0;
  (void)RecognizeInCollection(sid, page);
  save_enable = 1;
}

std::optional<std::vector<LETTER>> PageLettersForAreas(int sid, CPage& page, bool layered) {
  if (!sts_FormUseLetters) return std::nullopt;
  if (MayReadWholePage(page, layered)) ReadWholePage(sid, page);
  if (page.GetLetters().Count() < kFewestPageLetters) return std::nullopt;
  const auto letters = page.GetLetters().Letters();
  return std::vector<LETTER>(letters.begin(), letters.end());
}

void RecordAreaFailure(CFormTemplateCollection& collection, RECERR code) {
  for (int i = 0; i < collection.TemplateCount(); ++i) {
    auto failed = std::make_unique<CMatchTemplate>(&collection, i);
    failed->status = code;
    collection.nonMatches->push_back(std::move(failed));
  }
}

// The areas of the selector anchors, then those of all others, each recognised once; the selectors are tried in
// between, so that a template whose selectors fail adds no areas of its own.
RECERR PrepareAndReadAreas(int sid, CFormTemplateCollection& collection, bool layered,
                           const std::vector<LETTER>* page_letters) {
  for (const AreaStage stage : {AreaStage::kSelectors, AreaStage::kAll}) {
    if (const RECERR prepared = PrepareAnchorAreas(collection, stage, layered); prepared != REC_OK) {
      RecordAreaFailure(collection, prepared);
      return prepared;
    }
    RETURN_IF_FAILED(RecognizeAnchorAreas(sid, collection, stage, layered, page_letters));
    if (stage == AreaStage::kAll) break;
    if (collection.areas.empty() || collection.templates.empty()) continue;
    for (int i = 0; i < collection.TemplateCount(); ++i) RETURN_IF_FAILED(SelectorPass(collection, i));
  }
  return REC_OK;
}

void GatherResults(CFormTemplateCollection& collection) {
  for (const auto& entry : collection.templates) {
    for (auto& result : entry->matches) collection.matches->push_back(std::move(result));
    for (auto& result : entry->nonMatches) collection.nonMatches->push_back(std::move(result));
    entry->matches.clear();
    entry->nonMatches.clear();
  }
}

void SortResults(MatchList& list) {
  std::ranges::stable_sort(list, [](const auto& a, const auto& b) { return BetterMatch(a.get(), b.get()); });
}

// These say why a template failed better than a low confidence does.
bool IsTelling(RECERR code) {
  return (code >= IMG_CHECKANCHOR_ERR && code <= IMG_SELECTORANCHOR_ERR) || code == ZONE_OUTOFTHEIMAGE_ERR;
}

bool IsOrdinaryMiss(RECERR code) {
  return code == REC_OK || code == IMG_ANCHORNOTFOUND_ERR || code == IMG_ANCHORSKIPPED_WARN;
}

RECERR WeakOrMissing(const CMatchTemplate& result) {
  return result.confidence > 0.0 ? IMG_LOWCONFIDENCE_ERR : IMG_ANCHORNOTFOUND_ERR;
}

void LogTemplateError(RECERR code) { Log(LogModule::kKernel, LogLevel::kInfo, "Template error: %x\n", code); }

// Gives every failed template its reason; the result of the search when nothing matched.
RECERR JudgeNonMatches(MatchList& non_matches) {
  for (const auto& result : non_matches) {
    if (result->status != REC_OK) {
      LogTemplateError(IMG_NOMATCH_ERR);
      return result->status;
    }
    const auto telling = std::ranges::find_if(result->anchorStatus, [](RECERR code) { return !IsOrdinaryMiss(code); });
    if (telling == result->anchorStatus.end()) {
      result->status = WeakOrMissing(*result);
      LogTemplateError(IMG_NOMATCH_ERR);
      continue;
    }
    result->status = IsTelling(*telling) ? *telling : WeakOrMissing(*result);
    LogTemplateError(*telling);
  }
  return IMG_NOMATCH_ERR;
}

}  // namespace

RECERR SearchAllTemplates(CFormTemplateCollection& collection) {
  const int count = collection.TemplateCount();
  if (count == 0) return REC_OK;
  if (count <= kMostTemplatesInline) {
    for (int i = 0; i < count; ++i) {
      if (!collection.templates[i]->select) continue;
      RETURN_IF_FAILED(SearchTemplate(collection, i));
    }
    return REC_OK;
  }
  // Each thread takes the next template until none is left or one of them has failed.
  std::atomic<int> next{-1};
  std::atomic<int> stop{0};
  WorkerTeam team = ImgEnterMultiThread(count);
  return team.Run([&](int) -> RECERR {
    for (;;) {
      const int index = ++next;
      if (index >= count || stop.load() != 0) return REC_OK;
      const RECERR result = SearchTemplate(collection, index);
      if (result != REC_OK) {
        ++stop;
        return result;
      }
    }
  });
}

RECERR MatchTemplates(CPage& page, CFormTemplateCollection& collection, MatchOutcome& outcome, MatchScope scope) {
  outcome = {};
  const CImage* bw = page.CreateImage(II_BW);
  if (!bw) return GetImgErrorCode();
  collection.bwSize = bw->GetSize();
  collection.bwResolution = bw->GetResolution();
  collection.scale = page.GetEnhRatePre2Ocr();

  RECERR error = REC_OK;
  {
    const LayeredPageView layered(page);
    std::optional<TemporaryCollection> private_settings(std::in_place);
    const int sid = private_settings->Sid();
    const std::optional<std::vector<LETTER>> page_letters = PageLettersForAreas(sid, page, layered.Active());

    page.FreeUserZoneBuffer();
    if (!page_letters) page.GetLetters().DeleteLetters();
    SetFormSearchSettings(kSearchPageDescription);

    collection.TransformToPage(&page);
    if (!collection.matches) collection.matches = std::make_unique<MatchList>();
    if (!collection.nonMatches) collection.nonMatches = std::make_unique<MatchList>();
    if (!page_letters) collection.ClearAreas();

    error = PrepareAndReadAreas(sid, collection, layered.Active(), page_letters ? &*page_letters : nullptr);
    private_settings.reset();
  }
  // The recognition manager's zone dump keeps the name it was given: marking that name after each search would switch
  // the dump on, writing files, for a host that never asked for it.
  if (error != REC_OK) return SetError(error);
  if (scope == MatchScope::kAreasOnly) return REC_OK;

  if (const RECERR searched = SearchAllTemplates(collection); searched != REC_OK) return SetError(searched);
  GatherResults(collection);
  SortResults(*collection.nonMatches);
  outcome.matches = static_cast<int>(collection.matches->size());
  if (collection.matches->empty()) return JudgeNonMatches(*collection.nonMatches);
  SortResults(*collection.matches);
  outcome.best = collection.matches->front().get();
  outcome.confidence = outcome.best->confidence;
  return REC_OK;
}

}  // namespace velmora
