// The reading order of a page that shows most of its text turned a quarter, as a PDF page whose text runs up or down
// the sheet: its zones are read as they stand once that text is turned upright.
#pragma once

#include <velmora/image_types.h>

#include <optional>
#include <vector>

#include "layout/order/reading_order.h"

namespace velmora {

class CPage;

// The quarter turn that sets the page's text upright, when more of it reads up or down the page than across.
std::optional<IMG_ROTATE> UprightTurn(const CPage& page);

// The order of `DecompDetectReadingOrder`, found on the page turned by `turn`.
std::vector<int> DecompDetectTurnedReadingOrder(CPage& page, bool engine_frames, ReadingMode mode, IMG_ROTATE turn);

}  // namespace velmora
