// Moving the zones of a form template onto the content of a filled page.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CPage;

inline constexpr int kAllZones = -1;
inline constexpr int kDefaultPositionRange = 100;  // pixels, whatever the resolution

// Finds the one displacement that moves the user zone `zone` (kAllZones: all of them) onto the ink of the
// black-and-white image, at most `range` pixels each way (-1: the default), and moves the zones by it. Success also
// when none was found.
RECERR ImgAutoZonePosition(CPage& page, int zone = kAllZones, int range = kDefaultPositionRange);

// Moves the user zones, or with `ocr_zones` the OCR zones, all or only `zone`, keeping each rectangle at least a
// pixel inside the OCR image.
RECERR ShiftZoneLayouts(CPage& page, int zone, int dx, int dy, bool ocr_zones);

}  // namespace velmora
