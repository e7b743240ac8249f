#include "forms/template/template_check.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "forms/match/template_matching.h"
#include "forms/template/anchor_check.h"
#include "forms/template/anchor_zones.h"
#include "forms/template/finding_info.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/format.h"

namespace velmora {
namespace {

constexpr size_t kShortestAnchorText = 5;
constexpr int kFewestSpreadAnchors = 4;  // from this many positional anchors on, each corner should have one
constexpr int kMostPositionalAnchors = 6;
constexpr int kCheckDriftParts = 30;  // a check anchor drifts at most a thirtieth of an inch

enum Corner { kTopLeft, kBottomLeft, kTopRight, kBottomRight, kCorners };

std::string ZoneIndexText(int index) { return FindingInfo().ZoneIndex(index).Get(); }

void Record(RECERR code, const std::string& info = {}) { SetError(code, info); }

// The corner third that a point lies in, if any: the thirds are whole pixels, each counted from the image's edge.
std::optional<Corner> CornerOf(AnchorPoint point, SIZE size) {
  const int third_x = size.cx / 3, two_thirds_x = 2 * size.cx / 3;
  const int third_y = size.cy / 3, two_thirds_y = 2 * size.cy / 3;
  const bool left = point.x<third_x, right = point.x> two_thirds_x;
  const bool top = point.y<third_y, bottom = point.y> two_thirds_y;
  if (left && top) return kTopLeft;
  if (left && bottom) return kBottomLeft;
  if (right && top) return kTopRight;
  if (right && bottom) return kBottomRight;
  return std::nullopt;
}

struct ZoneCensus {
  int anchors = 0;
  int positional = 0;
  int fields = 0;
  int referencedFields = 0;
  std::array<bool, kCorners> corners{};
  bool badContent = false;
};

// Only text and barcode anchors have a text to measure.
bool HasShortText(const CAnchor& anchor) {
  const CReadableAnchor* readable = AsReadable(&anchor);
  return readable && readable->GetText().size() < kShortestAnchorText;
}

// A field is a zone that is read: an ignore zone, with an anchor or without, is none.
bool IsField(const CZone& zone) { return zone.type != ZT_IGNORE; }

ZoneCensus CountZones(const CPage& page, SIZE size) {
  ZoneCensus census;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (IsField(zone)) {
      ++census.fields;
      census.referencedFields += zone.refAnchorMode != RAM_NONE;
    }
    if (!zone.IsAnchorZone()) continue;
    ++census.anchors;
    const CAnchor& anchor = *zone.GetAnchorInfo();
    if (anchor.type != AT_POSITIONAL) continue;
    ++census.positional;
    if (const std::optional<Corner> corner = CornerOf(anchor.GetRefPoint(zone.rect), size))
      census.corners[*corner] = true;
  }
  return census;
}

void CheckSpread(const CPage& page, const ZoneCensus& census) {
  if (census.fields == 0) Record(IMG_NOFIELDS_WARN);
  if (census.anchors == 0) Record(IMG_NOANCHORS_ERR);
  if (census.positional == 0) {
    if (census.fields <= census.referencedFields) return;
    for (int i = 0; i < page.UserZoneCount(); ++i) {
      const CZone& zone = *page.UserZone(i);
      if (IsField(zone) && !zone.GetAnchorInfo() && zone.refAnchorMode == RAM_NONE)
        Record(IMG_UNANCHOREDFIELD_WARN, ZoneIndexText(i));
    }
  } else if (census.positional < kFewestSpreadAnchors) {
    Record(IMG_TOOFEWANCHORS_WARN);
  } else {
    if (!std::ranges::all_of(census.corners, std::identity{})) Record(IMG_ANCHORSPREAD_WARN);
    if (census.positional > kMostPositionalAnchors) Record(IMG_TOOMANYANCHORS_WARN);
  }
}

// The contents and roles of the anchors; false when one has a content that cannot be searched for.
bool CheckAnchors(const CPage& page, SIZE resolution, bool has_positional) {
  bool searchable = true;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (!zone.IsAnchorZone()) continue;
    const CAnchor& anchor = *zone.GetAnchorInfo();
    const ANCHOR_CONTENT content = anchor.GetType();
    if (content != AC_TEXT && content != AC_BARCODE && content != AC_LETTERS) {
      Record(IMG_ANCHORCONTENT_ERR, ZoneIndexText(i));
      searchable = false;
    } else if (HasShortText(anchor)) {
      Record(IMG_SHORTANCHOR_WARN, ZoneIndexText(i));
    }
  }
  // The unused reference anchors are listed after the contents of all anchors.
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (zone.IsAnchorZone() && zone.GetAnchorInfo()->type == AT_REFERENCE && !IsReferencedAnchor(page, i))
      Record(IMG_UNUSEDANCHOR_WARN, ZoneIndexText(i));
  }
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (!zone.IsAnchorZone()) continue;
    const CAnchor& anchor = *zone.GetAnchorInfo();
    if (AsReadable(&anchor) && anchor.GetFlag(AnchorFlag::kHasRegExp) && anchor.GetFlag(AnchorFlag::kMismatch))
      Record(RE_NOMATCH_WARN, ZoneIndexText(i));
    if (anchor.type != AT_CHECK) continue;
    const SIZE drift = anchor.GetDrift(resolution);
    const SIZE limit = {resolution.cx / kCheckDriftParts, resolution.cy / kCheckDriftParts};
    const bool unbounded = drift.cx == CAnchor::kAutomaticDrift || drift.cy == CAnchor::kAutomaticDrift;
    if (unbounded || drift.cx > limit.cx || drift.cy > limit.cy) Record(IMG_ANCHORDRIFT_WARN, ZoneIndexText(i));
    if (!has_positional) Record(IMG_LONECHECKANCHOR_WARN, ZoneIndexText(i));
  }
  return searchable;
}

void CheckZoneStates(const CPage& page) {
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const FTE_ZONE_STATE state = page.UserZone(i)->FTEZoneState;
    if (state != FTE_OK) Record(ZONE_STATE_WARN, FindingInfo().ZoneIndex(i).Add("FTEZoneState", state).Get());
  }
}

// The anchors that a search tries: those that have not passed the check since they last changed, and that place the
// page rather than choose or confirm the template.
bool IsSearchedAnchor(const CAnchor& anchor) {
  return !anchor.GetFlag(AnchorFlag::kChecked) && anchor.type != AT_SELECTOR && anchor.type != AT_CHECK;
}

void KeepOnlySearchedAnchors(CFormTemplate& form_template) {
  std::erase_if(form_template.anchorZones, [](CZone* zone) {
    if (IsSearchedAnchor(*zone->GetAnchorInfo())) return false;
    zone->anchor.reset();
    return true;
  });
}

// Searches the template on its own page, as a search of a filled copy would read it, and records what its anchors
// show there. The search's own records are dropped when it ran.
RECERR TestSearch(const CPage& page) {
  CPage copy(&page, false);
  CFormTemplate form_template;
  RETURN_IF_FAILED(form_template.Init(&copy));
  KeepOnlySearchedAnchors(form_template);
  if (form_template.AnchorCount() == 0) return REC_OK;
  CFormTemplateCollection collection;
  RETURN_IF_FAILED(collection.AddTemplate(&form_template, true));
  const ErrorRecord before = ThreadError();
  MatchOutcome outcome;
  const RECERR searched = MatchTemplates(copy, collection, outcome, MatchScope::kAreasOnly);
  if (Failed(searched)) return searched;
  ThreadError() = before;
  (void)CheckTemplateAnchors(copy, collection, 0);
  return REC_OK;
}

}  // namespace

RECERR CheckFormTemplate(CPage& page) {
  if (page.UserZoneCount() == 0) return SetError(ZONE_NOTFOUND_ERR);
  SIZE size{}, resolution{};
  GetImgSize(page, II_BW, size);
  GetImgDPI(page, II_BW, resolution);
  const ZoneCensus census = CountZones(page, size);
  CheckSpread(page, census);
  const bool searchable = CheckAnchors(page, resolution, census.positional > 0);
  const RECERR result = searchable ? TestSearch(page) : REC_OK;
  CheckZoneStates(page);
  return result;
}

}  // namespace velmora
