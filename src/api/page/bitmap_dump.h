#pragma once

#include <velmora/image_types.h>

#include "support/log.h"

namespace velmora {

// One above the trace: bitmaps are large, so they are logged only on request.
inline constexpr LogLevel kBitmapLogLevel{7};

// Writes a host's bitmap into the log as Base64 text, run-length packed where that is shorter, so that a problem can be
// replayed from the log alone. Nothing happens below that level.
void DumpBitmapToLog(const uint8_t* pixels, const IMG_INFO& info) noexcept;

}  // namespace velmora
