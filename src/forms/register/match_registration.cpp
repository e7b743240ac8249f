#include "forms/register/match_registration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/settings/keys/form.h"
#include "core/settings/keys/form_registration.h"
#include "engine/form/form_cleanup.h"
#include "forms/match/match_template.h"
#include "forms/register/page_transformation.h"
#include "forms/register/zone_placement.h"
#include "forms/register/zone_rect_limits.h"
#include "forms/template/form_template.h"
#include "geometry/transform/transform.h"
#include "image/image.h"
#include "layout/decomp/decomp.h"
#include "layout/fit/fit_zones.h"
#include "layout/position/form_zone_position.h"
#include "layout/tables/ng_search.h"
#include "page/anchors/anchor.h"
#include "page/images/page_geometry.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "preprocess/enhance/page_colors.h"
#include "recognition/zoning/extra_zones.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr double kSideToleranceX = 0.05;  // parts of the width by which the top and bottom sides may differ
constexpr double kSideToleranceY = 0.03;  // and of the height for the left and right sides
constexpr unsigned kLayoutFlags = kKeepFieldCoords | kRescaleField | kRescaleTable;
constexpr RECT kOffTheImage = {0, 0, 1, 1};

// The anchor zones that the search placed keep the places where their anchors were found.
bool IsPlacedAnchorZone(const CZone& zone) {
  if (!zone.IsAnchorZone()) return false;
  const ANCHOR_TYPE role = zone.anchor->type;
  return role == AT_POSITIONAL || role == AT_SELECTOR || role == AT_REFERENCE;
}

struct ZoneMapping {
  CPage& page;
  const CMatchTemplate& match;
  const CTransform& transform;
  SIZE size, dpi;
  RECERR outside = REC_OK;

  // Pulls a mapped rectangle onto the image; one too far off becomes a pixel at the corner.
  void Limit(RECT& rect) {
    if (LimitZoneRect(&rect, dpi.cx, dpi.cy, size.cx, size.cy) == ZONE_OUTOFTHEIMAGE_ERR) {
      outside = ZONE_OUTOFTHEIMAGE_ERR;
      rect = kOffTheImage;
    }
  }

  std::vector<RECT> MapZone(const CZone& zone) {
    std::vector<RECT> rects(zone.Rects().begin(), zone.Rects().end());
    for (size_t k = 0; k < rects.size(); ++k) {
      MapRectCorners(&transform, &rects[k]);
      const bool was_outside = LimitZoneRect(&rects[k], dpi.cx, dpi.cy, size.cx, size.cy) == ZONE_OUTOFTHEIMAGE_ERR;
      if (was_outside) {
        outside = ZONE_OUTOFTHEIMAGE_ERR;
        rects[k] = kOffTheImage;
      } else if (k > 0 && zone.fm != FM_OMR) {
        // The rectangles of a zone stack downward; a mapping must not let one reach up into the one above.
        rects[k].top = std::max(rects[k].top, rects[k - 1].bottom);
      }
    }
    return rects;
  }

  std::vector<RECT> PlaceZone(const CZone& zone, int index) {
    std::vector<RECT> rects(zone.Rects().begin(), zone.Rects().end());
    for (RECT& rect : rects) {
      RECT placed = rect;
      PlaceZoneByRefAnchors(page, match, zone, index, rect, transform, &placed);
      rect = placed;
      Limit(rect);
    }
    return rects;
  }
};

// Moves the zones by the transform, all but those tied to reference anchors and the anchor zones that the search
// placed. A layout that cannot be set ends the registration.
RECERR MapPlainZones(ZoneMapping& mapping) {
  CPage& page = mapping.page;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (zone.refAnchorMode != RAM_NONE || IsPlacedAnchorZone(zone)) continue;
    if (!page.SetUserZoneLayout(i, mapping.MapZone(zone), kLayoutFlags) && LastError() != REC_OK) {
      return LastError();
    }
  }
  return REC_OK;
}

// Places the zones tied to reference anchors from where those anchors were found.
RECERR PlaceReferencedZones(ZoneMapping& mapping) {
  CPage& page = mapping.page;
  RECERR result = REC_OK;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (zone.refAnchorMode == RAM_NONE || IsPlacedAnchorZone(zone)) continue;
    if (!page.SetUserZoneLayout(i, mapping.PlaceZone(zone, i), kLayoutFlags) && LastError() != REC_OK) {
      result = LastError();
    }
  }
  return result;
}

// The rule lines that the clean-ups take out of the page's list come back; those still there are not doubled.
void RestoreLines(CPage& page, const std::vector<RLINE>& saved) {
  for (size_t k = 0; k < saved.size(); ++k) {
    const std::span<RLINE> present = page.Lines();
    const bool kept = std::ranges::any_of(
        present, [&](const RLINE& line) { return std::memcmp(&line, &saved[k], sizeof(RLINE)) == 0; });
    if (!kept) page.InsertLine(std::min(static_cast<int>(k), page.LineCount()), saved[k]);
  }
}

// Gives every table zone its grid, from the page's letters when the template asks for them.
RECERR FindZoneTables(CPage& page) {
  RECERR result = REC_OK;
  const bool from_letters =
      (sts_FormUseLettersFullPage || sts_FormUseLettersForRecognition) && page.GetLetters().Count() > 0;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    if (page.UserZone(i)->type != ZT_TABLE) continue;
    if (!from_letters) {
      DecompTableInUserZone(page, i);
      continue;
    }
    const int n = page.OCRZoneCount();
    if (n == 0) page.FreeOCRZoneBuffer();
    if (!page.InsertOCRZone(n, *page.UserZone(i))) return LastError();
    result = DecompFindNonGriddedTables(page, n, SearchMode::kRefine);
    if (const CTable* table = page.GetTableInfoFromOCRZone(n)) {
      auto copy = std::make_unique<CTable>(*table);
      if (page.AttachTable2UserZone(i, copy.get())) copy.release();
    }
    if (n == 0) {
      page.FreeOCRZoneBuffer();
    } else {
      page.DeleteOCRZone(n);
    }
  }
  return result;
}

struct CleanUpResult {
  RECERR code = REC_OK;
  bool ended = false;  // the hand-print detection failed, and nothing more is done
};

CleanUpResult RunCleanUps(CPage& page, RECERR result, int dropout_zone) {
  const bool position_zones = form_apply_formzoneposition != 0 && dropout_zone < 0;
  if (result == REC_OK && position_zones) {
    ImgFormZonePosition(page);
    ImgFormRemoveLines(page);
  }
  if (form_page_handwr == 1) {
    for (int i = 0; i < page.UserZoneCount(); ++i) {
      const CZone& zone = *page.UserZone(i);
      if (zone.type == ZT_FLOW && zone.fm == FM_DEFAULT) page.SetUserZoneFM(i, FM_AUTO_HAND);
    }
    if (HasAutoHandUserZone(page)) {
      // Its success must not hide a failure of the registration before it.
      if (const RECERR found = ZoneDetectAutoHandwriteneZones(page, false, position_zones); found != REC_OK)
        return {SetError(found), true};
    }
  }
  if (result == REC_OK && form_apply_adjustzones != 0) result = FitUserZonesToContent(page);
  return {result, false};
}

}  // namespace

bool HasEqualOppositeSides(const CTransform& transform, SIZE size, double tolerance_x, double tolerance_y) {
  const double w = size.cx, h = size.cy;
  const CTPoint q0 = transform.XY2UV(CTPoint(0, 0)), q1 = transform.XY2UV(CTPoint(w, 0));
  const CTPoint q2 = transform.XY2UV(CTPoint(0, h)), q3 = transform.XY2UV(CTPoint(w, h));
  const double top = PointDistance(q0, q1), bottom = PointDistance(q2, q3);
  const double left = PointDistance(q0, q2), right = PointDistance(q1, q3);
  return std::abs(top - bottom) < tolerance_x * w && std::abs(left - right) < tolerance_y * h;
}

RECERR RegisterFormMatch(CPage& page, CMatchTemplate& match) {
  const CFormTemplateMatching* entry = match.collection ? match.collection->Template(match.templateIndex) : nullptr;
  if (!entry || !match.m_pTransform || !match.m_pTransformZone) return IMG_MATCHHANDLE_ERR;
  if (match.anchorsUsed + match.altCount + entry->selectorCount == 0) return IMG_NOANCHORS_ERR;

  CTransform transform = *match.m_pTransform;
  CTransform image_part, zone_rest;
  const bool textual = page.isTextualPdf();
  SIZE current_size{};
  GetImgSize(page, II_CURRENT, current_size);
  bool shear_only = false;
  if (QTM_transform_ver == 0 || HasEqualOppositeSides(transform, current_size, kSideToleranceX, kSideToleranceY)) {
    shear_only = !page.Has(PageFlag::kCameraImage);
  }
  if (!textual) {
    if (img_apply_trafo_image == 1) shear_only = true;
    if (!shear_only) {
      image_part = transform;
      // The fit was made on the black-and-white image, the warp works on the current one.
      CTransform enhancement;
      enhancement.Stretch(static_cast<double>(page.GetEnhRatePre2Ocr()), 0, 0);
      transform = (Invert(enhancement) * transform) * enhancement;
    }
    const RECERR changed =
        TransformPageImage(shear_only, page, transform, zone_rest, &image_part, match.m_pTransformZone.get());
    if (changed != REC_OK) return changed;
    transform = zone_rest;
  }
  transform = *match.m_pTransformZone * transform;
  *match.m_pTransform = image_part;
  *match.m_pTransformZone = transform;

  ZoneMapping mapping{page, match, transform, {}, {}};
  GetImgSize(page, II_BW, mapping.size);
  GetImgDPI(page, II_BW, mapping.dpi);
  RECERR placement = REC_OK;
  if (!(transform.IsIdentity() && entry->selectorCount + match.altCount < 1)) {
    StoreFoundAnchorRects(page, match, image_part);
    if (const RECERR unset = MapPlainZones(mapping); unset != REC_OK) return unset;
    placement = PlaceReferencedZones(mapping);
  }
  RECERR result = placement;
  if (placement == REC_OK && !textual && match.registrationValue >= 0) {
    GrayWeights weights;
    const CZone* dropout = page.UserZone(match.registrationValue);
    if (dropout) result = ImgDetectDropoutColorWeights(page, II_BW, &dropout->rect, &weights);
  }
  if (!page.CreateImage(II_BW)) result = GetImgErrorCode();
  const std::vector<RLINE> lines(page.Lines().begin(), page.Lines().end());
  const CleanUpResult cleaned = RunCleanUps(page, result, match.registrationValue);
  if (cleaned.ended) return cleaned.code;
  result = cleaned.code;
  RestoreLines(page, lines);
  if (result == REC_OK) result = FindZoneTables(page);

  // The warning about few anchors must not hide a failure or a zone that fell off the image.
  if (Failed(result)) return result;
  if (Failed(mapping.outside)) return mapping.outside;
  if (match.anchorsUsed < 2 && match.altCount == 0) return IMG_TOOFEWANCHORS_WARN;
  return result;
}

}  // namespace velmora
