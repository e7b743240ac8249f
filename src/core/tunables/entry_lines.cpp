#include "core/tunables/entry_lines.h"

#include "core/settings/access.h"
#include "core/tunables/by_name.h"
#include "core/tunables/scan.h"
#include "support/file.h"
#include "support/text.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

// Where the value ends: at a comment that is neither quoted nor escaped. Nothing when a quote is left open.
std::optional<size_t> ValueLength(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && text[i - 1] == '\\') continue;
    if (text[i] == ';' || text[i] == '#') return i;
    if (text[i] == '"' && (i = text.find('"', i + 1)) == std::string_view::npos) return std::nullopt;
  }
  return text.size();
}

void Mask(EntryLine& line, std::string_view harmless) {
  line.shown = line.shown_entry = std::string(harmless) + kSecretMask;
}

// A password that has been commented out is a password still.
EntryLine CommentLine(std::string_view text) {
  EntryLine line{.comment = true, .shown = std::string(text)};
  if (IsPasswordName(text)) Mask(line, "# ");
  return line;
}

EntryLine ParseLine(std::string_view text) {
  std::string_view rest = text;
  scan::Skip(rest);
  if (rest.empty() || rest.front() == '#' || rest.front() == ';') return CommentLine(text);

  EntryLine line{.name = std::string(scan::TakeUntil(rest, " \t\r\n=*")), .shown = std::string(text)};
  scan::Skip(rest);
  line.watch = scan::Take(rest, '*');
  scan::Skip(rest);
  const bool assigns = scan::Take(rest, '=');
  scan::Skip(rest);
  const std::optional<size_t> length = ValueLength(rest);
  line.open_quote = !length;
  const std::string_view value = Trim(rest.substr(0, length.value_or(rest.size())));
  if (assigns || !value.empty()) line.value = value;
  line.shown_entry = Trim(text.substr(0, text.size() - rest.size() + value.size()));
  if (IsSecretKey(line.name)) Mask(line, line.name + " = ");
  return line;
}

}  // namespace

RECERR EntryLine::Apply() const {
  const char* text = value ? value->c_str() : nullptr;
  if (name.find('.') == std::string::npos) {
    return set_value(name.c_str(), text, name.size(), watch) ? REC_OK : API_SETTINGS_ERR;
  }
  try {
    const ScopedCollection collection(kGlobalCollection);
    SetSymbolic(NodeOfKey(name), text);
    return REC_OK;
  } catch (const RECERR refusal) {
    return refusal;
  }
}

std::optional<std::vector<EntryLine>> ReadEntryLines(const std::string& path) {
  std::string content;
  if (const SavedError unchanged; Failed(ReadWholeFile(path, &content))) return std::nullopt;
  std::vector<EntryLine> lines;
  for (std::string_view rest = content; !rest.empty(); scan::Take(rest, '\n')) {
    const std::string_view whole = scan::TakeUntil(rest, "\n");
    const size_t first = lines.size();
    for (size_t start = 0; start < whole.size(); start += kLongestEntryLine) {
      lines.push_back(ParseLine(whole.substr(start, kLongestEntryLine)));
      if (start > 0 && lines[first].shown.ends_with(kSecretMask)) Mask(lines.back(), "");
    }
  }
  return lines;
}

EntryLine EntryOfArgument(std::string_view argument) {
  const size_t equals = argument.find('=');
  EntryLine line{.name = std::string(argument.substr(0, equals)), .value = std::string(argument.substr(equals + 1))};
  line.shown = line.shown_entry = argument;
  if (IsSecretKey(line.name)) Mask(line, line.name + "=");
  return line;
}

}  // namespace velmora
