// The reading-order engine on the OCR zones that a page already has. A page with too many is left as it is. Its
// letters are given to the zones in which they lie.
#pragma once

namespace velmora {

class CPage;

// Zones that read as one are joined.
void DecompRendRayZones(CPage& page);
// Only their order changes.
void DecompRendPDFZones(CPage& page);

}  // namespace velmora
