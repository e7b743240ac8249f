#pragma once

#include <cstdint>

namespace velmora {

// Reverses a line into display order, in place, while its Latin words and numbers stay readable. `length` is in units,
// or CHR_TERMINATED.
void TEST_ChrReverseArabic(char16_t* line, uint32_t length);

}  // namespace velmora
