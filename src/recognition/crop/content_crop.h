// Cropping a page to what it shows, and whitening the scanner's border around it. The content is found by zoning the
// page with settings of its own; both leave the page without zones, lines and frames.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// The content in current-image coordinates: the margins that the Zelto engine finds, or the union of the zones and
// frames. ZONE_NOTFOUND_WARN, with `found` false, for a page without content.
RECERR GetContentRect(CPage& page, bool& found, RECT& content);

enum AutoCropFlag : unsigned { kPaintCropMargins = 1 };

// Crops the current image to its content with margins around it, which kPaintCropMargins paints white.
RECERR AutoCropImg(CPage& page, int margin_x, int margin_y, unsigned flags);

// Auto-crop with the margins of a preset: 1 wide, 2 wider, any other narrow; the margins are painted.
RECERR DoAutoCrop(CPage& page, int mode);

// Whitens what lies outside the content within `border` pixels of the image's edges. API_PARAMETER_ERR for a border of
// 0, IMG_NOIMAGE_ERR without a current image.
RECERR RemoveBorders(CPage& page, unsigned border);

}  // namespace velmora
