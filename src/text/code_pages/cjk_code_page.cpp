/*
 * Reads a code page from a text file in three parts: header lines up to "Ranges", byte ranges up
 * to "Codes", then the mappings. The header and the table are read separately. ReadHeader needs
 * only the beginning of most files, while Table parses the whole file on first use and keeps the
 * result for later calls. Lines that do not have the expected form are passed over, not reported.
 */
#include "text/code_pages/cjk_code_page.h"

#include <velmora/code_pages.h>

#include <charconv>
#include <optional>

#include "support/file.h"
#include "support/paths.h"
#include "support/text.h"
#include "text/utf16.h"

namespace velmora {
namespace {

constexpr size_t kMaxGroupBytes = 256;
constexpr size_t kMaxNameLength = CHR_CP_NAME_SIZE - 1;

// The lines of a file's sections, without comments and outer blanks.
class SectionReader {
 public:
  explicit SectionReader(std::string_view text) : rest_(text) {}

  // Nothing at the end of the file, and at the line that begins with `closing_word`.
  std::optional<std::string_view> NextLine(std::string_view closing_word = {}) {
    if (rest_.empty()) return std::nullopt;
    const std::string_view line = rest_.substr(0, rest_.find('\n'));
    // The last line may lack its line break, so the step is limited to what is left.
    rest_.remove_prefix(std::min(line.size() + 1, rest_.size()));
    const std::string_view content = Trim(line.substr(0, line.find(';')));
    closed_ = !closing_word.empty() && content.starts_with(closing_word);
    if (closed_) return std::nullopt;
    // A blank line or a mere comment gives an empty text, not nothing, so the callers' loops go on
    // past it.
    return content;
  }

  // Whether the last NextLine stopped at its closing word rather than at the end.
  bool Closed() const { return closed_; }

 private:
  std::string_view rest_;
  bool closed_ = false;
};

std::optional<std::string_view> ValueOf(std::string_view line, std::string_view key) {
  if (!line.starts_with(key)) return std::nullopt;
  const std::string_view value = Trim(line.substr(key.size()));
  // The equals sign may be missing: `Name = "A"` and `Name "A"` both give `"A"`.
  return value.starts_with('=') ? Trim(value.substr(1)) : value;
}

std::string_view NameIn(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value.substr(0, kMaxNameLength);
}

void ReadHeaderLine(std::string_view line, CJKCodepage::Header& header) {
  if (const auto name = ValueOf(line, "Name")) header.name = NameIn(*name);
  if (const auto description = ValueOf(line, "Description")) header.description = NameIn(*description);
  if (const auto digits = ValueOf(line, "MSID")) {
    uint32_t id = 0;
    // Trailing characters make the number invalid: at "93x" the parser stops before the end and
    // ms_id keeps its value.
    if (std::from_chars(digits->begin(), digits->end(), id).ptr == digits->end()) header.ms_id = id;
  }
}

std::optional<std::string> BytesOfGroup(std::string_view digits) {
  std::string bytes;
  bool high_half = true;
  for (const char& digit : digits) {
    if (digit == ' ' || digit == '\t') continue;
    uint8_t value = 0;
    if (std::from_chars(&digit, &digit + 1, value, 16).ec != std::errc()) return std::nullopt;
    if (high_half) {
      bytes += static_cast<char>(value << 4);
    } else {
      bytes.back() = static_cast<char>(bytes.back() | value);
    }
    high_half = !high_half;
  }
  // An odd number of digits leaves a byte half filled, and the group is refused. Blanks do not
  // matter: "81 4 0" is read as 0x81, 0x40.
  if (!high_half || bytes.size() > kMaxGroupBytes) return std::nullopt;
  return bytes;
}

// The byte groups in angle brackets; none when one is invalid.
void ReadGroups(std::string_view line, std::vector<std::string>& groups) {
  groups.clear();
  for (size_t start = line.find('<'); start != std::string_view::npos;) {
    const size_t end = line.find('>', start);
    auto bytes = end == std::string_view::npos ? std::nullopt : BytesOfGroup(line.substr(start + 1, end - start - 1));
    // One bad group drops the whole line, since AddCodes tells the kind of a line by the number of
    // its groups.
    if (!bytes) return groups.clear();
    groups.push_back(std::move(*bytes));
    start = line.find('<', end);
  }
}

// Big-endian; empty for an odd number of bytes.
std::u16string UnitsOfGroup(std::string_view bytes) {
  std::u16string units;
  if (bytes.size() % 2 != 0) return units;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]));
  }
  return units;
}

// The two codes may differ only in their last byte. From 81 40 to 81 42 with U+4E00, the codes get
// U+4E00, U+4E01 and U+4E02; of a longer text only the last character counts up.
void AddRun(CJKCodeSpaceTable& table, std::string bytes, std::string_view last, std::u16string units) {
  if (bytes.empty() || bytes.size() != last.size() || !bytes.starts_with(last.substr(0, last.size() - 1))) return;
  // An int, because a byte would wrap after 0xFF and the loop would not end.
  for (int byte = static_cast<uint8_t>(bytes.back()); byte <= static_cast<uint8_t>(last.back()); ++byte) {
    bytes.back() = static_cast<char>(byte);
    table.AddMapping(bytes, units);
    const char32_t next = TakeLastCharacter(units) + 1;
    if (next > kLastCodePoint) return;
    AppendUtf16(units, next);
  }
}

void AddCodes(CJKCodeSpaceTable& table, bool algorithmic, const std::vector<std::string>& groups) {
  const std::u16string units = groups.empty() ? u"" : UnitsOfGroup(groups.back());
  if (units.empty()) return;
  if (algorithmic) {
    // The line has its third and fourth group in the opposite order to the parameters.
    if (groups.size() == 5) table.AddLinearRange(groups[0], groups[1], groups[3], groups[2], units);
  } else if (groups.size() == 2) {
    table.AddMapping(groups[0], units);
  } else if (groups.size() == 3) {
    AddRun(table, groups[0], groups[1], units);
  }
}

// The three loops share one reader, so the parts must come in this order. Without a "Ranges" line
// the first loop consumes the file and the table stays empty.
CJKCodeSpaceTable ReadTable(std::string_view text) {
  CJKCodeSpaceTable table;
  SectionReader reader(text);
  std::vector<std::string> groups;
  while (reader.NextLine("Ranges")) continue;
  while (const auto line = reader.NextLine("Codes")) {
    ReadGroups(*line, groups);
    if (groups.size() == 2) table.AddRange(groups[0], groups[1]);
  }
  while (const auto line = reader.NextLine()) {
    ReadGroups(*line, groups);
    AddCodes(table, line->find("in") != std::string_view::npos, groups);
  }
  table.Finish();
  return table;
}

}  // namespace

bool CJKCodepage::ReadHeader(Header& header) const {
  const SavedError saved;
  std::string start;
  if (Failed(ReadFileStart(path_, kHeaderWindowBytes, &start))) return false;
  return ReadHeader(start, header);
}

bool CJKCodepage::ReadHeader(std::string_view start, Header& header) const {
  // The library reads every header when it starts, and the tables that follow them are large and packed in an
  // archive: the header is read from the file's beginning, and from the whole file only when it is longer.
  if (ReadHeaderLines(start, header) || start.size() < kHeaderWindowBytes) return true;
  const SavedError saved;
  std::string text;
  if (Failed(ReadWholeFile(path_, &text))) return false;
  // ReadHeaderLines resets the header first, so nothing of the shortened first pass remains.
  ReadHeaderLines(text, header);
  return true;
}

bool CJKCodepage::ReadHeaderLines(std::string_view text, Header& header) const {
  header = {};
  // The file's name stands in for a name or description that the header does not give.
  header.name = header.description = WithoutExtension(FileNameOf(path_)).substr(0, kMaxNameLength);
  SectionReader reader(text);
  while (const auto line = reader.NextLine("Ranges")) ReadHeaderLine(*line, header);
  return reader.Closed();
}

const CJKCodeSpaceTable& CJKCodepage::Table() const {
  // Pairs with the release store below: a thread that sees true also sees the finished table,
  // without the lock.
  if (loaded_.load(std::memory_order_acquire)) return table_;
  static const CJKCodeSpaceTable empty;
  const std::lock_guard lock(lock_);
  // Another thread may have loaded the table while this one waited for the lock.
  if (loaded_) return table_;
  // The callers are C functions, which no exception may leave.
  try {
    std::string text;
    // loaded_ stays false after a failure, so the next call tries again.
    if (Failed(ReadWholeFile(path_, &text))) return empty;
    table_ = ReadTable(text);
  } catch (...) {
    CodeOfCurrentException();
    return empty;
  }
  loaded_.store(true, std::memory_order_release);
  return table_;
}

}  // namespace velmora
