/*
 * Builds the list of a font's encodings from its cmap and post tables and searches it by index or
 * by identifiers. init keeps a fixed order: readCmapTable creates the encodings, readPostTable
 * adds glyph names to them, and each encoding then sorts its tables. Searches by identifiers go
 * through findEncoding, which returns the first match, so the order of the cmap's records decides
 * between duplicates.
 */
#include "font/sfnt/encoding_list.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "font/sfnt/font_exceptions.h"
#include "support/bytes.h"

namespace velmora::font {
namespace {

constexpr size_t kCmapHeaderSize = 4;
constexpr size_t kEncodingRecordSize = 8;
constexpr size_t kPostHeaderSize = 32;
constexpr uint32_t kPostVersion1 = 0x00010000;
constexpr uint32_t kPostVersion2 = 0x00020000;
constexpr size_t kMostBmpCodesOfExtensionFont = 999;
constexpr size_t kHighToBmpRatio = 5;
// Many records may name one subtable that maps all of Unicode: past this many codes in all, the rest are not read.
constexpr size_t kMostCodesOfAFont = 2 * 0x110000;
// Fonts carry a handful of maps; each kept one also takes the glyph names, so their number is bounded too.
constexpr size_t kMostEncodings = 256;

struct EncodingId {
  uint16_t platform;
  uint16_t encoding;
};
constexpr EncodingId kWindowsSymbol = {3, 0};
constexpr EncodingId kWindowsUnicodeBmp = {3, 1};
constexpr EncodingId kWindowsUnicodeFull = {3, 10};
constexpr EncodingId kMacintoshRoman = {1, 0};
// The default map, in order of preference. Platform-0 maps and the Windows Symbol map are never the default.
constexpr EncodingId kDefaultPreference[] = {kWindowsUnicodeFull, kWindowsUnicodeBmp, kMacintoshRoman};

struct EncodingRecord {
  uint16_t platform;
  uint16_t encoding;
  uint32_t offset;
};

}  // namespace

TrueTypeEncodingList::TrueTypeEncodingList() : encodings_(std::make_unique<Encodings>()) {}

// The command runs before the source is touched. Without a source both loaders stay empty, and so
// does the list.
TrueTypeEncodingList::TrueTypeEncodingList(EncodingListParameter& parameter) : TrueTypeEncodingList() {
  if (parameter.command) parameter.command->execute();
  TableLoader cmap, post;
  if (parameter.source) {
    loadTable("cmap", *parameter.source, cmap);
    loadTable("post", *parameter.source, post);
  }
  init(cmap, post);
}

TrueTypeEncodingList::TrueTypeEncodingList(const TrueTypeEncodingList& other)
    : encodings_(std::make_unique<Encodings>(*other.encodings_)) {}
// The source loses its vector and must be assigned again before it is used.
TrueTypeEncodingList::TrueTypeEncodingList(TrueTypeEncodingList&& other) noexcept = default;
// No move assignment is declared, so assigning a temporary copies the list as well.
TrueTypeEncodingList& TrueTypeEncodingList::operator=(const TrueTypeEncodingList& other) {
  if (this != &other) encodings_ = std::make_unique<Encodings>(*other.encodings_);
  return *this;
}
TrueTypeEncodingList::~TrueTypeEncodingList() = default;

// The table is removed from the source even when it has no stream or no length; the loader is then
// left as it was.
void TrueTypeEncodingList::loadTable(const std::string& tag, ITableInputStreamSource& source, TableLoader& loader) {
  std::unique_ptr<std::istream> stream = source.createTableStream(tag);
  const uint32_t length = source.getTableLength(tag);
  if (stream && length != 0) loader.load(*stream, length);
  source.removeTable(tag);
}

// Names must be added before the sort, or the lookups would search unsorted pairs. False means
// that no usable map was found.
bool TrueTypeEncodingList::init(const TableLoader& cmap, const TableLoader& post) {
  readCmapTable(cmap, post);
  if (!post.empty() && !encodings_->empty()) readPostTable(post);
  for (TrueTypeEncoding& encoding : *encodings_) encoding.init();
  return !encodings_->empty();
}

void TrueTypeEncodingList::readCmapTable(const TableLoader& cmap, const TableLoader& post) {
  ByteReader reader(ByteSpan(cmap.data(), cmap.size()), std::endian::big);
  // The table count stands at bytes 2 and 3: a shorter cmap holds no map.
  if (cmap.size() < kCmapHeaderSize) return;
  reader.Skip(2);
  const uint16_t tables = reader.Read<uint16_t>();
  std::vector<EncodingRecord> records;
  // A cmap that ends before its declared number of records still yields the complete ones.
  for (uint16_t i = 0; i < tables && reader.Holds(1, kEncodingRecordSize); ++i) {
    // Braces evaluate their initializers from left to right, so the three reads follow the order
    // in the file; constructor parentheses would not guarantee that.
    EncodingRecord record{reader.Read<uint16_t>(), reader.Read<uint16_t>(), reader.Read<uint32_t>()};
    // Offsets at or past the end are dropped, which keeps the remaining size computed below above
    // zero.
    if (record.offset < cmap.size()) records.push_back(record);
  }
  if (records.empty()) return;

  // A symbol font that names its glyphs is read through the names alone.
  const bool symbol = std::ranges::any_of(records, [](const EncodingRecord& record) {
    return record.platform == kWindowsSymbol.platform && record.encoding == kWindowsSymbol.encoding;
  });
  // The single encoding made here has identifiers but no codes, and readPostTable fills its
  // Unicode table. The font's other cmap records are ignored, and lookups by code find no glyph.
  if (symbol && hasPostTable(post)) {
    TrueTypeEncoding names;
    names.setCmapSubtable(kWindowsUnicodeBmp.platform, kWindowsUnicodeBmp.encoding, nullptr, 0);
    encodings_->push_back(std::move(names));
    return;
  }
  size_t codes = 0;
  for (const EncodingRecord& record : records) {
    if (codes > kMostCodesOfAFont || encodings_->size() >= kMostEncodings) break;
    // Running out of memory in one subtable drops that subtable alone; the next records are still
    // tried.
    try {
      TrueTypeEncoding encoding;
      const auto* data = reinterpret_cast<const char*>(cmap.data()) + record.offset;
      const bool taken = encoding.setCmapSubtable(record.platform, record.encoding, data, cmap.size() - record.offset);
      // Codes of rejected subtables count too, because parsing them cost the same work. Two maps
      // of 1,114,112 codes just reach the limit and both stay; a third with a single code exceeds
      // it, is dropped and ends the loop.
      codes += encoding.getCountOfCodes();
      if (taken && codes <= kMostCodesOfAFont) encodings_->push_back(std::move(encoding));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }
}

// Versions 1 and 2 are those that supply glyph names. The check reads the header only, not the
// names.
bool TrueTypeEncodingList::hasPostTable(const TableLoader& post) {
  if (post.size() < kPostHeaderSize) return false;
  ByteReader reader(ByteSpan(post.data(), post.size()), std::endian::big);
  const uint32_t version = reader.Read<uint32_t>();
  return version == kPostVersion1 || version == kPostVersion2;
}

void TrueTypeEncodingList::readPostTable(const TableLoader& post) {
  if (post.empty()) return;
  // The result is ignored on purpose of keeping the maps: an encoding stays usable when the post
  // table is refused.
  for (TrueTypeEncoding& encoding : *encodings_)
    encoding.addPostTable(reinterpret_cast<const char*>(post.data()), post.size());
}

// The reference points into the list, so assigning to the list or deserializing it can invalidate
// it.
const TrueTypeEncoding& TrueTypeEncodingList::getEncoding(size_t index) const {
  if (index >= encodings_->size()) throw InvalidEncodingIndexException();
  return (*encodings_)[index];
}

// Copies the encoding, and leaves the output untouched when the index is out of range.
bool TrueTypeEncodingList::getEncoding(size_t index, TrueTypeEncoding& out) const {
  if (index >= encodings_->size()) return false;
  out = (*encodings_)[index];
  return true;
}

TrueTypeEncodingList::Encodings::const_iterator TrueTypeEncodingList::findEncoding(uint16_t platformID,
                                                                                   uint16_t encodingID) const {
  return std::ranges::find_if(*encodings_, [&](const TrueTypeEncoding& encoding) {
    return encoding.getPlatformID() == platformID && encoding.getEncodingID() == encodingID;
  });
}

const TrueTypeEncoding& TrueTypeEncodingList::getEncoding(uint16_t platformID, uint16_t encodingID) const {
  const auto found = findEncoding(platformID, encodingID);
  if (found == encodings_->end()) throw InvalidEncodingIdentifierException();
  return *found;
}

bool TrueTypeEncodingList::getEncoding(uint16_t platformID, uint16_t encodingID, TrueTypeEncoding& out) const {
  const auto found = findEncoding(platformID, encodingID);
  if (found == encodings_->end()) return false;
  out = *found;
  return true;
}

bool TrueTypeEncodingList::isEncodingAvailable(uint16_t platformID, uint16_t encodingID) const {
  return findEncoding(platformID, encodingID) != encodings_->end();
}

// Without a match this returns the number of encodings, an index that is out of range;
// getDefaultEncodingIndex relies on that.
size_t TrueTypeEncodingList::getEncodingIndex(uint16_t platformID, uint16_t encodingID) const {
  return static_cast<size_t>(findEncoding(platformID, encodingID) - encodings_->begin());
}

bool TrueTypeEncodingList::getEncodingIdentifier(size_t index, uint16_t& platformID, uint16_t& encodingID) const {
  if (index >= encodings_->size()) return false;
  platformID = (*encodings_)[index].getPlatformID();
  encodingID = (*encodings_)[index].getEncodingID();
  return true;
}

// Preference outranks position: with Macintosh Roman at index 0 and Windows BMP at index 1, the
// result is 1.
long TrueTypeEncodingList::getDefaultEncodingIndex() const {
  for (const EncodingId& id : kDefaultPreference)
    if (const size_t index = getEncodingIndex(id.platform, id.encoding); index < encodings_->size())
      return static_cast<long>(index);
  return -1;
}

// With 100 BMP entries, 500 high ones are too few and 501 are enough. A map without BMP entries
// needs just one high entry, and one with 1,000 or more never qualifies. Entries added from glyph
// names count too.
bool TrueTypeEncodingList::isExtensionFont() const {
  const auto found = findEncoding(kWindowsUnicodeFull.platform, kWindowsUnicodeFull.encoding);
  if (found == encodings_->end()) return false;
  const size_t bmp = found->getCountOfBMPUnicodes(), high = found->getCountOfHighUnicodes();
  return bmp <= kMostBmpCodesOfExtensionFont && high > kHighToBmpRatio * bmp;
}

void TrueTypeEncodingList::serialize(std::ostream& out) const {
  WriteValue(out, static_cast<uint32_t>(encodings_->size()));
  for (const TrueTypeEncoding& encoding : *encodings_) encoding.serialize(out);
}

void TrueTypeEncodingList::deserialize(std::istream& in) {
  // Each encoding takes at least its two identifiers and three counts.
  constexpr uint64_t kSmallestEncoding = 16;
  // The smallest size is 2 + 2 + 3 * 4 = 16 bytes. The list is resized before the encodings are
  // read, so an exception midway leaves it partly replaced.
  encodings_->resize(ReadCount(in, kSmallestEncoding));
  for (TrueTypeEncoding& encoding : *encodings_) encoding.deserialize(in);
}

}  // namespace velmora::font
