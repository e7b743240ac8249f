// Finding a template's bitmap anchors on a filled page: one after the other, each found anchor refining the transform
// that predicts where, and at what scale, the next one lies.
#pragma once

#include <velmora/types.h>

#include <vector>

#include "geometry/transform/plane.h"

namespace velmora {

class CImage;
class CPage;
class CPageAnchorMng;

// Writes a pair for each anchor found, in anchor order: the centre of its template rectangle and of the area where it
// was found. Always REC_OK; `recognised` becomes true and `last_found` tells whether the last anchor searched was
// found. An anchor without a bitmap counts as not found.
RECERR RegisterFormBitmap(CPage& page, const CPageAnchorMng& anchors, std::vector<CTPoint>& template_points,
                          std::vector<CTPoint>& page_points, int& found_count, bool& recognised, bool& last_found);

struct ScaledAnchorMatch {
  POINT position = {0, 0};  // of the pattern's top-left corner on the page
  int score = kNotFound;    // per mille
  static constexpr int kNotFound = -1;
};

// The best place of the pattern, scaled by `scale_percent`, inside `window` of the page image, by its runs.
ScaledAnchorMatch FindScaledAnchor(const CImage& page, const RECT& window, const CImage& pattern, int scale_percent);

}  // namespace velmora
