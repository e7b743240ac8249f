// Which barcode types the decoder reads, and the type of a code that it has read.
#pragma once

#include <ZXing/BarcodeFormat.h>
#include <ZXing/Result.h>

#include <optional>
#include <string>
#include <string_view>

#include "page/zones/bar_types.h"

namespace velmora::bcread {

// The types that this module can read. Enabling any other is an error.
BarTypeSet ReadableTypes();

// What the decoder must look for to find the codes of `enabled`.
ZXing::BarcodeFormats FormatsFor(BarTypeSet enabled);

// The enabled type that a decoded code belongs to, or none when the code is of no enabled type.
std::optional<BAR_TYPE> TypeOf(const ZXing::Result& code, BarTypeSet enabled);

// The pharmacode that a Code 39 symbol of six base-32 characters holds: "A" and nine digits, the last a check digit.
// None when the symbol is no such code.
std::optional<std::string> Code32Number(std::string_view code39);

}  // namespace velmora::bcread
