// What recognition read in the zones of a page whose fields were filled.
#pragma once

#include <velmora/recognition.h>

#include <string>

#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora::test {

// The trimmed text read in the OCR zone that came from user zone `zone`. The fills are ASCII: anything else comes
// out as '?', a wrong character.
inline std::string TextOfZone(CPage& page, int zone) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (page.OCRZone(i)->u_zone_ind != zone) continue;
    WCHAR* text = nullptr;
    int length = 0;
    if (kRecGetOCRZoneTextW(0, &page, i, &text, &length) != REC_OK || !text) return {};
    std::string read;
    for (const WCHAR* unit = text; *unit; ++unit) read.push_back(*unit < 0x80 ? static_cast<char>(*unit) : '?');
    kRecFree(text);
    const size_t first = read.find_first_not_of(" \r\n"), last = read.find_last_not_of(" \r\n");
    return first == std::string::npos ? std::string() : read.substr(first, last - first + 1);
  }
  return {};
}

}  // namespace velmora::test
