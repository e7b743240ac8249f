// Finding a template's letter anchors on a filled page by their text: in a PDF page's own text, or in what the
// recognition of the areas around the anchors reads.
#pragma once

#include <velmora/errors.h>

#include <vector>

#include "geometry/transform/plane.h"

namespace velmora {

class CPage;
class CPageAnchorMng;

// Writes a pair for each anchor found, in anchor order: the centre of its matched letters on the template and on the
// page. The page's letters are replaced by those read. `recognised` is false for a PDF page with text, whose points
// are then in its text's coordinates; `last_found` is always false. IMG_ANCHORNOTFOUND_ERR without anchor letters; an
// anchor without letters counts as not found. With `force_recognition` a PDF page is read too.
RECERR RegisterFormPDF(bool force_recognition, CPage& page, const CPageAnchorMng& anchors,
                       std::vector<CTPoint>& template_points, std::vector<CTPoint>& page_points, int& found_count,
                       bool& recognised, bool& last_found);

}  // namespace velmora
