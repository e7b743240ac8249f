// The files of user dictionaries: the sectioned internal form (four headers read, the newest written) and word lists
// of internal codes, of 8-bit text in a code page (optionally led by a language line) or of UTF-16.
#include <velmora/characters.h>
#include <velmora/code_pages.h>
#include <velmora/errors.h>
#include <velmora/languages.h>

#include <array>
#include <cstring>
#include <utility>

#include "spell/spell_settings.h"
#include "spell/user/user_dictionary.h"
#include "support/bytes.h"
#include "support/file.h"
#include "support/text.h"
#include "text/characters/character_table.h"

namespace velmora {
namespace {

// Indexed by the value of UdFormat, 0 to 3, in ReadInternal and UdWriter::Internal, so the order
// must follow that enum. Each text ends with LF CR, not with the CR LF that ends the other lines
// of these files.
constexpr std::array<std::string_view, 4> kHeaders = {
    std::string_view("Tolvarine internal user dictionary\n\r", 36),
    std::string_view("Halvoris internal user dictionary \n\r", 36),
    std::string_view("Brenix internal user dictionary v1\n\r", 36),
    std::string_view("Quiravel internal user dictionary v1\n\r", 38),
};
constexpr size_t kDetectBytes = 38;
constexpr uint16_t kLineEndUnit = 0x0A0D;     // CR LF read as one little-endian unit
constexpr uint16_t kSectionEndUnit = 0x0909;  // the two tabs that close a section
constexpr uint16_t kByteOrderMark = 0xFEFF;
// The byte order mark as ReadUnit sees it when the file stores the high byte of each unit first.
constexpr uint16_t kSwappedMark = 0xFFFE;
constexpr size_t kSectionNameLimit = 4069;
// Covers a whole entry: word, replacement, their closing zero units and the four flag bytes
// between them.
constexpr size_t kEntryByteLimit = 4080;
constexpr size_t kListSectionNameLimit = 15;
constexpr size_t kListByteLimit = 128;
// Held by a section until its own name has been read; ReadInternal removes a section that still
// carries it when the reading stops.
constexpr const char* kPlaceholderName = "tmptmp";
constexpr std::u16string_view kSectionedMark = u"#XWL";
constexpr std::string_view kSectionedHeader = "#XWL 1.0\r\n";
constexpr std::u16string_view kSectionLine = u"#SEC ";
constexpr std::u16string_view kExpressionLine = u"#REG ";
constexpr std::u16string_view kLanguageLine = u"#LID";

bool StartsWith(std::u16string_view text, std::u16string_view prefix) { return text.starts_with(prefix); }

uint32_t LoadLE32(const uint8_t* bytes) {
  uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

void AppendLE16(Bytes& out, uint16_t value) {
  // The low byte goes first, whatever the machine: 0xFEFF is written as FF FE.
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendLE32(Bytes& out, uint32_t value) {
  AppendLE16(out, static_cast<uint16_t>(value));
  AppendLE16(out, static_cast<uint16_t>(value >> 16));
}

// The line end passes without a look at the table, because lines of internal codes are closed by
// the raw bytes CR LF and not by a code.
bool IsInternalCode(uint16_t unit) { return unit == kLineEndUnit || I2U(unit) != CHR_MISSING_UNICODE; }

bool IsTableCharacter(uint16_t unit) { return unit == kLineEndUnit || U2I(unit) != CHR_REJECTED_CODE; }

// A section name in the library's narrow encoding, cut to a limit without splitting a character.
std::string ToSystemBytes(std::u16string_view text, size_t limit) {
  std::string bytes = ToUtf8(text);
  if (bytes.size() <= limit) return bytes;
  // A byte whose top bits are 10 continues a UTF-8 character, so the cut moves back to that
  // character's first byte. With a limit of 15 and a two-byte character at offsets 14 and 15, the
  // cut lands on 14 and the character is dropped whole.
  size_t cut = limit;
  while (cut > 0 && (static_cast<uint8_t>(bytes[cut]) & 0xC0) == 0x80) --cut;
  return bytes.substr(0, cut);
}

}  // namespace

// The tests run in a fixed order and the first that fits decides: internal headers, units that are
// all internal codes, UTF-16, and last 8-bit text. A file whose first units all pass as internal
// codes is therefore not tried as UTF-16, even if it would pass there too.
UdFormat DetectUdFormat(const uint8_t* bytes, size_t count) {
  count = std::min(count, kDetectBytes);
  // The two spare zero bytes let the last loop look one byte past the data.
  std::array<uint8_t, kDetectBytes + 2> buffer{};
  std::memcpy(buffer.data(), bytes, count);
  const size_t text_length = strnlen(reinterpret_cast<const char*>(buffer.data()), count);
  const auto prefix_is = [&](size_t header, size_t length) {
    return std::memcmp(buffer.data(), kHeaders[header].data(), length) == 0;
  };
  // Three of the four headers are compared here without their last byte. ReadInternal compares the
  // header whole, so a file that differs just there is chosen as internal and then refused with
  // CHK_FORMAT_ERR.
  if (text_length >= 37 && prefix_is(3, 37)) return UdFormat::kInternal3;
  if (text_length >= 35) {
    if (prefix_is(2, 35)) return UdFormat::kInternal2;
    if (text_length >= 36 && prefix_is(0, 36)) return UdFormat::kInternal0;
    if (prefix_is(1, 35)) return UdFormat::kInternal1;
  }
  const size_t units = count / 2;
  // A file of a single byte holds no unit and counts as internal codes.
  if (units == 0) return UdFormat::kInternalCodes;
  const auto unit_at = [&](size_t i) { return static_cast<uint16_t>(buffer[2 * i] | buffer[2 * i + 1] << 8); };
  bool all_internal = true;
  for (size_t i = 0; i < units && all_internal; ++i) all_internal = IsInternalCode(unit_at(i));
  if (all_internal) return UdFormat::kInternalCodes;
  size_t first = 0;
  // The mark itself is left out of the table test. A file that holds nothing but the mark skips
  // the loop, keeps all_table true and so counts as UTF-16.
  if (unit_at(0) == kSwappedMark || unit_at(0) == kByteOrderMark) first = 1;
  bool all_table = true;
  // A zero unit stops the test without failing it, so the units before it decide.
  for (size_t i = first; i < units && unit_at(i) != 0 && all_table; ++i) all_table = IsTableCharacter(unit_at(i));
  if ((first < units && unit_at(first) == 0) || all_table) return UdFormat::kListUtf16;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = buffer[i];
    if (byte > 0x1F || byte == '\r' || byte == '\n') continue;
    // A control byte other than CR or LF, such as a tab, makes the file unknown unless a zero byte
    // follows it. After the last byte examined, the zero padding counts as that zero.
    return i + 1 <= count && buffer[i + 1] == 0 ? UdFormat::kList8 : UdFormat::kUnknown;
  }
  return UdFormat::kList8;
}

// ---- The buffered reader ----

RECERR CUDLoad::Create(File& file, std::unique_ptr<CUDLoad>* reader) {
  reader->reset();
  auto created = std::unique_ptr<CUDLoad>(new CUDLoad(file));
  const uint64_t position = file.Tell();
  const uint64_t end = file.Size();
  if (end < position) return CHK_READ_ERR;
  // Bytes of the file not yet brought into the buffer. Nothing is read here: held_ is still 0, so
  // the first Read fills the buffer.
  created->unbuffered_ = end - position;
  // The buffer is sized once. Later chunks are never larger than this one, because unbuffered_
  // only shrinks.
  const uint64_t room = std::min<uint64_t>(created->unbuffered_, kChunk);
  try {
    created->buffer_.resize(room + 10);
  } catch (const std::bad_alloc&) {
    return CHK_NOMEMORY_ERR;
  }
  *reader = std::move(created);
  return REC_OK;
}

// Serves a request from the buffer and refills it as often as needed, so a request may span
// chunks. The end is reported together with the last bytes, so a caller must look at *delivered
// before it treats CHK_NOMORE_WARN as nothing read.
RECERR CUDLoad::Read(size_t count, void* destination, size_t* delivered) {
  *delivered = 0;
  if (count == 0) return REC_OK;
  auto* target = static_cast<uint8_t*>(destination);
  size_t copied = 0;
  for (;;) {
    const size_t remaining = count - copied;
    // Strictly less: a request that uses up the buffer exactly goes on below, where the end of the
    // file is noticed. With 10 bytes held, position 8 and nothing left in the file, Read(2)
    // delivers both bytes and answers CHK_NOMORE_WARN.
    if (position_ + remaining < held_) {
      std::memcpy(target + copied, buffer_.data() + position_, remaining);
      position_ += static_cast<uint32_t>(remaining);
      *delivered = count;
      return REC_OK;
    }
    const size_t available = std::min<size_t>(held_ - position_, remaining);
    std::memcpy(target + copied, buffer_.data() + position_, available);
    copied += available;
    position_ += static_cast<uint32_t>(available);
    // Tested before the request is known to be complete, so that a full read which also ends the
    // data gets the warning and not REC_OK.
    if (unbuffered_ == 0) {
      *delivered = copied;
      return CHK_NOMORE_WARN;
    }
    if (copied == count) {
      *delivered = copied;
      return REC_OK;
    }
    const auto chunk = static_cast<uint32_t>(std::min<uint64_t>(unbuffered_, kChunk));
    size_t read = 0;
    // The chunk was computed from the size taken in Create, so fewer bytes than asked for mean a
    // failed read, not the end of the file.
    if (Failed(file_.ReadSome(buffer_.data(), chunk, &read)) || read != chunk) {
      *delivered = copied;
      return CHK_READ_ERR;
    }
    held_ = chunk;
    unbuffered_ -= chunk;
    position_ = 0;
  }
}

// ---- Reading ----

class UdReader {
 public:
  // Borrows both objects for the length of one load. The Read methods set the dictionary's format_
  // and fill its sections directly, as a friend class.
  UdReader(ChkUserDict& dictionary, CUDLoad& reader) : dictionary_(dictionary), reader_(reader) {}

  RECERR ReadInternal(UdFormat format);
  RECERR ReadInternalCodes(File& file);
  RECERR ReadList8(const char* code_page);
  RECERR ReadListUtf16();

 private:
  RECERR ReadSection(CUDSect& section);
  // The next little-endian unit, and what the read answered; false when the data ends before a whole unit.
  bool ReadUnit(uint16_t* unit, RECERR* result);
  // A string of units up to its 0x0000 unit; *section_end when the section's closing units came instead.
  RECERR ReadUnits(std::u16string& text, size_t& bytes, bool* section_end);
  // A line of at most kListLineLimit characters; the rest of a longer line is skipped. *end at the end of the data.
  RECERR ReadLine8(int code_page, std::u16string& line, bool* end);
  RECERR ReadLineUtf16(std::u16string& line, bool* end);
  RECERR ReadLineCodes(std::u16string& line, bool* end);
  // Handles one line of a sectioned list.
  RECERR SectionedLine(std::u16string_view line, std::string& section);
  // Reads the rest of a sectioned list with `read_line`. The plain words that follow a section or expression line are
  // added together, at the next such line or at the end, also when a read fails.
  template <class ReadLine>
  RECERR ReadSectionedList(std::string& section, bool end, ReadLine read_line) {
    std::vector<std::u16string> words;
    std::u16string line;
    RECERR result = REC_OK;
    // A word that is already there does not stop the reading. The end is tested only after the
    // last line has been handled, because that line and the end arrive together.
    while (!end && (result == REC_OK || result == CHK_EXISTS_ERR)) {
      result = read_line(line, &end);
      if (Failed(result) || line.empty()) continue;
      if (!StartsWith(line, kSectionLine) && !StartsWith(line, kExpressionLine)) {
        words.push_back(line);
        continue;
      }
      // The gathered words belong to the section current until now, so they are added before
      // SectionedLine changes the name. For the lines alpha, "#SEC A", beta, the word alpha goes
      // to "[Default]" and beta to A.
      result = dictionary_.AddPlainWords(section.c_str(), std::exchange(words, {}));
      if (result == REC_OK) result = SectionedLine(line, section);
    }
    // Adds the words after the last section or expression line, which no further such line would
    // flush.
    const RECERR added = dictionary_.AddPlainWords(section.c_str(), std::move(words));
    if (result != REC_OK && result != CHK_EXISTS_ERR) return result;
    return Failed(added) ? added : REC_OK;
  }
  // Reads the rest of a word list with `read_line` and adds its words at once; a read that fails keeps the words
  // before it.
  template <class ReadLine>
  RECERR ReadRestOfList(const std::string& section, bool end, ReadLine read_line) {
    std::vector<std::u16string> words;
    std::u16string line;
    RECERR read = REC_OK;
    while (!end && !Failed(read)) {
      read = read_line(line, &end);
      if (!Failed(read) && !line.empty()) words.push_back(line);
    }
    const RECERR added = dictionary_.AddPlainWords(section.c_str(), std::move(words));
    // The read error goes first, as the cause of a short list; the words before it have been added
    // by now.
    if (Failed(read)) return read;
    if (Failed(added)) return added;
    if (dictionary_.sections_.empty()) return CHK_NOSECTION_ERR;
    DropEmptyFirstSection();
    return REC_OK;
  }
  void DropEmptyFirstSection();

  ChkUserDict& dictionary_;
  CUDLoad& reader_;
  // Set once by the mark that opens the file and kept for all later lines, as is first_unit_.
  bool swapped_ = false;
  bool first_unit_ = true;
};

bool UdReader::ReadUnit(uint16_t* unit, RECERR* result) {
  // The bytes 41 00 give 0x0041. A true answer can come with CHK_NOMORE_WARN in *result: the unit
  // is good and is the last one. A single odd byte at the end is dropped.
  uint8_t pair[2];
  size_t got = 0;
  *result = reader_.Read(2, pair, &got);
  if (got < 2) return false;
  *unit = static_cast<uint16_t>(pair[0] | pair[1] << 8);
  return true;
}

RECERR UdReader::ReadUnits(std::u16string& text, size_t& bytes, bool* section_end) {
  *section_end = false;
  uint16_t previous = 0;
  for (;;) {
    uint16_t unit = 0;
    RECERR result = REC_OK;
    if (!ReadUnit(&unit, &result)) return result == REC_OK ? CHK_NOMORE_WARN : result;
    bytes += 2;
    // The count is the caller's and runs on through word, flags and replacement, so the limit
    // holds for the entry and not for each string.
    if (bytes > kEntryByteLimit) return CHK_FORMAT_ERR;
    // A section closes with the bytes CR LF TAB TAB where a word would begin. The size test
    // demands that the line end is the sole unit so far, so the same pair later in a longer word
    // remains text.
    if (previous == kLineEndUnit && unit == kSectionEndUnit && text.size() == 1) {
      *section_end = true;
      return REC_OK;
    }
    // Hands on CHK_NOMORE_WARN when the closing zero unit is also the last of the file; the string
    // is complete then.
    if (unit == 0) return result;
    text.push_back(static_cast<char16_t>(unit));
    previous = unit;
    if (result == CHK_NOMORE_WARN) return CHK_NOMORE_WARN;
  }
}

// Reads the layout that UdWriter::Internal writes: the name up to CR LF, four attribute bytes,
// then entries of word, zero unit, four flag bytes, replacement and zero unit, until the closing
// units. REC_OK means that the section was closed and another may follow; CHK_NOMORE_WARN means
// that the file has ended.
RECERR UdReader::ReadSection(CUDSect& section) {
  std::string name;
  for (;;) {
    char byte = 0;
    size_t got = 0;
    const RECERR result = reader_.Read(1, &byte, &got);
    if (got == 0) return Failed(result) ? result : CHK_NOMORE_WARN;
    name.push_back(byte);
    if (name.size() >= 2 && name.ends_with("\r\n")) {
      name.resize(name.size() - 2);
      break;
    }
    // A CR that may begin the line end is not part of the name yet.
    if (name.size() - (name.back() == '\r' ? 1 : 0) > kSectionNameLimit) return CHK_FORMAT_ERR;
    if (result != REC_OK) return CHK_NOMORE_WARN;  // the file ends inside a name: nothing more to read
  }
  // From here on the section no longer has the placeholder name, so ReadInternal keeps it even if
  // the file ends within its entries.
  section.Rename(name);
  uint8_t word_bytes[4];
  size_t got = 0;
  RECERR result = reader_.Read(4, word_bytes, &got);
  if (got < 4) return result == REC_OK || result == CHK_NOMORE_WARN ? CHK_NOMORE_WARN : result;
  uint32_t attributes = LoadLE32(word_bytes);
  // In the file the case setting is one bit of the attributes, in memory it is a property of its
  // own. The bit is taken out here and UdWriter::Internal puts it back.
  if (attributes & kCaseSensitiveAttribute) {
    section.SetCaseSensitive(true);
    attributes &= ~kCaseSensitiveAttribute;
  }
  section.SetAttributes(attributes);
  if (result == CHK_NOMORE_WARN) return CHK_NOMORE_WARN;
  for (;;) {
    std::u16string word, replacement;
    size_t bytes = 0;
    bool section_end = false;
    result = ReadUnits(word, bytes, &section_end);
    if (section_end) return REC_OK;
    if (result == CHK_NOMORE_WARN) return CHK_NOMORE_WARN;  // an entry cut off by the end of the file is dropped
    if (Failed(result)) return result;
    uint8_t flag_bytes[4];
    result = reader_.Read(4, flag_bytes, &got);
    if (got < 4) return Failed(result) ? result : CHK_NOMORE_WARN;
    bytes += 4;
    result = ReadUnits(replacement, bytes, &section_end);
    if (section_end) return REC_OK;
    if (Failed(result)) return result;
    // The file may end right after a replacement's closing zero unit. That entry is complete, so
    // it is added before the end is reported.
    const bool last = result == CHK_NOMORE_WARN;
    const RECERR added = section.AddEntry(word, LoadLE32(flag_bytes), replacement);
    // A repeated entry is passed over and the reading goes on.
    if (Failed(added) && added != CHK_EXISTS_ERR) return added;
    if (last) return CHK_NOMORE_WARN;
  }
}

RECERR UdReader::ReadInternal(UdFormat format) {
  dictionary_.format_ = format;
  dictionary_.FreeSections();
  const std::string_view header = kHeaders[static_cast<size_t>(format)];
  std::string read(header.size(), '\0');
  size_t got = 0;
  const RECERR result = reader_.Read(header.size(), read.data(), &got);
  if (Failed(result)) return result;
  // The header must match whole, also when LoadForm has chosen the form without looking at the
  // file.
  if (got != header.size() || read != header) return CHK_FORMAT_ERR;
  // A file of a header alone is a valid dictionary without sections.
  if (result == CHK_NOMORE_WARN) return REC_OK;
  for (;;) {
    // Each round adds a section before it is known that one follows. After the last section
    // ReadSection finds no byte, the placeholder name is still there, and the section is taken off
    // again.
    dictionary_.sections_.push_back(std::make_unique<CUDSect>(kPlaceholderName));
    const RECERR section = ReadSection(*dictionary_.sections_.back());
    if (section == REC_OK) continue;
    if (dictionary_.sections_.back()->Name() == kPlaceholderName) dictionary_.sections_.pop_back();
    // Only the end of the file ends the reading quietly: any other failure is the load's.
    if (section == CHK_NOMORE_WARN) return REC_OK;
    return section;
  }
}

void UdReader::DropEmptyFirstSection() {
  // The list readers create the default section before they have seen a word. A list without words
  // leaves it empty, and the dictionary then ends up without it.
  if (!dictionary_.sections_.empty() && dictionary_.sections_.front()->EntryCount() == 0) {
    dictionary_.sections_.erase(dictionary_.sections_.begin());
    dictionary_.changed_ = true;
  }
}

RECERR UdReader::ReadLineCodes(std::u16string& line, bool* end) {
  line.clear();
  *end = false;
  for (;;) {
    uint16_t code = 0;
    RECERR result = REC_OK;
    if (!ReadUnit(&code, &result)) {
      *end = true;
      return Failed(result) ? result : REC_OK;
    }
    // If the file ends with this line end, *end stays false; the next call finds no unit and sets
    // it with an empty line, which the caller skips.
    if (code == kLineEndUnit) return REC_OK;
    const char16_t unit = I2U(code);
    // A code without a Unicode character, or one that maps to zero, ends the load as a format
    // error.
    if (unit == CHR_MISSING_UNICODE || unit == 0) return CHK_FORMAT_ERR;
    line.push_back(unit);
    if (result == CHK_NOMORE_WARN) {
      *end = true;
      return REC_OK;
    }
    // A line of 70 characters thus gives one entry of 63 and one of 7. After a line of exactly 63
    // the next call meets the line end first and returns an empty line.
    if (line.size() == kListLineLimit) return REC_OK;  // the rest of the line is read as the next line
  }
}

RECERR UdReader::ReadInternalCodes(File& file) {
  dictionary_.format_ = UdFormat::kInternalCodes;
  // Nothing has gone through the reader yet, so its count of unread bytes still fits a file that
  // stands at its start.
  file.Seek(0);
  if (const RECERR result = dictionary_.CreateSection(kDefaultSectionName); Failed(result)) return result;
  RECERR outcome = REC_OK;
  for (bool end = false; !end;) {
    std::u16string line;
    // A failure ends the loop but not the method: the words read so far stay, and the error is
    // returned after the clean-up.
    if (const RECERR result = ReadLineCodes(line, &end); Failed(result)) {
      outcome = result;
      break;
    }
    if (line.empty()) continue;
    // The sections were freed at the start of Load, so the default section just made is the front
    // one.
    const RECERR added = dictionary_.sections_.front()->AddEntry(line, kEntryPlain);
    if (Failed(added) && added != CHK_EXISTS_ERR) {
      outcome = added;
      break;
    }
  }
  if (dictionary_.sections_.empty()) return CHK_NOSECTION_ERR;
  DropEmptyFirstSection();
  return outcome;
}

// Converts byte by byte in the code page, so each byte stands for one character. "cat\r\ndog"
// gives "cat" on the first call and "dog" with *end set on the second.
RECERR UdReader::ReadLine8(int code_page, std::u16string& line, bool* end) {
  line.clear();
  *end = false;
  bool skipping = false;
  for (;;) {
    uint8_t byte = 0;
    size_t got = 0;
    const RECERR result = reader_.Read(1, &byte, &got);
    if (got == 0) {
      *end = true;
      return Failed(result) ? result : REC_OK;
    }
    // A CR that is the last byte of the file has no LF to consume; it goes on below, where it is
    // not added to the line and *end is set.
    if (byte == '\r' && result == REC_OK) {
      // The byte after a CR is its LF, consumed without a look.
      uint8_t line_feed = 0;
      if (reader_.Read(1, &line_feed, &got) != REC_OK) *end = true;
      return REC_OK;
    }
    // A lone LF ends a line too.
    if (byte != '\r' && byte != '\n' && !skipping) {
      WCHAR unit = 0;
      // Bytes skipped after the 63rd character are not converted, so an unconvertible byte there
      // does not fail the load.
      if (Failed(ChrConvCP2Unicode(code_page, byte, &unit)) || unit == 0) return CHK_FORMAT_ERR;
      line.push_back(unit);
      if (line.size() == kListLineLimit) skipping = true;
    }
    if (result != REC_OK) {
      *end = true;
      return REC_OK;
    }
    if (byte == '\n') return REC_OK;
  }
}

RECERR UdReader::ReadLineUtf16(std::u16string& line, bool* end) {
  line.clear();
  *end = false;
  bool skipping = false;
  bool after_cr = false;
  for (;;) {
    uint16_t unit = 0;
    RECERR result = REC_OK;
    if (!ReadUnit(&unit, &result)) {
      *end = true;
      return Failed(result) ? result : REC_OK;
    }
    // Only the first unit of the file can set the byte order, and ReadUnit assumes the low byte
    // first. Both this flag and swapped_ are members because the method runs once per line.
    if (first_unit_) {
      first_unit_ = false;
      // A file that begins with the swapped mark holds its units in the other byte order.
      if (unit == kSwappedMark) {
        swapped_ = true;
        continue;
      }
    }
    // In such a file the letter A arrives as 0x4100 and becomes 0x0041 here, before any comparison
    // with CR, LF or a mark.
    if (swapped_) unit = static_cast<uint16_t>(unit << 8 | unit >> 8);
    // Marks are skipped wherever they stand. This comes before the CR test, so a mark between CR
    // and LF does not count as the LF.
    if (unit == kByteOrderMark || unit == kSwappedMark) {
      if (result == CHK_NOMORE_WARN) *end = true;
      if (*end) return REC_OK;
      continue;
    }
    if (after_cr) {
      // The unit after a CR is its LF, consumed without a look.
      if (result == CHK_NOMORE_WARN) *end = true;
      return REC_OK;
    }
    if (unit == u'\r') {
      after_cr = true;
      if (result == CHK_NOMORE_WARN) {
        *end = true;
        return REC_OK;
      }
      continue;
    }
    if (unit == u'\n') {
      if (result == CHK_NOMORE_WARN) *end = true;
      return REC_OK;
    }
    // Zero units are left out of the line and do not end it.
    if (!skipping && unit != 0) {
      line.push_back(static_cast<char16_t>(unit));
      if (line.size() == kListLineLimit) skipping = true;
    }
    if (result == CHK_NOMORE_WARN) {
      *end = true;
      return REC_OK;
    }
  }
}

RECERR UdReader::SectionedLine(std::u16string_view line, std::string& section) {
  if (line.empty()) return REC_OK;
  if (StartsWith(line, kSectionLine)) {
    // `section` belongs to the caller and stays the target for the lines that follow. The name is
    // cut to 15 bytes: "#SEC Abbreviations-Medical" selects "Abbreviations-M", and names that
    // agree in those bytes share one section.
    section = ToSystemBytes(line.substr(kSectionLine.size()), kListSectionNameLimit);
    // A section named again becomes current again; the reading goes on.
    if (!dictionary_.Find(section.c_str())) return dictionary_.CreateSection(section.c_str());
    return REC_OK;
  }
  if (StartsWith(line, kExpressionLine)) {
    // "#REG [0-9]+" adds the expression "[0-9]+" to the current section.
    return dictionary_.AddWord(section.c_str(), line.substr(kExpressionLine.size()), kEntryExpression);
  }
  return dictionary_.AddWord(section.c_str(), line, kEntryPlain);
}

RECERR UdReader::ReadList8(const char* code_page_name) {
  dictionary_.format_ = UdFormat::kList8;
  int code_page = -1;
  const std::string name = code_page_name && *code_page_name ? code_page_name : kDefaultListCodePage;
  if (Failed(ChrFindCodePage(name.substr(0, 32).c_str(), &code_page))) return CHK_FORMAT_ERR;
  std::u16string line;
  bool end = false;
  // The first line decides the kind of list, so it is read before any section exists, in the code
  // page asked for or the default one.
  if (const RECERR result = ReadLine8(code_page, line, &end); Failed(result)) return result;
  // A language line names a locale by number: "#LID 1033" gives 1033. The code page recommended
  // for its languages replaces the one passed in for all later lines.
  if (StartsWith(line, kLanguageLine)) {
    std::u16string_view digits = std::u16string_view(line).substr(kLanguageLine.size());
    while (!digits.empty() && digits.front() == u' ') digits.remove_prefix(1);
    uint32_t locale = 0;
    while (!digits.empty() && digits.front() >= u'0' && digits.front() <= u'9') {
      locale = locale * 10 + (digits.front() - u'0');
      digits.remove_prefix(1);
    }
    LANG_ENA selected{};
    LANGUAGES language = LANG_ENG;
    // A number that selects no language at all is refused, since no code page could be derived
    // from it.
    if (Failed(ChrSelectLanguage(static_cast<int>(locale & 0xFFFF), nullptr, &language, selected)) ||
        std::none_of(std::begin(selected), std::end(selected), [](int flag) { return flag != 0; })) {
      return CHK_FORMAT_ERR;
    }
    LANG_ENA previous{};
    ChrGetLanguages(previous);
    // The recommendation works on the current language selection, so the selection is exchanged
    // for this one call. It is put back before the result is tested, so a failure does not leave
    // the wrong languages set.
    ChrSetLanguages(selected);
    int recommended = -1;
    const RECERR recommendation = ChrRecommend8bitCP(CODEPAGE_TYPE_WINDOWS, &recommended);
    ChrSetLanguages(previous);
    CHR_CP_INFO info{};
    if (Failed(recommendation) || Failed(ChrGetCPInfoStruc(recommended, &info))) return CHK_FORMAT_ERR;
    code_page = recommended;
    // Kept with the line itself so that UdWriter::List can write the list in the same code page
    // and with the same first line.
    dictionary_.code_page_name_ = std::string(info.name, strnlen(info.name, sizeof info.name));
    dictionary_.language_line_ = line.substr(0, 64);
    dictionary_.format_ = UdFormat::kList8Language;
    // The line after the language line takes its place in `line`, since the sectioned mark may
    // stand there.
    if (const RECERR result = ReadLine8(code_page, line, &end); Failed(result)) return result;
  }
  // Only the start of the line is compared; what follows the mark is not examined.
  const bool sectioned = StartsWith(line, kSectionedMark);
  std::string section = kDefaultSectionName;
  if (sectioned) {
    return ReadSectionedList(section, end,
                             [&](std::u16string& text, bool* at_end) { return ReadLine8(code_page, text, at_end); });
  }
  if (const RECERR result = dictionary_.CreateSection(kDefaultSectionName); Failed(result)) return result;
  // In a plain list the first line is already a word, while the header line of a sectioned list is
  // dropped.
  if (!line.empty()) dictionary_.AddWord(section.c_str(), line, kEntryPlain);
  return ReadRestOfList(section, end,
                        [&](std::u16string& text, bool* at_end) { return ReadLine8(code_page, text, at_end); });
}

RECERR UdReader::ReadListUtf16() {
  dictionary_.format_ = UdFormat::kListUtf16;
  std::u16string line;
  bool end = false;
  if (const RECERR result = ReadLineUtf16(line, &end); Failed(result)) return result;
  std::string section = kDefaultSectionName;
  // The header line has been consumed by now, so the sectioned reading starts with the line after
  // it.
  if (StartsWith(line, kSectionedMark)) {
    return ReadSectionedList(section, end,
                             [&](std::u16string& text, bool* at_end) { return ReadLineUtf16(text, at_end); });
  }
  if (const RECERR result = dictionary_.CreateSection(kDefaultSectionName); Failed(result)) return result;
  if (const RECERR result = dictionary_.AddWord(section.c_str(), line, kEntryPlain); Failed(result)) return result;
  return ReadRestOfList(section, end, [&](std::u16string& text, bool* at_end) { return ReadLineUtf16(text, at_end); });
}

RECERR ChkUserDict::LoadForm(const std::string& file_name, UdFormat form) { return Load(file_name, nullptr, form); }

RECERR ChkUserDict::Load(const std::string& file_name, const char* code_page, UdFormat forced) {
  // The old sections go first, so they are lost even if the load then fails.
  FreeSections();
  const auto empty_dictionary = [&](std::string name) {
    // Reset clears file_name_, so the name is set after it.
    Reset();
    file_name_ = std::move(name);
    return REC_OK;
  };
  if (file_name.empty()) return empty_dictionary({});
  if (!FileExists(file_name)) return SetError(FILE_NOTFOUND_ERR, file_name);
  File file;
  if (const RECERR result = file.Open(file_name, OpenMode::kRead); Failed(result)) return SetError(result, file_name);
  const uint64_t size = file.Size();
  // An empty file is a valid empty dictionary. It keeps its name, so that a Save without a name
  // goes back to it; a missing file is an error.
  if (size == 0) return empty_dictionary(file_name);
  uint8_t first[kDetectBytes] = {};
  size_t got = 0;
  if (Failed(file.ReadSome(first, sizeof first, &got)) || got == 0) return SetError(FILE_EOF_ERR, file_name);
  // The bytes taken for detection must be read again: CUDLoad counts from the current position,
  // and without this the header or the first words would be lost.
  file.Seek(0);
  const UdFormat format = forced != UdFormat::kUnknown ? forced : DetectUdFormat(first, got);
  if (format == UdFormat::kUnknown) return SetError(CHK_FORMAT_ERR, file_name);
  std::unique_ptr<CUDLoad> reader;
  if (const RECERR result = CUDLoad::Create(file, &reader); Failed(result)) return SetError(result, file_name);
  UdReader reading(*this, *reader);
  RECERR result = REC_OK;
  switch (format) {
    case UdFormat::kInternal0:
    case UdFormat::kInternal1:
    case UdFormat::kInternal2:
    case UdFormat::kInternal3: result = reading.ReadInternal(format); break;
    case UdFormat::kInternalCodes: result = reading.ReadInternalCodes(file); break;
    case UdFormat::kList8:
    // Detection answers kList8 for both kinds; ReadList8 changes the format when it meets a
    // language line.
    case UdFormat::kList8Language: result = reading.ReadList8(code_page); break;
    case UdFormat::kListUtf16: result = reading.ReadListUtf16(); break;
    case UdFormat::kUnknown: break;
  }
  if (result == CHK_NOMORE_WARN) result = REC_OK;
  if (Failed(result)) return SetError(result, file_name);
  // The reading itself went through CreateSection and AddWord, which mark the dictionary as
  // changed.
  changed_ = false;
  file_name_ = file_name.substr(0, 4096);
  return REC_OK;
}

// ---- Writing ----

class UdWriter {
 public:
  // Serves one save: Open prepares the replacement file, the text gathers in out_, and Finish
  // writes it in one go. out_ is not emptied afterwards, so a second file needs a new writer.
  explicit UdWriter(ChkUserDict& dictionary) : dictionary_(dictionary) {}
  RECERR Internal(const std::string& path, UdFormat header = UdFormat::kInternal3);
  RECERR List(const std::string& path, std::string code_page, bool utf16);

 private:
  RECERR Open(const std::string& path);
  RECERR Finish(const std::string& path);
  void Units(std::u16string_view text) {
    for (const char16_t unit : text) AppendLE16(out_, unit);
  }
  void Text(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }
  // The line end of the list's form.
  void LineEnd(bool utf16) { utf16 ? Units(u"\r\n") : Text("\r\n"); }

  ChkUserDict& dictionary_;
  // Written beside the old file, which keeps its content until the whole dictionary has been written.
  FileReplacement file_;
  Bytes out_;
};

RECERR UdWriter::Open(const std::string& path) {
  if (const RECERR result = file_.Open(path); Failed(result)) return SetError(result, path);
  return REC_OK;
}

RECERR UdWriter::Finish(const std::string& path) {
  // The new file takes the old one's place only after a complete write. On a failure the
  // replacement is given up and changed_ stays as it was.
  if (Failed(file_.Output().Write(out_)) || Failed(file_.Commit())) {
    file_.Abandon();
    return SetError(FILE_WRITE_ERR, path);
  }
  dictionary_.changed_ = false;
  return REC_OK;
}

// The layout is the same under each of the four headers; `header` selects just the opening text.
RECERR UdWriter::Internal(const std::string& path, UdFormat header) {
  if (const RECERR result = Open(path); Failed(result)) return result;
  Text(kHeaders[static_cast<size_t>(header)]);
  // A file of this form gets at least one section, which also stays in the dictionary.
  if (dictionary_.sections_.empty()) dictionary_.CreateSection(kDefaultSectionName);
  for (const auto& section : dictionary_.sections_) {
    Text(section->Name());
    Text("\r\n");
    // The case mark goes only into the word written; the section's own attributes stay as they are.
    AppendLE32(out_, section->Attributes() | (section->CaseSensitive() ? kCaseSensitiveAttribute : 0));
    // An entry for "cat" without a replacement takes 14 bytes: 6 for the word, 2 for its zero
    // unit, 4 for the flags and 2 for the empty replacement's zero unit.
    for (const CUDSect::Entry& entry : section->Entries()) {
      Units(entry.word);
      AppendLE16(out_, 0);
      AppendLE32(out_, entry.flags);
      Units(entry.replacement);
      AppendLE16(out_, 0);
    }
    // Read back as the units 0x0A0D and 0x0909, by which ReadUnits recognises the end of the
    // section.
    Text("\r\n\t\t");
  }
  return Finish(path);
}

// Lists carry words, expressions and section names; attributes, replacements and entry flags are
// not written.
RECERR UdWriter::List(const std::string& path, std::string code_page_name, bool utf16) {
  int code_page = -1;
  if (!utf16) {
    // A dictionary with a language line keeps to its own code page over the caller's, since
    // ReadList8 derives the code page from that line again.
    if (!dictionary_.language_line_.empty()) code_page_name = dictionary_.code_page_name_;
    if (code_page_name.empty()) code_page_name = kDefaultListCodePage;
    // Asked before the file is opened, so that a name that names no code page leaves the file as it was.
    if (Failed(ChrFindCodePage(code_page_name.c_str(), &code_page))) return SetError(CHK_FORMAT_ERR, code_page_name);
  }
  if (const RECERR result = Open(path); Failed(result)) return result;
  if (utf16) AppendLE16(out_, kByteOrderMark);
  const auto convert = [&](std::u16string_view text, std::string* bytes) {
    // The conversion takes a zero-terminated string, which a view need not be.
    const std::u16string source(text);
    bytes->assign(kListByteLimit + 8, '\0');
    size_t written = 0;
    const RECERR result = ChrConvUnicode2CPString(source.c_str(), code_page, bytes->data(), kListByteLimit, &written);
    if (Failed(result)) return false;
    bytes->resize(strnlen(bytes->data(), std::min(written, kListByteLimit)));
    return true;
  };
  // Comes before everything else because ReadList8 looks for the language line in the first line
  // only. The UTF-16 form leaves it out.
  if (!utf16 && !dictionary_.language_line_.empty()) {
    std::string bytes;
    if (convert(dictionary_.language_line_, &bytes)) Text(bytes);
    LineEnd(false);
  }
  if (dictionary_.sections_.empty()) return Finish(path);
  const auto has_expression = [](const std::unique_ptr<CUDSect>& section) { return section->ExpressionCount() > 0; };
  // One section named "[Default]" without expressions needs no header, because a plain list is
  // read back into a section of that name. Any other dictionary is written in the sectioned form.
  const bool plain = dictionary_.sections_.size() == 1 &&
                     dictionary_.sections_.front()->Name() == kDefaultSectionName &&
                     std::none_of(dictionary_.sections_.begin(), dictionary_.sections_.end(), has_expression);
  const auto word_line = [&](std::u16string_view word, bool expression) {
    if (utf16) {
      if (expression) Units(kExpressionLine);
      Units(word);
      LineEnd(true);
      return;
    }
    std::string bytes;
    if (!convert(word, &bytes)) return;  // a word that the code page cannot hold is left out
    if (expression) Text("#REG ");
    Text(bytes);
    LineEnd(false);
  };
  if (plain) {
    for (const CUDSect::Entry& entry : dictionary_.sections_.front()->Entries()) word_line(entry.word, false);
    return Finish(path);
  }
  utf16 ? Units(u"#XWL 1.0\r\n") : Text(kSectionedHeader);
  for (const auto& section : dictionary_.sections_) {
    if (utf16) {
      Units(kSectionLine);
      for (const char byte : section->Name()) AppendLE16(out_, static_cast<uint8_t>(byte));
    } else {
      // The cut applies to the line with its tag of 5 bytes, so at most 122 bytes of the name
      // remain.
      Text(std::string("#SEC ").append(section->Name()).substr(0, 127));
    }
    LineEnd(utf16);
    for (const CUDSect::Entry& entry : section->Entries()) {
      // A plain word is written as a word whatever its case mark; rules and expressions carry the expression mark.
      const bool expression = SortOf(entry.flags) != EntrySort::kPlain || entry.word.starts_with(u'#');
      word_line(entry.word, expression);
    }
  }
  return Finish(path);
}

RECERR ChkUserDict::SaveInternal(const std::string& file_name, UdFormat header) {
  // The value indexes kHeaders, which has texts for the four internal forms alone.
  if (static_cast<uint32_t>(header) > static_cast<uint32_t>(UdFormat::kInternal3)) return API_PARAMETER_ERR;
  UdWriter writer(*this);
  return writer.Internal(file_name, header);
}

RECERR ChkUserDict::Save(const char* file_name, int style, const char* code_page) {
  if (style < 0 || style > static_cast<int>(UdStyle::kAsLoaded)) return API_PARAMETER_ERR;
  // The name given wins, then the file the dictionary came from, then the setting.
  std::string path = file_name && *file_name ? std::string(file_name) : file_name_;
  if (path.empty()) path = sts_UserDictionaryFileName.Get();
  if (path.empty()) return SetError(CHK_OPEN_ERR, "''");
  const std::string page = code_page ? code_page : "";
  UdWriter writer(*this);
  RECERR result = REC_OK;
  auto chosen = static_cast<UdStyle>(style);
  if (chosen == UdStyle::kAsLoaded) {
    switch (format_) {
      case UdFormat::kList8:
      case UdFormat::kList8Language: chosen = UdStyle::kList8; break;
      case UdFormat::kListUtf16: chosen = UdStyle::kListUtf16; break;
      case UdFormat::kUnknown: chosen = UdStyle::kAsLoaded; break;
      // Dictionaries read from internal codes are saved in the sectioned internal form, as there
      // is no writer for codes.
      default: chosen = UdStyle::kInternal; break;
    }
  }
  switch (chosen) {
    case UdStyle::kInternal: result = writer.Internal(path); break;
    case UdStyle::kList8:
      // "unicode" in place of a code page, in any case, turns the 8-bit list into a UTF-16 one.
      result = EqualsNoCase(page, "unicode") ? writer.List(path, page, true) : writer.List(path, page, false);
      break;
    case UdStyle::kListUtf16: result = writer.List(path, page, true); break;
    case UdStyle::kAsLoaded: break;
  }
  // The name given becomes the dictionary's own, so a later save without a name goes there.
  if (file_name && *file_name) file_name_ = file_name;
  return result;
}

}  // namespace velmora
