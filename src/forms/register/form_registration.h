// Registering a filled form onto the template applied to it, by the template's bitmap or letter anchors.
#pragma once

#include <velmora/errors.h>

namespace velmora {

class CPage;
class CPageAnchorMng;

// Finds the anchors on the page and makes the page's zones, which are the template's, lie over its fields.
// IMG_FEWANCHORS_WARN when fewer than three anchors and not all were used; ZONE_NOTFOUND_WARN for a template without
// anchors on a page without zones, which then gets one ignore zone over the whole image; IMG_ANCHORNOTFOUND_ERR when
// the page cannot be registered. After a failure of the search or of the registration the page has no zones.
RECERR RegisterFormApi(CPage& page, const CPageAnchorMng& anchors);

}  // namespace velmora
