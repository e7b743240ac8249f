// The check of a template page: whether its zones and anchors suit the template search and registration.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

// Appends every finding to the thread's error list, each with its zone as XML attributes. The result says only
// whether the check could run: ZONE_NOTFOUND_ERR for a page without zones.
RECERR CheckFormTemplate(CPage& page);

}  // namespace velmora
