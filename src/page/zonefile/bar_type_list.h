// Sets of barcode types as the comma-separated lists of zone files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "page/zones/bar_types.h"

namespace velmora {

std::string FormatBarTypes(BarTypeSet types);

// An item is the beginning, in any case, of a type's identifier or of one of its names. The first that is unknown or
// conflicts with those before it ends the list with an error; `types` then holds those before it.
RECERR ParseBarTypes(std::string_view list, BarTypeSet* types);

// The shorter names of the simple vocabulary; nothing when one is unknown.
std::optional<BarTypeSet> ParseSimpleBarTypes(std::string_view list);

}  // namespace velmora
