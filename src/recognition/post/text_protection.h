#pragma once

#include <velmora/errors.h>

namespace velmora {

class CPage;

// Reduces the letters of a page whose text may not be copied to lower-case words, which can still be searched, and
// then gives TXT_PROTECTED_WARN.
RECERR ApplyTextProtection(CPage& page);

}  // namespace velmora
