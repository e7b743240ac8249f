// Where the zones of a registered page go when anchors decide it: the anchor zones show where their anchors were
// found, and a zone tied to reference anchors keeps its offset from them rather than follow the page's transform.
#pragma once

#include <velmora/errors.h>
#include <velmora/types.h>

namespace velmora {

class CMatchTemplate;
class CPage;
class CTransform;
class CZone;

// The page's anchor zones take the rectangles of the words found for their anchors, mapped page to template.
void StoreFoundAnchorRects(CPage& page, const CMatchTemplate& result, const CTransform& transform);

// The rectangle of zone `zone_index` (`rect` on the template) placed by its reference anchors. A zone whose reference
// anchor was not found is left unread and mapped by the transform alone, as is one whose anchor has no entry.
RECERR PlaceZoneByRefAnchors(CPage& page, const CMatchTemplate& result, const CZone& zone, int zone_index,
                             const RECT& rect, const CTransform& transform, RECT* placed);

}  // namespace velmora
