// Warping a page, and reaching into its original image.
#pragma once

#include <velmora/errors.h>

#include <span>
#include <vector>

#include "geometry/transform/transform.h"

namespace velmora {

class CPage;

// These replace the current image, and drop the zones and images that came from it. A null size is the present one.
// `map` leads from the new image to the old, and `matrix` from the old to the new.
bool Image3DTransformT(CPage& page, const RECT* rect, const CTransform& map);
RECERR Img3DDeskew(CPage& page, const SIZE* size, const double* matrix, bool keep_user_zones);
RECERR Image3DTransformP(CPage& page, const SIZE* size, std::span<const POINT> original,
                         std::span<const POINT> transformed);

// The quadrilateral of the original image that a rectangle of the current image shows; nothing happens when the page
// has no original of its own. The data are the bytes of its rows, one after the other.
RECERR ImageClearOriginalArea(CPage& page, const RECT& rect);
RECERR ImageGetOriginalArea(const CPage& page, const RECT& rect, std::vector<uint8_t>& data);
RECERR ImagePutOriginalArea(CPage& page, const RECT& rect, std::span<const uint8_t> data);

}  // namespace velmora
