// The text form of array tunables (docs/tunables.md).
#pragma once

#include "core/tunables/array_tunable.h"

namespace velmora {

// False, with the array unchanged, for a text that cannot be read or does not fit.
bool ParseArrayText(std::string_view text, const ArrayType& type, ARRAY& array);

std::string FormatArrayText(const ARRAY& array, const ArrayType& type);

}  // namespace velmora
