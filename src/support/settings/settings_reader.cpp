/*
 * Loads settings text into a tree in two passes. The first splits every line into words and a
 * value and turns it into an entry, building the records of declarations but leaving the tree
 * alone, so a syntax error anywhere changes nothing. The second applies the entries in the order
 * of the text, which is why a declaration must stand before the lines that give its key a value.
 * Errors end the second pass at once, while warnings let it go on.
 */
#include <cctype>

#include "support/file.h"
#include "support/log.h"
#include "support/settings/settings_file.h"
#include "support/settings/value_text.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// An array may be declared longer than its text spells out only up to this size.
constexpr size_t kMaxSparseArray = 4096;

// A line is some words, perhaps followed by "=" and a value.
struct Line {
  std::vector<std::string> words;
  // Absent without an equals sign, but present and empty for a line such as "key =", which sets an
  // empty text.
  std::optional<std::string> value;
};

// Takes what follows a backslash. A letter's position in the first string picks the character from
// the second: n is at 2, which gives a line feed. Otherwise x and exactly two digits are needed:
// x41 is parsed as 0x41 and gives 'A'.
std::optional<char> TakeEscape(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  if (const size_t known = std::string_view("\\\"nrt").find(text.front()); known != std::string_view::npos) {
    text.remove_prefix(1);
    return "\\\"\n\r\t"[known];
  }
  if (text.size() < 3 || text.front() != 'x') return std::nullopt;
  const std::optional<int> code = ParseNumber<int>(Format("0%s", text.substr(0, 3)));
  text.remove_prefix(3);
  return code ? std::optional(static_cast<char>(*code)) : std::nullopt;
}

// A quoted text, or else everything before the first of `stops`.
std::optional<std::string> TakeText(std::string_view& text, std::string_view stops) {
  // Only a quote at the very start opens a quoted text. In a bare one, quotes and backslashes are
  // ordinary characters, so C:\new needs no escapes.
  if (!text.starts_with('"')) {
    const std::string_view bare = text.substr(0, text.find_first_of(stops));
    text.remove_prefix(bare.size());
    return std::string(Trim(bare));
  }
  std::string unquoted;
  for (text.remove_prefix(1); !text.empty();) {
    std::optional<char> character = text.front();
    text.remove_prefix(1);
    // Tested before escapes are resolved, so a quote that comes from an escape is kept as text and
    // does not end it.
    if (character == '"') return unquoted;
    if (character == '\\') character = TakeEscape(text);
    if (!character) break;
    unquoted += *character;
  }
  return std::nullopt;
}

// Also trims the caller's view, so that after a false result the front is the first character of
// the next word or the equals sign.
bool AtEnd(std::string_view& text) {
  text = Trim(text);
  return text.empty() || text.front() == '#';
}

std::optional<Line> SplitLine(std::string_view text) {
  Line line;
  if (Trim(text).starts_with(';')) return line;
  while (!AtEnd(text) && text.front() != '=') {
    std::optional<std::string> word = TakeText(text, " \t=#");
    if (!word) return std::nullopt;
    line.words.push_back(std::move(*word));
  }
  if (AtEnd(text)) return line;
  text = Trim(text.substr(1));
  line.value = TakeText(text, "#");
  // Refuses leftovers after a quoted value, as in key = "a" b, and a value without a key. A bare
  // value runs up to the #, so key = a = b # note gives "a = b".
  if (!line.value || !AtEnd(text) || line.words.empty()) return std::nullopt;
  return line;
}

std::optional<STSTYPES> TypeOfWord(std::string_view word) {
  // Stops before STS_REFERENCE, so a file cannot declare a reference.
  for (int type = STS_ENUM; type < STS_REFERENCE; ++type) {
    if (TypeWord(static_cast<STSTYPES>(type)) == word) return static_cast<STSTYPES>(type);
  }
  return std::nullopt;
}

template <class Element>
std::unique_ptr<CBaseSettingData> NewArray(STSTYPES type, unsigned flags, size_t size, const CEnumType& names,
                                           const std::string& default_text) {
  // The size comes from the text, so it is bounded before anything of that size is allocated. With
  // a default text of 300 characters, 4096 elements pass and 5000 do not. A negative size has
  // become a huge unsigned number by now and is refused too.
  if (size > std::max(kMaxSparseArray, default_text.size())) return nullptr;
  auto defaults = ParseArray<Element>(default_text, size, type, names);
  return defaults ? std::make_unique<CArraySettingData<Element>>(flags, std::move(*defaults), type, names) : nullptr;
}

std::unique_ptr<CBaseSettingData> NewRecord(STSTYPES type, unsigned flags, size_t size, const CEnumType& names,
                                            const std::string& default_text) {
  switch (type) {
    case STS_STRING: return std::make_unique<CStringSettingData>(flags, default_text);
    case STS_USTRING: return std::make_unique<CUStringSettingData>(flags, ToUtf16(default_text));
    case STS_DOUBLE: {
      const std::optional<double> value = ParseNumber<double>(default_text);
      return value ? std::make_unique<CDoubleSettingData>(flags, *value) : nullptr;
    }
    case STS_ENUM:
    case STS_INT:
    case STS_BOOL: {
      const std::optional<int> value = ParseNumber<int>(default_text, names);
      return value ? std::make_unique<CIntSettingData>(flags, *value, type, names) : nullptr;
    }
    case STS_DOUBLE_ARRAY: return NewArray<double>(type, flags, size, names, default_text);
    default: return NewArray<int>(type, flags, size, names, default_text);
  }
}

// declare <type> <key> <flags> [<size>] {<name> <value>} = <default>
std::unique_ptr<CBaseSettingData> DeclaredRecord(const Line& line, unsigned extra_flags) {
  constexpr size_t kFixedWords = 4;
  if (line.words.size() < kFixedWords || !line.value) return nullptr;
  const std::optional<STSTYPES> type = TypeOfWord(line.words[1]);
  const std::optional<int> flags = ParseNumber<int>(line.words[3]);
  if (!type || !flags) return nullptr;

  std::span<const std::string> rest = std::span(line.words).subspan(kFixedWords);
  std::optional<int> size = 0;
  // Relies on the order of the type values: the types from STS_INT_ARRAY on carry a size word, the
  // scalars before it do not.
  if (*type >= STS_INT_ARRAY) {
    size = rest.empty() ? std::nullopt : ParseNumber<int>(rest.front());
    if (!size) return nullptr;
    rest = rest.subspan(1);
  }
  std::vector<NamedValue> names;
  for (; !rest.empty(); rest = rest.subspan(2)) {
    const std::optional<int> value = rest.size() >= 2 ? ParseNumber<int>(rest[1]) : std::nullopt;
    if (!value) return nullptr;
    // Points into the words of the line, which outlive the creation of the record below.
    names.push_back({rest[0].c_str(), *value});
  }
  // Booleans always get the common names; pairs given in the line must still parse, but are then
  // dropped.
  const bool boolean = type == STS_BOOL || type == STS_BOOL_ARRAY;
  return NewRecord(*type, *flags | extra_flags, *size, boolean ? et_BOOL : CEnumType(names), *line.value);
}

struct Entry {
  enum class Kind { kFormat, kValue, kDeclaration, kPreload, kTunable };

  Kind kind;
  std::string name;
  std::string value;
  std::unique_ptr<CBaseSettingData> record;
  int line_number = 0;
};

std::optional<Entry> EntryOf(const Line& line, unsigned extra_flags) {
  using Kind = Entry::Kind;
  const std::string& first = line.words.front();
  // Comes before the keywords, so "tunable = 3" sets a key called tunable.
  if (line.words.size() == 1 && line.value) return Entry{Kind::kValue, first, *line.value};
  if (first == "declare") {
    std::unique_ptr<CBaseSettingData> record = DeclaredRecord(line, extra_flags);
    if (record) return Entry{Kind::kDeclaration, line.words[2], {}, std::move(record)};
  }
  // A declaration that failed above also ends up without an entry, and so as a syntax error.
  if (line.words.size() != 2) return std::nullopt;
  if (first == "tunable" && line.value) return Entry{Kind::kTunable, line.words[1], *line.value};
  if (first == "preload" && !line.value) return Entry{Kind::kPreload, line.words[1]};
  if (first == "format" && !line.value && line.words[1] == "1") return Entry{Kind::kFormat};
  return std::nullopt;
}

RECERR AssignValue(CStsTreeNode& root, const Entry& entry) {
  const CStsTreeNode* node = root.SearchChildNode(entry.name);
  CBaseSettingData* own = node ? node->GetSetting() : nullptr;
  CBaseSettingData* setting = own ? own->ForValue() : nullptr;
  // Both records are checked, so a read-only target stays unchanged when named through a
  // reference, and a read-only reference does not pass a value on. Unknown keys, nodes without a
  // setting and references without a target end here too.
  if (!setting || own->IsSetFlg(STS_READONLY) || setting->IsSetFlg(STS_READONLY)) return API_SETTINGS_WARN;
  return setting->SetValueAsString(entry.value) ? REC_OK : STS_RANGE_ERR;
}

RECERR Apply(CStsTreeNode& root, Entry& entry, ForeignEntryCallback callback) {
  switch (entry.kind) {
    case Entry::Kind::kValue: return AssignValue(root, entry);
    case Entry::Kind::kDeclaration:
      return root.AddChildNode(entry.name, std::move(entry.record)) ? REC_OK : STS_RANGE_ERR;
    case Entry::Kind::kPreload:
      if (callback) callback(ForeignEntry::kPreload, entry.name, entry.value);
      break;
    case Entry::Kind::kTunable:
      if (callback) callback(ForeignEntry::kTunable, entry.name, entry.value);
      break;
    case Entry::Kind::kFormat: break;
  }
  return REC_OK;
}

// A file that this library wrote ends with its closing line, also when others were appended to it. Files written by
// hand need not.
bool IsCutShort(std::string_view text) {
  // The line break is left off, as the text may end its lines with a carriage return first.
  const std::string_view start = kSettingsFileStart.substr(0, kSettingsFileStart.size() - 1);
  const std::string_view end = kSettingsFileEnd.substr(0, kSettingsFileEnd.size() - 1);
  const std::string_view first_line = text.substr(0, text.find_first_of("\r\n"));
  // Cut within its first line.
  if (first_line.size() == text.size()) return !text.empty() && start.starts_with(text);
  if (first_line != start) return false;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return !text.ends_with(end);
}

}  // namespace

// The messages name a line by its number and key alone, as its text may hold a password.
RECERR LoadSubtreeFromText(CStsTreeNode& root, std::string_view text, std::string_view origin,
                           ForeignEntryCallback callback, bool to_defaults) {
  // Must go first, as the check for a cut file compares the very start of the text.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (IsCutShort(text)) return SetError(FILE_EOF_ERR, std::string(origin));
  const unsigned extra_flags = &root == &StsManRoot() ? STS_USER : 0;
  std::vector<Entry> entries;
  int line_number = 0;
  for (const std::string_view line_text : SplitList(text, '\n')) {
    ++line_number;
    const std::optional<Line> line = SplitLine(line_text);
    if (line && line->words.empty()) continue;
    std::optional<Entry> entry = line ? EntryOf(*line, extra_flags) : std::nullopt;
    // The records built so far belong to the entries alone and are freed with them.
    if (!entry) return SetErrorEx(API_SYNTAX_ERR, line_number, Format("%s, line %d", origin, line_number));
    entries.emplace_back(std::move(*entry)).line_number = line_number;
  }

  // Happens even when the text has no entries, in which case the result is still a warning.
  if (to_defaults) root.SetSubtreeToDefault();
  RECERR outcome = entries.empty() ? STS_NOTHINGLOADED_WARN : REC_OK;
  for (Entry& entry : entries) {
    const RECERR result = Apply(root, entry, callback);
    if (result == REC_OK) continue;
    const std::string place = Format("%s, line %d: %s", origin, entry.line_number, entry.name);
    // The entries after this one are not tried.
    if (Failed(result)) return SetErrorEx(result, entry.line_number, place);
    Log(LogModule::kSettings, LogLevel::kWarning, "%s is unknown or read-only", place);
    // One passed-over key is enough to turn the result into a warning, though the other entries
    // are applied.
    outcome = result;
  }
  return outcome;
}

RECERR LoadSubtree(CStsTreeNode& root, const std::string& path, ForeignEntryCallback callback) {
  std::string text;
  // A failed read returns before the tree is touched. Settings that the file does not mention keep
  // their values, as no return to defaults is asked for below.
  RETURN_IF_FAILED(ReadWholeFile(path, &text));
  return LoadSubtreeFromText(root, text, path, callback);
}

}  // namespace velmora
