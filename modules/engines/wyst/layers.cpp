// Separating a page into layers for compression.
#include "engine/entries.h"
#include "support/error.h"

namespace velmora {

RECERR GetMrcLayersNew(CPage*, uint16_t, const RECT*, MrcLayers*) { return NotAvailable("MRC layers"); }

RECERR GetMrcMemLayers(CPage*, Bytes*) { return NotAvailable("MRC layers"); }

RECERR LoadMrcMemLayers(ByteSpan, CPage*) { return NotAvailable("MRC layers"); }

RECERR ConsolidateBG(CImage*, const CImage*) { return NotAvailable("MRC layers"); }

}  // namespace velmora
