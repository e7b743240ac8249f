// Whether a template's positional and reference anchors will work: each must be found exactly once in its search
// window of the template's own page, recognised as a search would recognise it.
#pragma once

#include <velmora/errors.h>

namespace velmora {

class CFormTemplateCollection;
class CPage;

// Records a warning for each anchor that is not found or found more than once, naming the zone and where the second
// occurrence lies on `page`. IMG_EMPTYANCHOR_ERR when an anchor's area holds no letters; PAGE_HANDLE_ERR without
// that template.
RECERR CheckTemplateAnchors(const CPage& page, CFormTemplateCollection& collection, int template_index);

}  // namespace velmora
