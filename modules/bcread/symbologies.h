// Which barcode types the decoder reads, and the type of a code that it has read.
#pragma once

#include <ZXing/BarcodeFormat.h>
#include <ZXing/Result.h>

#include <optional>

#include "page/zones/bar_types.h"

namespace velmora::bcread {

// The types that this module can read. Enabling any other is an error.
BarTypeSet ReadableTypes();

// What the decoder must look for to find the codes of `enabled`.
ZXing::BarcodeFormats FormatsFor(BarTypeSet enabled);

// The enabled type that a decoded code belongs to, or none when the code is of no enabled type.
std::optional<BAR_TYPE> TypeOf(const ZXing::Result& code, BarTypeSet enabled);

}  // namespace velmora::bcread
