// The anchors of a template in the pixels of the page that is registered onto it.
#pragma once

namespace velmora {

class CFormTemplate;
class CPage;
class CPageAnchorMng;

// Scales the rectangles, bitmaps and letters of the template's anchors from its resolution to that of the page's
// black-and-white image, and gives them to `target`. A template without anchors leaves `target` as it is.
bool PrepareTemplateAnchors(const CFormTemplate& source, const CPage& page, CPageAnchorMng& target);

}  // namespace velmora
