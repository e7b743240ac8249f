// Making a page image fit the template it is registered onto: warped whole by the registration transform, or only
// turned upright by shear passes, with the rest of the transform handed back for the zones.
#pragma once

#include <velmora/errors.h>

namespace velmora {

class CPage;
class CTransform;

// `transform` maps page to template.
//
// A warp (`shear_only` false) changes `transform`, and with `zone_part` shrinks the canvas so that the template's
// zones, mapped by `zone_part`, stay on the image; `image_part` and `zone_part` are then updated for that shrink.
// `rest` is not touched.
//
// A shear rotation (`shear_only` true) reads `transform`, turns the image by its rotation, gives the remainder in
// `rest` and the rotation applied in `image_part`. IMG_TRANSFORM_ERR when the transform turns or shears too much for
// it.
RECERR TransformPageImage(bool shear_only, CPage& page, CTransform& transform, CTransform& rest, CTransform* image_part,
                          CTransform* zone_part);

}  // namespace velmora
