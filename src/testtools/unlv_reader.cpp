/*
 * Turns the text of a zone file into rectangles and these into the user zones of a page. Each
 * usable line becomes one record and one name, kept at the same index. The records always pass
 * through the shared list tunable window, so a call without a file name builds zones from what an
 * earlier call or the settings left there; the names bypass the list and reach the page only in
 * the call that read the file. Neighbouring records with the same zone number end up as one zone
 * of several rectangles.
 */
#include "testtools/unlv_reader.h"

#include <velmora/image_pixels.h>
#include <velmora/library.h>
#include <velmora/page_images.h>
#include <velmora/settings.h>
#include <velmora/tables.h>
#include <velmora/zone_calls.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/log_control.h"
#include "core/settings/enum_types.h"
#include "core/tunables/array_tunable.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/text.h"
#include "testtools/test_tunables.h"

namespace velmora::testtools {

namespace {

constexpr size_t kLongestLine = 511;
constexpr int kFlowKind = '1';
constexpr int kFirstGraphicKind = 0x80;
constexpr int kFilteredKinds = 5;  // the kinds 0 to 4 take their filter from a tunable

struct Keyword {
  std::string_view word;
  int kind;
};
// Matched by prefix, in this order and with regard to case, so "Continue" counts as "Cont" and
// leaves "inue" unread.
constexpr std::array<Keyword, 8> kKeywords = {{{"Skip", 0x80},
                                               {"Table", 't'},
                                               {"Form", 'f'},
                                               {"Text", '1'},
                                               {"Graphic", 0xE7},
                                               {"Ignore", 'i'},
                                               {"Cont", 'a'},
                                               {"Auto", 'a'}}};

// Reads a zone line piece by piece; every Take* skips the blanks before what it reads.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : rest_(line) {}

  void SkipBlanks() {
    while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t' || rest_.front() == '\r')) {
      rest_.remove_prefix(1);
    }
  }
  // A failed match consumes blanks only, so callers can try one token after another at the same
  // place.
  bool Take(std::string_view token) {
    SkipBlanks();
    if (!rest_.starts_with(token)) return false;
    rest_.remove_prefix(token.size());
    return true;
  }
  // Accepts a leading minus but no plus, which leaves "+" free as a joining mark. A number that
  // overflows int counts as unreadable, like missing digits.
  std::optional<int> TakeNumber() {
    SkipBlanks();
    int value = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    if (error != std::errc()) return std::nullopt;
    rest_.remove_prefix(end - rest_.data());
    return value;
  }
  std::string_view Rest() const { return rest_; }
  void Skip(size_t count) { rest_.remove_prefix(std::min(count, rest_.size())); }

 private:
  std::string_view rest_;
};

// "1/2" gives 0.5 and "2" gives 2; a zero denominator is ignored, so "3/0" gives 3. No value means
// that the rectangles stay unscaled.
std::optional<double> ResizeFactor() {
  if (window_resizezone.empty()) return std::nullopt;
  const std::string text(window_resizezone.text());
  const size_t slash = text.find('/');
  const double numerator = std::atof(text.substr(0, slash).c_str());
  if (slash == std::string::npos) return numerator;
  const double denominator = std::atof(text.substr(slash + 1).c_str());
  return denominator != 0 ? numerator / denominator : numerator;
}

// After "=" the next byte is itself the kind, so "=3" gives the character code 51 and not 3. An
// "=" with nothing after it is logged and gives 0. Without "=" a keyword decides, and a line with
// neither is flow text.
int ReadKind(LineReader& reader) {
  if (reader.Take("=")) {
    reader.SkipBlanks();
    if (reader.Rest().empty()) {
      global_log().logger("%s", "no char");
      global_log().log_action(kFlowKind, LOG_QUIET, nullptr);
      return 0;
    }
    const int kind = static_cast<unsigned char>(reader.Rest().front());
    reader.Skip(1);
    return kind;
  }
  for (const Keyword& keyword : kKeywords) {
    if (reader.Take(keyword.word)) return keyword.kind;
  }
  return kFlowKind;
}

// Takes the first parenthesis anywhere in the rest of the line and skips everything through its
// end, so it has to run before ReadName. An unclosed parenthesis reaches to the end of the line; a
// missing or unknown name gives 0.
int ReadModule(LineReader& reader) {
  const std::string_view rest = reader.Rest();
  const size_t open = rest.find('(');
  if (open == std::string_view::npos) return 0;
  const size_t close = rest.find(')', open);
  const std::string_view name =
      rest.substr(open + 1, (close == std::string_view::npos ? rest.size() : close) - open - 1);
  reader.Skip(close == std::string_view::npos ? rest.size() : close + 1);
  return name.empty() ? 0 : et_RM.GetIndexOfName(name).value_or(0);
}

std::string ReadName(LineReader& reader) {
  if (!reader.Take("\"")) return {};
  const std::string_view rest = reader.Rest();
  return std::string(rest.substr(0, rest.find('"')));
}

// One zone line; false when it cannot be read.
bool ParseLine(std::string_view line, int& counter, UnlvFile& file) {
  LineReader reader(line);
  // A leading "+" takes back the step of the previous line: after zone 0 the counter is 1, drops
  // to 0 here, and this line joins zone 0.
  if (reader.Take("+")) --counter;
  int numbers[4];
  bool corners = false;
  for (int i = 0; i < 4; ++i) {
    // The arrow makes the last two numbers a corner instead of a size: "10 20 -> 110 70" and "10
    // 20 100 50" give the same record.
    if (i == 2) corners = reader.Take("->");
    const std::optional<int> number = reader.TakeNumber();
    if (!number) return false;
    numbers[i] = *number;
  }
  int zone = counter;
  if (reader.Take("[")) {
    const std::optional<int> number = reader.TakeNumber();
    if (!number || !reader.Take("]")) return false;
    zone = *number;
  }
  // A trailing "+" keeps the number for the next line. A number in brackets also moves the count:
  // after "[5]" the next line gets 6.
  counter = reader.Take("+") ? zone : zone + 1;
  const int kind = ReadKind(reader);
  const int module = ReadModule(reader);
  // No failure can return from here on, so names and records grow together and BuildZones can use
  // one index for both.
  file.names.push_back(ReadName(reader));
  int left = numbers[0], top = numbers[1];
  int width = corners ? numbers[2] - numbers[0] : numbers[2];
  int height = corners ? numbers[3] - numbers[1] : numbers[3];
  if (const std::optional<double> factor = ResizeFactor()) {
    // Size and corner are truncated separately: at 0.5, left 5 and width 5 become 2 and 2, which
    // puts the right edge at 4 and not at 5.
    left = static_cast<int>(left * *factor);
    top = static_cast<int>(top * *factor);
    width = static_cast<int>(width * *factor);
    height = static_cast<int>(height * *factor);
  }
  file.records.push_back({left, top, left + width, top + height, kind, zone, module});
  return true;
}

ZONETYPE TypeOfKind(int kind) {
  const int character = kind & 0xFF;
  // Forced text spares 'i' and the codes from 0x80 up; a table kind 't' becomes flow here.
  if (window_force_text && character < kFirstGraphicKind && character != 'i') return ZT_FLOW;
  if (character < kFilteredKinds) return ZT_FLOW;
  return CharToZoneType(static_cast<char>(character));
}

// Must follow the insertion directly, while the new table is still the last zone. A setting of 0
// leaves the table without this step.
void GiveTableCells(HPAGE page, int sid) {
  constexpr int kLastZone = -1;
  if (window_force_singlecell > 0) {
    kRecCreateTableInfo(page, kLastZone);
  } else if (window_force_singlecell == -1) {
    kRecLocateTable(sid, page, kLastZone, 1);
  } else if (window_force_singlecell < -1) {
    kRecLocateTableColumns(sid, page, kLastZone);
  }
}

RECT ClippedRect(const UnlvRecord& record, const IMG_INFO& info) {
  RECT rect = {record.left, record.top, record.right, record.bottom};
  // A negative corner is a size.
  if (rect.left < 0) rect.left = 0;
  if (rect.top < 0) rect.top = 0;
  // Measured from the left edge after it was raised to 0, hence the order: left 10 and right -100
  // give 110.
  if (rect.right < 0) rect.right = rect.left - rect.right;
  if (rect.bottom < 0) rect.bottom = rect.top - rect.bottom;
  rect.right = std::min<int>(rect.right, info.Size.cx);
  rect.bottom = std::min<int>(rect.bottom, info.Size.cy);
  return rect;
}

bool BuildZones(HPAGE page, const std::vector<UnlvRecord>& records, const std::vector<std::string>& names) {
  const int sid = kGetSID();
  // The old zones go first, so a failure further down leaves the page with none or only part of
  // the new ones.
  kRecDeleteAllZones(page);
  IMG_INFO info = {};
  if (kRecGetImgInfo(sid, page, II_CURRENT, &info) != REC_OK) return false;
  CPage* target = CPage::CheckHandle(page);
  int zones = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const UnlvRecord& record = records[i];
    const RECT rect = ClippedRect(record, info);
    // Only direct neighbours are joined: the zone numbers 0, 0, 1, 0 make three zones.
    if (i > 0 && record.zone == records[i - 1].zone) {
      if (kRecAddZoneRect(page, II_CURRENT, &rect, -1) != REC_OK) return false;
    } else {
      ZONE zone = {};
      zone.rect = rect;
      zone.type = TypeOfKind(record.kind);
      zone.fm = static_cast<FILLINGMETHOD>(window_fm.Get());
      zone.rm = static_cast<RECOGNITIONMODULE>(record.module);
      const int kind = record.kind & 0xFF;
      zone.filter = kind < kFilteredKinds ? static_cast<CHR_FILTER>(window_type_filter[kind].Get()) : CHR_FILTER{};
      if (Failed(kRecInsertZone(page, II_CURRENT, &zone, -1))) return false;
      if (zone.type == ZT_TABLE) GiveTableCells(page, sid);
      ++zones;
      // Each zone takes the name of its own first line.
      if (i < names.size() && !names[i].empty() && target) {
        // The page was emptied above, so zones - 1 is the index of the zone just inserted, while i
        // counts lines.
        target->SetUserZoneFormFieldName(zones - 1, ToUtf16(names[i]));
      }
    }
  }
  return true;
}

std::vector<UnlvRecord> WindowRecords() {
  std::vector<UnlvRecord> records;
  for (const ARRAY& item : window.list()) {
    UnlvRecord record = {};
    // A shorter item leaves the remaining fields at zero, and a longer one is cut to the record.
    std::memcpy(&record, item.bytes().data(), std::min(sizeof record, item.size()));
    records.push_back(record);
  }
  return records;
}

}  // namespace

UnlvFile ParseUnlvZones(std::string_view text) {
  UnlvFile file;
  int counter = 0;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > kLongestLine) line.resize(kLongestLine);
    const std::string_view view = Trim(std::string_view(line));
    if (view.empty() || view.front() == '#') continue;
    // The first unreadable line ends the reading, but the records before it are kept.
    if (!ParseLine(line, counter, file)) {
      file.readable = false;
      break;
    }
  }
  return file;
}

extern "C" INTBOOL read_UNLV_zones(const char* path, HPAGE page) {
  std::vector<std::string> names;
  if (path && *path) {
    // Cleared before the file is opened, so a file that cannot be opened leaves the list empty.
    window.clear();
    std::ifstream stream(path);
    if (!stream) return false;
    std::stringstream content;
    content << stream.rdbuf();
    UnlvFile file = ParseUnlvZones(content.str());
    for (const UnlvRecord& record : file.records) window.add_raw(&record);
    // By now the list holds the lines that were read, but the page keeps its old zones.
    if (!file.readable || file.records.empty()) return false;
    names = std::move(file.names);
  }
  if (!page) return true;
  return BuildZones(page, WindowRecords(), names);
}

}  // namespace velmora::testtools
