#pragma once

#include <velmora/settings.h>

namespace velmora {

// For batches, not for hosts: ties a page to its document's data, which the page does not own.
RECERR kRecSetDocData(HPAGE hPage, HDOCDATA hDD);

}  // namespace velmora
