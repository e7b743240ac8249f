/*
 * Gathers the host's templates into one collection, matches a page against it and records the
 * winner both in the caller's result and on the page. The whole list is checked before anything is
 * added, and the name and page filter then sets a flag on each entry added. The page is
 * straightened before the search, since matching reads it as it then stands. Results of an earlier
 * call are cleared first, so a refused call leaves no old match behind.
 */
#include "forms/match/find_templates.h"

#include <climits>
#include <memory>

#include "forms/match/match_template.h"
#include "forms/match/template_matching.h"
#include "forms/template/form_template.h"
#include "forms/template/template_files.h"
#include "page/anchors/anchor.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/deskew/page_deskew.h"
#include "support/error.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr int kNoSlope = 0x7FFFFFFF;  // the page's slope has not been measured
constexpr int kSlopeUnit = 1000;      // a slope is given per this many pixels
constexpr double kPercent = 100;

struct PageRange {
  int first = 0;
  int last = INT_MAX;
  bool active = false;

  // Limits of 0 and -1 give 0 to INT_MAX and leave the range inactive, so any page number passes;
  // 2 and -1 give an active range from 2 up.
  explicit PageRange(const TemplateFilter& filter)
      : first(std::max(filter.firstPage, 0)), last(filter.lastPage >= 0 ? filter.lastPage : INT_MAX) {
    active = filter.firstPage > 0 || (filter.lastPage >= 0 && filter.lastPage < INT_MAX);
  }
  bool Contains(int page) const { return !active || (page >= first && page <= last); }
};

// A template without anchors passes, as all_of is true for an empty list.
bool OnlyReadAnchors(const CFormTemplate& form_template) {
  return std::ranges::all_of(form_template.anchorZones, [](const CZone* zone) {
    const ANCHOR_CONTENT content = zone->GetAnchorInfo()->GetType();
    return content == AC_TEXT || content == AC_BARCODE;
  });
}

RECERR CheckTemplates(std::span<CFormTemplate* const> templates) {
  for (CFormTemplate* entry : templates) {
    if (!entry) continue;
    // The handle is checked before the anchors are read, because that check dereferences the
    // entry.
    if (!CFormTemplate::CheckHandle(entry)) return PAGE_HANDLE_ERR;
    if (!OnlyReadAnchors(*entry)) return SetError(API_PARAMETER_ERR);
  }
  return REC_OK;
}

bool TakesPart(const CFormTemplate& entry, const TemplateFilter& filter, const PageRange& range) {
  const std::u16string_view path = filter.formPath ? std::u16string_view(filter.formPath) : std::u16string_view();
  // The comparison is a plain, case-sensitive prefix test on the stored name.
  if (!path.empty() && !std::u16string_view(entry.name).starts_with(path)) return false;
  return range.Contains(TemplatePageNumber(entry.name));
}

// A slope of 12 is passed on as 12 in 1000. The outcome is dropped, so a failed deskew does not
// stop the search.
void DeskewByMeasuredSlope(CPage& page) {
  const int slope = page.GetActSlope();
  if (slope == 0 || slope == kNoSlope) return;
  (void)ImgDeskewV(page, {slope, kSlopeUnit}, 0, true);
}

void KeepBestMatch(CPage& page, const CMatchTemplate& best, int confidence) {
  const CFormTemplateMatching* entry = best.collection ? best.collection->Template(best.templateIndex) : nullptr;
  // Without an entry there is no name to keep, but the confidence is still stored.
  if (!entry) {
    page.SetBestMatchingFormTemplate(nullptr, 0, confidence);
    return;
  }
  const TemplateNameParts parts = SplitTemplateName(entry->name);
  page.SetBestMatchingFormTemplate(ToUtf8(parts.formPath).c_str(), parts.formPage, confidence);
}

}  // namespace

RECERR FindFormTemplate(CPage& page, std::span<CFormTemplate* const> templates, const TemplateFilter& filter,
                        FoundTemplates& found) {
  found = {};
  page.SetBestMatchingFormTemplate(nullptr, 0, 0);
  const PageRange range(filter);
  if (templates.empty() || range.last < range.first) return SetError(API_PARAMETER_ERR);
  RETURN_IF_FAILED(CheckTemplates(templates));

  auto collection = std::make_unique<CFormTemplateCollection>(&page);
  int enabled = 0;
  for (CFormTemplate* entry : templates) {
    if (!entry) continue;
    const bool takes_part = TakesPart(*entry, filter, range);
    // Entries that the filter refuses are added too, with the flag false. An early return here
    // frees the collection through the unique_ptr.
    RETURN_IF_FAILED(collection->AddTemplate(entry, takes_part));
    enabled += takes_part;
  }
  if (enabled == 0) return SetError(API_PARAMETER_ERR);
  // From here on the caller owns the collection, even when the search below fails.
  found.collection = collection.release();

  DeskewByMeasuredSlope(page);
  MatchOutcome outcome;
  const RECERR result = MatchTemplates(page, *found.collection, outcome);
  // Adding 0.5 rounds to the nearest percent: 0.856 becomes 86.1 and is cut to 86.
  found.confidence = static_cast<int>(outcome.confidence * kPercent + 0.5);
  found.matches = outcome.matches;
  if (result == REC_OK && outcome.best) {
    found.best = outcome.best;
    KeepBestMatch(page, *outcome.best, found.confidence);
  }
  Trace(LogModule::kKernel, "hBestMatching=%p, Confidence=%i, nMatching=%i", found.best, found.confidence,
        found.matches);
  return result;
}

}  // namespace velmora
