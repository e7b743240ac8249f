#include "core/tunables/dump_name.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

#include "core/tunables/scan.h"
#include "support/paths.h"
#include "support/text.h"

namespace velmora {
namespace {

std::atomic<unsigned> auto_number = 0;

std::string Padded(std::string_view text, size_t width) {
  return std::string(width - std::min(width, text.size()), '0').append(text);
}

// The text of the field that `pattern` starts with, behind its opening percent sign. Only a field is consumed.
std::optional<std::string> ParseDumpNameField(std::string_view& pattern, std::string_view stem, unsigned value) {
  std::string_view rest = pattern, prefix;
  unsigned number = 0;
  if (scan::Take(rest, '/')) {
    const size_t end = rest.find('/');
    if (end == rest.npos) return {};
    prefix = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    while (scan::Take(rest, '/')) ++number;
  }
  size_t width = 0;
  for (; !rest.empty() && IsAsciiDigit(static_cast<uint8_t>(rest[0])); rest.remove_prefix(1), ++width) {
    number = number * 10 + static_cast<unsigned>(rest[0] - '0');
  }
  unsigned counted = 0;
  while (scan::Take(rest, '+')) ++counted;
  // Each plus sign moves the counter on as it is read, whether or not the field then closes.
  const unsigned counter = counted ? auto_number.fetch_add(counted) : 0;
  const bool named = number == 0 && scan::Take(rest, '*');
  if (!scan::Take(rest, '%')) return {};
  pattern = rest;

  if (counted) value = counter;
  std::string text;
  if (prefix.empty() || value || width) {
    text = prefix;
    value += number;
  }
  if (named) return text + Padded(stem, width);
  return value || width ? text + Padded(std::to_string(value), width) : text;
}

}  // namespace

std::string ExpandDebugFileName(std::string_view pattern, std::string_view page_path, int page_number) {
  const std::string_view file = FileNameOf(page_path);
  const std::string_view stem = WithoutExtension(file);
  std::string name;
  for (char previous = 0; !pattern.empty();) {
    const char character = pattern[0];
    pattern.remove_prefix(1);
    if (character == '%') {
      name += ParseDumpNameField(pattern, stem, static_cast<unsigned>(page_number)).value_or("%");
    } else if (character != '*') {
      name += character;
    } else if (scan::Take(pattern, '/')) {
      name += page_path.substr(0, page_path.size() - file.size());
    } else {
      name += previous == '.' ? file.substr(std::min(file.size(), stem.size() + 1)) : stem;
    }
    previous = character;
  }
  return name;
}

}  // namespace velmora
