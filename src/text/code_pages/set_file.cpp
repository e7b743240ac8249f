/*
 * Builds extra one-byte code pages from text files, each as a list of changes to a built-in page.
 * ChrLoadCharacterSets hands each file's text to ReadCharacterSets, which cuts it into lines. A
 * header line starts a page with the codes of its base, and the body lines after it move single
 * bytes to other characters or free them. The page is appended once the next header or the end of
 * the text shows that it is complete; until then a bad line can still discard it.
 */
#include "text/code_pages/set_file.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "support/file.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/text.h"
#include "text/code_pages/code_page_table.h"

namespace velmora {
namespace {

constexpr size_t kLongestLine = 127;
constexpr std::string_view kHeaderWord = "set ";
constexpr uint32_t kIso8859Base = 28590;  // the Windows number of ISO 8859-n is this plus n

template <class... Args>
void Report(PlacedFormat format, const Args&... args) {
  Log(LogModule::kText, LogLevel::kInfo, format, args...);
}

// Takes the items of a line one by one, skipping the blanks before each.
class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : rest_(line) {}

  // A line of nothing but blanks makes find_first_not_of give npos, which the minimum turns into
  // the whole length.
  std::string_view Rest() {
    rest_.remove_prefix(std::min(rest_.find_first_not_of(" \t"), rest_.size()));
    return rest_;
  }

  // The input is lowered before comparing, so `letter` must be given in lower case.
  bool Take(char letter) {
    if (Rest().empty() || AsciiLower(rest_.front()) != letter) return false;
    rest_.remove_prefix(1);
    return true;
  }

  // -1 when there is none.
  int TakeNumber(int base = 10) {
    // from_chars leaves this untouched when there are no digits or the number overflows, so both
    // give -1. It also accepts a minus sign, so callers have to check the range.
    int value = -1;
    Rest();
    rest_ = {std::from_chars(rest_.begin(), rest_.end(), value, base).ptr, rest_.end()};
    return value;
  }

  // Up to the next tab.
  std::string_view TakeField() {
    // Rest() skips tabs as well as spaces, so several tabs in a row count as one separator and an
    // empty field cannot be written.
    const std::string_view field = Rest().substr(0, rest_.find('\t'));
    rest_.remove_prefix(field.size());
    // Only the returned text is shortened to the room for a name; the scanner has already passed
    // the whole field.
    return Trim(field.substr(0, CHR_CP_NAME_SIZE - 1));
  }

  // For the codes in brackets, where a blank may be one of the two characters.
  std::string_view Unskipped() const { return rest_; }

 private:
  std::string_view rest_;
};

// A longer line falls into pieces that each count as a line: 130 characters before the line feed
// give one of 127 and one of 3. What follows a carriage return or null within a piece is dropped.
std::string_view TakeLine(std::string_view& text) {
  const std::string_view piece = text.substr(0, kLongestLine);
  const size_t line_feed = piece.find('\n');
  text.remove_prefix(line_feed == std::string_view::npos ? piece.size() : line_feed + 1);
  // The explicit length keeps the null in the set of characters, where a plain literal would end
  // before it.
  return piece.substr(0, piece.find_first_of(std::string_view("\r\n\0", 3)));
}

bool IsHeader(std::string_view line) { return EqualsNoCase(line.substr(0, kHeaderWord.size()), kHeaderWord); }

// The files count the one-byte pages from 1.
const CHR_CP_MAP* BasePage(int number) {
  return number >= 1 && number <= CHR_BYTE_PAGE_COUNT ? ChrGetCPMap(number - 1) : nullptr;
}

// Finds "Code Page 1250" as 1250 and "ISO 8859-2" as 28590 + 2 = 28592. "Code Page" is looked for
// in both texts before "ISO 8859-" is tried; 0 means that neither gave a positive number.
uint32_t WindowsIdIn(std::string_view name, std::string_view description) {
  constexpr std::pair<std::string_view, uint32_t> kFamilies[] = {{"Code Page", 0}, {"ISO 8859-", kIso8859Base}};
  for (const auto& [words, base] : kFamilies) {
    for (const std::string_view text : {name, description}) {
      const size_t at = text.find(words);
      if (at == std::string_view::npos) continue;
      if (const int number = LineScanner(text.substr(at + words.size())).TakeNumber(); number > 0) return base + number;
    }
  }
  return 0;
}

// Expects the base number, a colon, the name, a tab and the description. An empty result leaves
// the set without a page, so its body lines are refused as well.
std::optional<CodePage> ReadHeader(std::string_view line) {
  Report("Loading set:\n%s", line);
  LineScanner scanner(line.substr(kHeaderWord.size()));
  const int number = scanner.TakeNumber();
  const CHR_CP_MAP* base = BasePage(number);
  if (!base) {
    Report("Wrong base set: %d", number);
    return std::nullopt;
  }
  if (!scanner.Take(':')) {
    Report("Invalid separator: %s", line);
    return std::nullopt;
  }
  const std::string_view name = scanner.TakeField();
  const std::string_view description = scanner.TakeField();
  const CODEPAGE_TYPE kind = description == "Special CodePage" ? CODEPAGE_TYPE_UNICODE : base->row->kind;
  CodePage page(name, description, kind, WindowsIdIn(name, description));
  page.map.value = base->value;
  return page;
}

// The index of the character that a body line names, or kNoCharacter.
int TakeCharacterIndex(LineScanner& scanner) {
  if (scanner.Take('s')) {
    const CHR_CP_MAP* source = BasePage(scanner.TakeNumber());
    const int byte = scanner.TakeNumber();
    return source ? static_cast<int>(std::ranges::find(source->value, byte) - source->value.begin()) : kNoCharacter;
  }
  if (scanner.Take('u')) {
    const int value = scanner.TakeNumber(16);
    // The range is checked before the cast, which would otherwise fold a larger number onto some
    // other character.
    return value >= 0 && value <= UINT16_MAX ? ChrUnicodeToIndex(static_cast<char16_t>(value)) : kNoCharacter;
  }
  if (!scanner.Take('[')) return kNoCharacter;
  const std::string_view code = scanner.Unskipped();
  return code.size() >= 3 && code[2] == ']' ? ChrCodeToIndex(MakeCode(code[0], code[1])) : kNoCharacter;
}

// "128: u20AC" first takes 128 from whichever character has it, then gives it to U+20AC; if that
// had 164 before, 164 is now free. "128: -" stops after the first step. Text after the character
// is ignored.
bool ApplyBodyLine(std::string_view line, CHR_CP_MAP& map) {
  LineScanner scanner(line);
  if (scanner.Rest().empty() || scanner.Take(';')) return true;
  const int byte = scanner.TakeNumber();
  if (byte < 1 || byte > UINT8_MAX || !scanner.Take(':')) return false;
  // Done before the character is known to be valid. A failure below leaves the page half changed,
  // which is harmless because the caller then drops it.
  std::ranges::replace(map.value, byte, 0);
  if (scanner.Take('-')) return true;
  const int index = TakeCharacterIndex(scanner);
  if (index == kNoCharacter) return false;
  if (index != 0) map.value[index] = static_cast<uint16_t>(byte);  // the null character stays the terminator
  return true;
}

// A set with a bad line is dropped whole; reading goes on at the next header.
void ReadCharacterSets(std::string_view text) {
  std::optional<CodePage> page;
  while (!text.empty()) {
    const std::string_view line = TakeLine(text);
    if (IsHeader(line)) {
      if (page) AppendCodePage(*page);
      page = ReadHeader(line);
    } else if (!page || !ApplyBodyLine(line, page->map)) {
      Report("Invalid: %s", line);
      page.reset();
    }
  }
  // The last set has no header after it to trigger the append.
  if (page) AppendCodePage(*page);
}

}  // namespace

void ChrLoadCharacterSets() {
  const SavedError saved;  // the files are optional
  for (const std::string& path : FindFiles(RmGetDataPath() + "*.set")) {
    Report("Loading %s", path);
    std::string text;
    // A file that cannot be read ends the loading; pages from the files before it stay.
    if (Failed(ReadWholeFile(path, &text))) return;
    ReadCharacterSets(text);
  }
}

}  // namespace velmora
