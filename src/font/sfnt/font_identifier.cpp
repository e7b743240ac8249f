/*
 * Sorts a font file into one of the FontFileKind values from a few bytes at known places, and
 * counts the members of a collection. The functions taking a file name open the file and pass it
 * to the stream versions. Below those, seeks and reads are followed by Check, which throws
 * StreamException; the stream versions turn that into 0 or kUnknown, so a truncated or unopened
 * file needs no path of its own. The helpers share the stream's position: readFontTag leaves it on
 * the tag it read, and identifyFontTag and isCIDFontNameIndex start from where it stands.
 */
#include "font/sfnt/font_identifier.h"

#include <array>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "support/log.h"

namespace velmora::font {
namespace {

using Tag = std::array<char, 4>;

constexpr std::string_view kCollectionTag = "ttcf";
// The length is given because the literal begins with a NUL: a view made from the pointer alone
// would be empty.
constexpr std::string_view kTrueTypeTag = std::string_view("\0\1\0\0", 4);
constexpr std::string_view kAppleTrueTypeTag = "true";
constexpr std::string_view kOpenTypeCffTag = "OTTO";
constexpr std::string_view kCffTableTag = "CFF ";
constexpr std::string_view kBareCffStart = std::string_view("\1\0", 2);
constexpr std::string_view kPostScriptStart = "%!";
constexpr std::string_view kCidFontName = "CIDFontName";
// A longer name counts as malformed data, which makes the whole file kUnknown.
constexpr size_t kLongestName = 127;
constexpr size_t kTableRecordSize = 16;

class StreamException : public std::exception {
 public:
  const char* what() const noexcept override { return "Stream exception!"; }
};

// A read that comes up short sets failbit along with eofbit and is caught here; eofbit alone
// passes.
void Check(const std::istream& in) {
  if (in.fail() || in.bad()) throw StreamException();
}

void SeekTo(std::istream& in, uint64_t offset) {
  in.seekg(static_cast<std::streamoff>(offset));
  Check(in);
}

// size may be at most 4, the length of the buffer. The bytes 01 02 give 1 * 256 + 2 = 258.
uint64_t ReadBigEndian(std::istream& in, size_t size) {
  std::array<unsigned char, 4> bytes{};
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  Check(in);
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) value = value << 8 | bytes[i];
  return value;
}

std::string_view View(const Tag& tag) { return {tag.data(), tag.size()}; }

Tag readFontTag(std::istream& in, uint64_t offset) {
  SeekTo(in, offset);
  Tag tag{};
  in.read(tag.data(), tag.size());
  Check(in);
  SeekTo(in, offset);
  // As a C string: the TrueType tag begins with a NUL, which a text log must not receive.
  const char* text = tag.data();
  Trace(LogModule::kFont, "  At %llx: tag=%.4s", static_cast<unsigned long long>(offset), text);
  return tag;
}

// Expects the stream at the start of the CFF data. Byte 2 there holds the header size; the name
// index follows the header as a 2-byte count, a 1-byte offset size, count + 1 offsets and then the
// names.
bool isCIDFontNameIndex(std::istream& in) {
  const auto start = static_cast<uint64_t>(in.tellg());
  SeekTo(in, start + 2);
  const uint64_t header_size = ReadBigEndian(in, 1);
  SeekTo(in, start + header_size);
  const uint64_t count = ReadBigEndian(in, 2);
  if (count == 0) return false;
  Trace(LogModule::kFont, "At %llx: %zd offsets", static_cast<unsigned long long>(start), static_cast<size_t>(count));
  const uint64_t offset_size = ReadBigEndian(in, 1);
  // A larger size would overrun the buffer in ReadBigEndian.
  if (offset_size < 1 || offset_size > 4) throw StreamException();
  std::vector<uint64_t> offsets(count + 1);
  for (uint64_t& offset : offsets) offset = ReadBigEndian(in, offset_size);
  // The names lie one after the other from here, placed by their offsets relative to the first one; all of their
  // bytes must be there.
  const auto names_start = static_cast<uint64_t>(in.tellg());
  if (offsets.back() < offsets.front()) throw StreamException();
  if (const uint64_t names_size = offsets.back() - offsets.front(); names_size > 0) {
    // Seeking past the end of a file can succeed, so the last byte of the names is actually read
    // to prove that it is there.
    SeekTo(in, names_start + names_size - 1);
    ReadBigEndian(in, 1);
  }
  for (uint64_t i = 0; i < count; ++i) {
    // The order is tested first because the unsigned difference would wrap. Offsets 1 and 12 give
    // length 11, the length of CIDFontName.
    if (offsets[i + 1] < offsets[i] || offsets[i + 1] - offsets[i] > kLongestName) throw StreamException();
    const uint64_t length = offsets[i + 1] - offsets[i];
    std::string name(length, '\0');
    SeekTo(in, names_start + (offsets[i] - offsets.front()));
    in.read(name.data(), static_cast<std::streamsize>(length));
    Check(in);
    Trace(LogModule::kFont, "  %zd: %zx..%zx=%s", static_cast<size_t>(i), static_cast<size_t>(offsets[i]),
          static_cast<size_t>(offsets[i + 1]), name);
    if (name == kCidFontName) return true;
  }
  return false;
}

// Expects the stream to stand on the tag. With member set, a bare CFF or PostScript start is not
// accepted, since the members of a collection are sfnt fonts.
FontFileKind identifyFontTag(std::istream& in, const Tag& tag, bool member) {
  const std::string_view text = View(tag);
  if (text == kTrueTypeTag || text == kAppleTrueTypeTag) return FontFileKind::kTrueType;
  if (text.starts_with(kBareCffStart) && !member)
    return isCIDFontNameIndex(in) ? FontFileKind::kCIDCFF : FontFileKind::kCFF;
  if (text == kOpenTypeCffTag) {
    const auto table_start = static_cast<uint64_t>(in.tellg());
    SeekTo(in, table_start + 4);
    const uint64_t tables = ReadBigEndian(in, 2);
    Trace(LogModule::kFont, "At %llx: %zd tables", static_cast<unsigned long long>(table_start),
          static_cast<size_t>(tables));
    for (uint64_t i = 0; i < tables; ++i) {
      // The records follow a 12-byte header, so in a font at offset 0 record 2 lies at 12 + 16 * 2
      // = 44.
      const uint64_t record = table_start + 12 + kTableRecordSize * i;
      if (View(readFontTag(in, record)) != kCffTableTag) continue;
      SeekTo(in, record + 8);
      // The table's offset counts from the start of the file, also for a collection member, so
      // table_start is not added.
      SeekTo(in, ReadBigEndian(in, 4));
      return isCIDFontNameIndex(in) ? FontFileKind::kOpenTypeCIDCFF : FontFileKind::kOpenTypeCFF;
    }
    return FontFileKind::kUnknown;
  }
  if (text.starts_with(kPostScriptStart) && !member) return FontFileKind::kType1;
  return FontFileKind::kUnknown;
}

// Puts the stream back where the caller had it, whatever happened.
class StreamRestorer {
 public:
  explicit StreamRestorer(std::istream& in) : in_(in), position_(in.tellg()) {}
  ~StreamRestorer() {
    // The state is cleared first because seekg does nothing on a failed stream. A position of -1
    // means that tellg had failed, and there is nowhere to go back to.
    in_.clear();
    if (position_ >= 0) in_.seekg(position_);
  }

 private:
  std::istream& in_;
  std::streampos position_;
};

size_t CountMembers(std::istream& in) {
  in.seekg(0, std::ios::end);
  Check(in);
  // A file too short for a tag is simply no collection.
  if (in.tellg() < 4) return 0;
  if (View(readFontTag(in, 0)) != kCollectionTag) return 0;
  SeekTo(in, 8);
  const auto count = static_cast<unsigned>(ReadBigEndian(in, 4));
  Trace(LogModule::kFont, "  TTC: offs=%u", count);
  return count;
}

}  // namespace

size_t countTTCFonts(std::istream& stream) {
  const StreamRestorer restorer(stream);
  try {
    return CountMembers(stream);
  } catch (const StreamException&) {
    return 0;
  }
}

FontFileKind identifyFontFile(std::istream& stream, unsigned long memberIndex) {
  const StreamRestorer restorer(stream);
  try {
    const Tag tag = readFontTag(stream, 0);
    if (View(tag) != kCollectionTag) return identifyFontTag(stream, tag, false);
    // This call handles its own read failures and answers 0, so a collection whose count cannot be
    // read ends as kUnknown on the test below.
    const size_t members = countTTCFonts(stream);
    Trace(LogModule::kFont, "Max count is %zu", members);
    if (members <= memberIndex) return FontFileKind::kUnknown;
    // The member offsets start at byte 12, 4 bytes each: member 2 has its offset at byte 20.
    SeekTo(stream, 12 + 4 * static_cast<uint64_t>(memberIndex));
    const auto offset = static_cast<unsigned>(ReadBigEndian(stream, 4));
    Trace(LogModule::kFont, "  Ind %u: offs=%u", static_cast<unsigned>(memberIndex), offset);
    return identifyFontTag(stream, readFontTag(stream, offset), true);
  } catch (const StreamException&) {
    return FontFileKind::kUnknown;
  }
}

size_t countTTCFonts(const std::string& fileName) {
  Trace(LogModule::kFont, "Counting %s", fileName);
  // If the file does not open, the stream starts out failed, the first Check throws, and the
  // result is 0.
  std::ifstream file(fileName, std::ios::in | std::ios::binary);
  return countTTCFonts(file);
}

FontFileKind identifyFontFile(const std::string& fileName, unsigned long memberIndex) {
  Trace(LogModule::kFont, "Identifying %s", fileName);
  std::ifstream file(fileName, std::ios::in | std::ios::binary);
  return identifyFontFile(file, memberIndex);
}

}  // namespace velmora::font
