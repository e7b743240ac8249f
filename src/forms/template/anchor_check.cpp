/*
 * Tries out a template's anchors on its own page by running the search used for matching and
 * counting the hits. Each positional or reference anchor with a recognition area is searched in
 * its drift window, and anything other than one hit is noted in the anchor's data and recorded as
 * a warning. Warnings do not stop the loop or change the REC_OK result, so a caller has to look at
 * the recorded status to learn of them.
 */
#include "forms/template/anchor_check.h"

#include <string>

#include "forms/match/anchor_search.h"
#include "forms/match/role_anchors.h"
#include "forms/template/anchor_area.h"
#include "forms/template/finding_info.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor_data.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

// Lies wholly beside the zone, not touching it.
bool Apart(const RECT& a, const RECT& zone) {
  // A shared edge counts as touching: with the zone's left at 100, a right edge at 100 is not
  // apart, while one at 99 is.
  return a.right < zone.left || a.left > zone.right || a.bottom < zone.top || a.top > zone.bottom;
}

// Where the repeated text lies: its zone, its text and its rectangle on the page as the caller sees it.
std::string RepeatInfo(const CPage& page, int zone_index, const std::u16string& text, const RECT& rect) {
  RECT shown = rect;
  page.TransOcr2Pre(rect, shown);
  return FindingInfo().ZoneIndex(zone_index).Text(std::u16string_view(text)).Rect(shown).Get();
}

}  // namespace

RECERR CheckTemplateAnchors(const CPage& page, CFormTemplateCollection& collection, int template_index) {
  const CFormTemplateMatching* entry = collection.Template(template_index);
  if (!entry) return SetError(PAGE_HANDLE_ERR);
  const SearchImage image = {collection.bwSize, collection.bwResolution};
  int positional = 0, unlimited_axes = 0;
  for (int u = 0; u < entry->AnchorCount(); ++u) {
    const CZone& zone = *entry->anchorZones[u];
    const CAnchor& anchor = *zone.GetAnchorInfo();
    if (anchor.type != AT_POSITIONAL && anchor.type != AT_REFERENCE) continue;
    if (anchor.type == AT_POSITIONAL) ++positional;
    // Letter, bitmap and line anchors are not recognised, so they have no area to look in.
    const AnchorOcrArea* area = AreaOf(collection, anchor);
    if (!area) continue;
    CMatchAnchor search = AnchorForSearch(collection, zone, anchor, u, CRecWord::kNoIndex, 1.0);
    const RECT window = SearchWindow(zone.rect, search.drift, image.size);
    unlimited_axes += (search.drift.cx == CMatchAnchor::kUnlimitedDrift ? 1 : 0) +
                      (search.drift.cy == CMatchAnchor::kUnlimitedDrift ? 1 : 0);
    // Unlike the warnings, this ends the check at once, and the anchors after this one stay
    // unchecked.
    if (area->letters.empty()) return SetError(IMG_EMPTYANCHOR_ERR);

    const int found = SearchAnchor(image, search, area->runs, window, false, false, collection, template_index);
    if (found == 0) {
      anchor.data->checkStatus = IMG_SHORTANCHOR_WARN;
      SetError(IMG_SHORTANCHOR_WARN);
    } else if (found >= 2) {
      anchor.data->checkStatus = IMG_REPEATEDANCHOR_WARN;
      // The whole window is reported, with empty text, if no candidate lies clear of the zone.
      RECT where = window;
      std::u16string text;
      // A candidate that touches the zone is taken for the anchor itself; the first one apart from
      // it is the repeat to show.
      for (const CRecWord& candidate : search.candidates)
        if (Apart(candidate.rect, zone.rect)) {
          where = candidate.rect;
          text = candidate.text;
          break;
        }
      SetError(IMG_REPEATEDANCHOR_WARN, RepeatInfo(page, anchor.data->zoneIndex, text, where));
    }
  }
  // Each positional anchor has two axes, and the drift should be unlimited on none or on all of
  // them. With three such anchors, 0 or 6 unlimited axes pass, while 2 bring the warning.
  if (unlimited_axes != 0 && unlimited_axes != 2 * positional) SetError(IMG_MIXEDDRIFT_WARN);
  return REC_OK;
}

}  // namespace velmora
