// The lines that threshold files and configuration files share: a name, perhaps "*", perhaps "=", and a value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace velmora {

struct EntryLine {
  // Sets the setting (for a dotted name, in the global collection) or the tunable.
  RECERR Apply() const;

  std::string name;
  std::optional<std::string> value;
  bool watch = false;
  bool comment = false;
  bool open_quote = false;

  // For messages, with any password masked: the whole line, and the line as far as its value reaches.
  std::string shown;
  std::string shown_entry;
};

// The longest line that a reader takes as one.
inline constexpr size_t kLongestEntryLine = 1023;

// A line of more than kLongestEntryLine characters counts as several. Nothing, and no error recorded, when the file
// does not open.
std::optional<std::vector<EntryLine>> ReadEntryLines(const std::string& path);

// "name=value", both taken as they stand.
EntryLine EntryOfArgument(std::string_view argument);

}  // namespace velmora
