// What a template search knows about one anchor.
#pragma once

#include <velmora/errors.h>
#include <velmora/regex.h>
#include <velmora/zones.h>

#include <memory>
#include <string>

namespace velmora {

class CZone;

struct PatternDelete {
  void operator()(REE_HPATTERN pattern) const { RE_DeletePattern(pattern); }
};
using PatternPtr = std::unique_ptr<REE_PATTERNSTRUCT, PatternDelete>;

// A failure, which is not recorded, leaves no pattern.
RECERR CompileAnchorPattern(const std::u16string& expression, PatternPtr* pattern);

struct ANCHORDATA {
  CZone* zone = nullptr;                     // the anchor's zone in the template
  FILLINGMETHOD fillingMethod = FM_DEFAULT;  // of a text or barcode anchor
  int areaIndex = -1;                        // the recognition area that holds it
  PatternPtr pattern;                        // finds its regular expression inside a text
  int zoneIndex = -1;
  RECERR checkStatus = REC_OK;  // the verdict of the template check
};

}  // namespace velmora
