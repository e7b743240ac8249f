// What a template search knows about one anchor.
#pragma once

#include <velmora/errors.h>
#include <velmora/zones.h>

#include <optional>

#include "core/regex/pattern.h"

namespace velmora {

class CZone;

struct ANCHORDATA {
  CZone* zone = nullptr;                     // the anchor's zone in the template
  FILLINGMETHOD fillingMethod = FM_DEFAULT;  // of a text or barcode anchor
  int areaIndex = -1;                        // the recognition area that holds it
  std::optional<CPattern> pattern;           // finds its regular expression inside a text
  int zoneIndex = -1;
  RECERR checkStatus = REC_OK;  // the verdict of the template check
};

// Compiles an anchor's expression under the host's options. A failure leaves no pattern and is not recorded.
RECERR CompileAnchorPattern(std::u16string_view expression, std::optional<CPattern>* pattern);

}  // namespace velmora
