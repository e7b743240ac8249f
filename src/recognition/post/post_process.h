// Turns what the engines have read into the page's final text.
#pragma once

#include <velmora/errors.h>

namespace velmora {

class CPage;

// Checks, flags and orders the page's letters. NO_TXT_WARN when it has none.
RECERR OcrMainPostprocess(CPage& page);

bool IsFullPostProcDisabled();

}  // namespace velmora
