// Reading UNLV zone files into the user zones of a page, through the list tunable _Window.
#pragma once

#include <velmora/test_tools.h>
#include <velmora/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testtools {

// One rectangle of a zone file, as _Window keeps it: right and bottom exclusive, in the current image.
struct UnlvRecord {
  int32_t left, top, right, bottom;
  int32_t kind;  // a character code in the low byte
  int32_t zone;
  int32_t module;
};
static_assert(sizeof(UnlvRecord) == 28);

// The records and zone names of a file's lines, up to a line that cannot be read.
struct UnlvFile {
  std::vector<UnlvRecord> records;
  std::vector<std::string> names;  // one for each zone line, empty when the line names none
  bool readable = true;
};
UnlvFile ParseUnlvZones(std::string_view text);

// read_UNLV_zones: with a file name the file replaces _Window; without one _Window is used as it stands. Then, unless
// the page is null, _Window becomes the page's user zones.

}  // namespace velmora::testtools
