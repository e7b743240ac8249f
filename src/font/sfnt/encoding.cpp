/*
 * Turns one cmap subtable into three pair tables (code to glyph, code to Unicode, Unicode to
 * glyph) and answers lookups on them. setCmapSubtable picks a parser by the format word; the
 * parser appends code-to-glyph pairs, and the platform and encoding decide whether Unicode pairs
 * are derived from them. addPostTable appends further Unicode pairs from glyph names. init has to
 * follow both, because lookups by key are binary searches over sorted pairs.
 */
#include "font/sfnt/encoding.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "font/tables/glyph_names.h"
#include "support/bytes.h"

namespace velmora::font {
namespace {

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

enum class CmapFormat : uint16_t {
  kByteEncoding = 0,
  kSegmentMapping = 4,
  kTrimmedTable = 6,
  kSegmentedCoverage = 12,
  kManyToOneRange = 13,
};

enum Platform : uint16_t { kPlatformUnicode = 0, kPlatformMacintosh = 1, kPlatformWindows = 3 };
enum WindowsEncoding : uint16_t { kWindowsSymbol = 0, kWindowsUnicodeBmp = 1, kWindowsUnicodeFull = 10 };
constexpr uint16_t kMacintoshRoman = 0;

// No character map can name more codes than Unicode has; a subtable that claims more is damaged or hostile.
constexpr uint32_t kLastCodePoint = 0x10FFFF;
// 1,114,112 pairs, held in 64 bits to match the sums compared with it.
constexpr uint64_t kMostPairs = uint64_t{kLastCodePoint} + 1;

// Six header bytes and one glyph byte for each of 256 codes.
constexpr size_t kByteEncodingSize = 262;
constexpr size_t kSegmentHeaderSize = 14;
constexpr size_t kTrimmedHeaderSize = 10;
constexpr size_t kGroupHeaderSize = 16;
constexpr size_t kGroupSize = 12;
constexpr uint32_t kDamagedGroupCount = 0xFFFFFFFF;
constexpr uint32_t kBmpEnd = 0x10000;

constexpr uint32_t kSymbolPageStart = 0xF000;
constexpr uint32_t kSymbolPage1 = 0xF100;
constexpr uint32_t kSymbolPage2 = 0xF200;
constexpr uint32_t kSymbolPage3 = 0xF300;
constexpr uint32_t kNoSymbolPage = 0xFF;

constexpr uint32_t kPostVersion1 = 0x00010000;
constexpr uint32_t kPostVersion2 = 0x00020000;
constexpr uint32_t kPostVersion3 = 0x00030000;
constexpr size_t kPostHeaderSize = 32;
constexpr size_t kStandardNames = 258;
constexpr size_t kMostNamedGlyphs = 1000;
constexpr uint16_t kFirstCustomName = 258;
constexpr uint16_t kLastCustomName = 32767;

// Reads a big-endian value at an absolute offset. The callers compare the offset with the table
// size beforehand.
uint16_t U16(ByteSpan data, size_t offset) {
  ByteReader reader(data, std::endian::big);
  reader.Seek(offset);
  return reader.Read<uint16_t>();
}

uint32_t U32(ByteSpan data, size_t offset) {
  ByteReader reader(data, std::endian::big);
  reader.Seek(offset);
  return reader.Read<uint32_t>();
}

// The glyph of code 65 is the byte at 6 + 65 = 71. Codes with glyph 0 are kept, so this adds 256
// pairs.
bool ParseByteEncoding(ByteSpan data, Pairs& out) {
  if (data.size() < kByteEncodingSize) return false;
  for (uint32_t code = 0; code < 256; ++code) out.emplace_back(code, data[6 + code]);
  return true;
}

// Format 4 holds four parallel arrays, one word per segment in each, and stores twice the segment
// count. With 2 segments the end codes start at 14, the start codes at 20 (after a padding word),
// the deltas at 24 and the range offsets at 28, so at least 32 bytes are needed.
bool ParseSegmentMapping(ByteSpan data, Pairs& out) {
  if (data.size() < kSegmentHeaderSize) return false;
  const size_t segments = U16(data, 6) / 2;
  if (segments == 0) return true;
  const size_t end_codes = 14, start_codes = 16 + 2 * segments, deltas = 16 + 4 * segments,
               range_offsets = 16 + 6 * segments;
  if (range_offsets + 2 * segments > data.size()) return false;
  // Segments may overlap and each can span 65,536 codes, so the total is checked before a pair is
  // stored.
  uint64_t pairs = 0;
  for (size_t i = 0; i < segments; ++i) {
    const uint16_t start = U16(data, start_codes + 2 * i), end = U16(data, end_codes + 2 * i);
    if (start <= end) pairs += end - start + 1;
  }
  if (pairs > kMostPairs) return false;
  for (size_t i = 0; i < segments; ++i) {
    const uint32_t start = U16(data, start_codes + 2 * i), end = U16(data, end_codes + 2 * i);
    const uint16_t delta = U16(data, deltas + 2 * i);
    const size_t range_word = range_offsets + 2 * i;
    const uint16_t range_offset = U16(data, range_word);
    if (start > end) continue;
    // The 32-bit counter lets a segment that ends at 0xFFFF finish; a 16-bit one would wrap to 0
    // and loop forever.
    for (uint32_t code = start; code <= end; ++code) {
      uint32_t glyph = 0;
      if (range_offset == 0) {
        // The delta works modulo 65,536 and so can be negative: code 0x41 with delta 0xFFE4 gives
        // 0x10025, cut to glyph 0x25.
        glyph = (code + delta) & 0xFFFF;
      } else {
        // The range offset counts bytes from its own word, not from the table start. With the word
        // at 28 and an offset of 4, the third code of the segment reads its glyph at 28 + 4 + 4 =
        // 36.
        const size_t entry = range_word + (range_offset & ~1u) + 2 * (code - start);
        if (entry + 2 > data.size()) return false;
        const uint16_t value = U16(data, entry);
        // A stored 0 means no glyph and must stay 0, so the delta is added to other values only.
        glyph = value == 0 ? 0 : (value + delta) & 0xFFFF;
      }
      out.emplace_back(code, glyph);
    }
  }
  return true;
}

// Format 6 maps one run of consecutive codes: a first code of 32 with 3 entries gives codes 32, 33
// and 34, from offsets 10, 12 and 14.
bool ParseTrimmedTable(ByteSpan data, Pairs& out) {
  if (data.size() < kTrimmedHeaderSize) return false;
  const uint32_t first = U16(data, 6);
  const size_t entries = U16(data, 8);
  if (kTrimmedHeaderSize + 2 * entries > data.size()) return false;
  for (size_t i = 0; i < entries; ++i) out.emplace_back(first + i, U16(data, kTrimmedHeaderSize + 2 * i));
  return true;
}

// Serves formats 12 and 13, whose groups hold a start code, an end code and a glyph. For codes
// 0x4E00 to 0x4E02 and glyph 100, format 12 yields glyphs 100, 101 and 102, and format 13 yields
// 100 three times.
bool ParseGroups(ByteSpan data, bool one_glyph_per_group, Pairs& out) {
  if (data.size() < kGroupHeaderSize) return false;
  const uint32_t groups = U32(data, 12);
  // The product is formed in 64 bits, so a huge group count cannot wrap to a small size and pass.
  if (groups == kDamagedGroupCount || kGroupHeaderSize + uint64_t{kGroupSize} * groups > data.size()) return false;
  // A few bytes of groups can claim four billion codes: count them before expanding any.
  uint64_t pairs = 0;
  for (uint32_t i = 0; i < groups; ++i) {
    const size_t group = kGroupHeaderSize + kGroupSize * i;
    const uint32_t start = U32(data, group), end = U32(data, group + 4);
    // A reversed group holds no codes; without this skip the unsigned subtraction would wrap to an
    // enormous count.
    if (end < start) continue;
    pairs += uint64_t{end} - start + 1;
  }
  if (pairs > kMostPairs) return false;
  for (uint32_t i = 0; i < groups; ++i) {
    const size_t group = kGroupHeaderSize + kGroupSize * i;
    const uint32_t start = U32(data, group), end = U32(data, group + 4), glyph = U32(data, group + 8);
    // The 64-bit counter is needed for a group that ends at 0xFFFFFFFF, where a 32-bit one could
    // never exceed the end.
    for (uint64_t code = start; code <= end; ++code)
      out.emplace_back(static_cast<uint32_t>(code),
                       one_glyph_per_group ? glyph : static_cast<uint32_t>(glyph + (code - start)));
  }
  return true;
}

// Needs pairs sorted by key and returns the first of equal keys. lower_bound may stop at a larger
// key: with keys 3 and 9, searching 5 lands on 9, so the key is compared again and the end
// returned.
template <class Key>
auto FindKey(const Pairs& pairs, Key key) {
  const auto found = std::ranges::lower_bound(pairs, key, {}, &Pairs::value_type::first);
  return found != pairs.end() && found->first == key ? found : pairs.end();
}

}  // namespace

// The tables keep duplicates and their order. Equality compares the identifiers and the pairs in
// sequence, so the same pairs in another order count as different.
struct TrueTypeEncoding::Impl {
  Pairs codeToGlyph;
  Pairs codeToUnicode;
  Pairs unicodeToGlyph;
  uint16_t platformID = kNoIdentifier;
  uint16_t encodingID = kNoIdentifier;

  bool operator==(const Impl&) const = default;

  // Translates codes through the Macintosh table. Codes beyond that table get no Unicode value but
  // stay in codeToGlyph.
  void AddMacintoshRoman() {
    uint32_t count = 0;
    const uint16_t* to_unicode = get_macostou(&count);
    for (const auto& [code, glyph] : codeToGlyph) {
      if (code >= count) continue;
      const uint32_t unicode = to_unicode[code];
      codeToUnicode.emplace_back(code, unicode);
      unicodeToGlyph.emplace_back(unicode, glyph);
    }
  }

  // The codes of these maps are Unicode values already, so code and character are the same number.
  void AddUnicode() {
    for (const auto& [code, glyph] : codeToGlyph) {
      codeToUnicode.emplace_back(code, code);
      unicodeToGlyph.emplace_back(code, glyph);
    }
  }

  // Names extend the Unicode-to-glyph table alone; getUnicode does not see them. A name without a
  // known Unicode value adds nothing.
  void AddName(std::string_view name, uint32_t glyph) {
    if (const std::optional<uint32_t> unicode = UnicodeOfGlyphName(name)) unicodeToGlyph.emplace_back(*unicode, glyph);
  }
};

TrueTypeEncoding::TrueTypeEncoding() : impl_(std::make_unique<Impl>()) {}
TrueTypeEncoding::TrueTypeEncoding(const TrueTypeEncoding& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
// The source is left without an Impl: until it is assigned again, it may only be destroyed,
// assigned to or swapped.
TrueTypeEncoding::TrueTypeEncoding(TrueTypeEncoding&& other) noexcept = default;
TrueTypeEncoding& TrueTypeEncoding::operator=(const TrueTypeEncoding& other) {
  // The copy is complete before the old tables are released, so a failed allocation leaves this
  // object unchanged.
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}
// Swapping hands the old tables to the source, which releases them when it is destroyed.
TrueTypeEncoding& TrueTypeEncoding::operator=(TrueTypeEncoding&& other) noexcept {
  impl_.swap(other.impl_);
  return *this;
}
TrueTypeEncoding::~TrueTypeEncoding() = default;

// The identifiers are set before anything can fail. Null data of size 0 succeeds and sets them
// alone, which gives a map to be filled from glyph names. Pairs are appended and earlier ones are
// not cleared.
bool TrueTypeEncoding::setCmapSubtable(uint16_t platformID, uint16_t encodingID, const char* data, size_t size) {
  impl_->platformID = platformID;
  impl_->encodingID = encodingID;
  if (!data && size == 0) return true;
  if (!data || size < 2) return false;
  const ByteSpan subtable(reinterpret_cast<const uint8_t*>(data), size);
  bool parsed = false;
  switch (static_cast<CmapFormat>(U16(subtable, 0))) {
    case CmapFormat::kByteEncoding: parsed = ParseByteEncoding(subtable, impl_->codeToGlyph); break;
    case CmapFormat::kSegmentMapping: parsed = ParseSegmentMapping(subtable, impl_->codeToGlyph); break;
    case CmapFormat::kTrimmedTable: parsed = ParseTrimmedTable(subtable, impl_->codeToGlyph); break;
    case CmapFormat::kSegmentedCoverage: parsed = ParseGroups(subtable, false, impl_->codeToGlyph); break;
    case CmapFormat::kManyToOneRange: parsed = ParseGroups(subtable, true, impl_->codeToGlyph); break;
    default: return false;
  }
  if (!parsed) return false;
  if (platformID == kPlatformMacintosh && encodingID == kMacintoshRoman) {
    impl_->AddMacintoshRoman();
    return true;
  }
  if ((platformID == kPlatformWindows && (encodingID == kWindowsUnicodeBmp || encodingID == kWindowsUnicodeFull)) ||
      platformID == kPlatformUnicode) {
    impl_->AddUnicode();
    return true;
  }
  // A Windows Symbol map is accepted without Unicode pairs, as its codes are not characters. Other
  // platform and encoding pairs yield false although their code-to-glyph pairs were parsed.
  return platformID == kPlatformWindows && encodingID == kWindowsSymbol;
}

// Version 1 gives the first 258 glyphs the standard names in order, version 2 stores a name index
// per glyph, and version 3 carries no names, which is a success that adds nothing.
bool TrueTypeEncoding::addPostTable(const char* data, size_t size) {
  if (!data || size < kPostHeaderSize) return false;
  const ByteSpan post(reinterpret_cast<const uint8_t*>(data), size);
  const std::span<const char* const> standard = MacintoshGlyphOrder();
  switch (U32(post, 0)) {
    case kPostVersion3: return true;
    case kPostVersion1:
      if (size != kPostHeaderSize) return false;
      for (uint32_t glyph = 0; glyph < kStandardNames; ++glyph) impl_->AddName(standard[glyph], glyph);
      return true;
    case kPostVersion2: break;
    default: return false;
  }
  if (size < kPostHeaderSize + 2) return false;
  const size_t glyphs = U16(post, kPostHeaderSize);
  // The names follow the glyph count and one index word per glyph: for 3 glyphs they start at 32 +
  // 2 + 6 = 40.
  const size_t names_start = kPostHeaderSize + 2 + 2 * glyphs;
  if (names_start > size) return false;
  // Names of large fonts are not read.
  if (glyphs > kMostNamedGlyphs) return true;
  std::vector<std::string_view> custom;
  // Each custom name is a length byte followed by its characters. A name cut off by the table end
  // stops the reading, and the complete ones before it are still used. The views point into the
  // caller's data and are needed during this call only.
  for (size_t position = names_start; custom.size() < glyphs && position < size;) {
    const size_t length = post[position];
    if (position + 1 + length > size) break;
    custom.emplace_back(data + position + 1, length);
    position += 1 + length;
  }
  for (size_t glyph = 0; glyph < glyphs; ++glyph) {
    const uint16_t name = U16(post, kPostHeaderSize + 2 + 2 * glyph);
    if (name == 0 || name > kLastCustomName) continue;
    // Indexes below 258 name standard glyphs and the rest count from there: 260 is custom[2]. An
    // index past the names read is ignored.
    if (name < kFirstCustomName)
      impl_->AddName(standard[name], static_cast<uint32_t>(glyph));
    else if (static_cast<size_t>(name - kFirstCustomName) < custom.size())
      impl_->AddName(custom[name - kFirstCustomName], static_cast<uint32_t>(glyph));
  }
  return true;
}

// The sort keeps pairs of one key in the order they were added, so that a character the cmap maps is found there before
// any glyph that merely carries its name.
void TrueTypeEncoding::init() {
  for (Pairs* pairs : {&impl_->codeToGlyph, &impl_->codeToUnicode, &impl_->unicodeToGlyph})
    std::ranges::stable_sort(*pairs, {}, &Pairs::value_type::first);
}

// Appends 65,536 pairs to each table in ascending order, so an encoding that was empty before is
// already sorted.
void TrueTypeEncoding::set2ByteIdentityEncoding() {
  impl_->platformID = kPlatformWindows;
  impl_->encodingID = kWindowsUnicodeBmp;
  for (uint32_t code = 0; code < kBmpEnd; ++code)
    for (Pairs* pairs : {&impl_->codeToGlyph, &impl_->codeToUnicode, &impl_->unicodeToGlyph})
      pairs->emplace_back(code, code);
}

uint16_t TrueTypeEncoding::getPlatformID() const { return impl_->platformID; }
uint16_t TrueTypeEncoding::getEncodingID() const { return impl_->encodingID; }

// A code that is mapped to glyph 0 returns 0; kNoGlyph means that the code is absent.
uint32_t TrueTypeEncoding::getGlyphIndex(uint32_t code) const {
  const auto found = FindKey(impl_->codeToGlyph, code);
  return found == impl_->codeToGlyph.end() ? kNoGlyph : found->second;
}

uint32_t TrueTypeEncoding::getUnicode(uint32_t code) const {
  const auto found = FindKey(impl_->codeToUnicode, code);
  return found == impl_->codeToUnicode.end() ? 0 : found->second;
}

uint32_t TrueTypeEncoding::getGlyphIndexByUnicode(uint32_t unicode) const {
  const auto found = FindKey(impl_->unicodeToGlyph, unicode);
  return found == impl_->unicodeToGlyph.end() ? kNoGlyph : found->second;
}

// Scans by value, since the table is sorted by character. After init, a glyph with several
// characters yields the lowest.
uint32_t TrueTypeEncoding::getUnicodeByGlyphIndex(uint32_t glyph) const {
  const auto found = std::ranges::find(impl_->unicodeToGlyph, glyph, &Pairs::value_type::second);
  return found == impl_->unicodeToGlyph.end() ? 0 : found->first;
}

size_t TrueTypeEncoding::getCountOfCodes() const { return impl_->codeToGlyph.size(); }

// Counts pairs, not distinct characters: one that both the cmap and a glyph name supply counts
// twice.
size_t TrueTypeEncoding::getCountOfBMPUnicodes() const {
  return std::ranges::count_if(impl_->unicodeToGlyph, [](const auto& pair) { return pair.first < kBmpEnd; });
}

size_t TrueTypeEncoding::getCountOfHighUnicodes() const {
  return impl_->unicodeToGlyph.size() - getCountOfBMPUnicodes();
}

// Needs sorted codes. Page 0xF0 wins over single bytes, and single bytes win over pages 0xF1 and
// 0xF2: codes 0x41 and 0xF141 give 0, while 0xF141 alone gives 0xF1. Code 0 does not count as a
// single byte.
uint32_t TrueTypeEncoding::getSymbolicEncodingHighByte() const {
  if (impl_->platformID != kPlatformWindows || impl_->encodingID != kWindowsSymbol) return kNoSymbolPage;
  const Pairs& codes = impl_->codeToGlyph;
  const auto high = std::ranges::lower_bound(codes, kSymbolPageStart, {}, &Pairs::value_type::first);
  if (high != codes.end() && high->first < kSymbolPage1) return 0xF0;
  const bool single_bytes =
      std::ranges::any_of(codes, [](const auto& pair) { return pair.first >= 1 && pair.first <= 255; });
  if (single_bytes) return 0;
  if (high == codes.end()) return kNoSymbolPage;
  if (high->first < kSymbolPage2) return 0xF1;
  if (high->first < kSymbolPage3) return 0xF2;
  return kNoSymbolPage;
}

bool TrueTypeEncoding::operator==(const TrueTypeEncoding& other) const { return *impl_ == *other.impl_; }

// Writes the identifiers, then for each table a count and its pairs. The table order must match
// deserialize.
void TrueTypeEncoding::serialize(std::ostream& out) const {
  WriteValue(out, impl_->platformID);
  WriteValue(out, impl_->encodingID);
  for (const Pairs* pairs : {&impl_->codeToGlyph, &impl_->codeToUnicode, &impl_->unicodeToGlyph}) {
    WriteValue(out, static_cast<uint32_t>(pairs->size()));
    for (const auto& [key, value] : *pairs) {
      out.write(reinterpret_cast<const char*>(&key), sizeof key);
      out.write(reinterpret_cast<const char*>(&value), sizeof value);
    }
  }
  CheckWritten(out);
}

// The 8 is the size of a stored pair. Each table is read aside and swapped in when complete, so an
// exception keeps the old one, though identifiers and earlier tables are already replaced. Nothing
// is sorted here; the stored order is kept.
void TrueTypeEncoding::deserialize(std::istream& in) {
  impl_->platformID = ReadValue<uint16_t>(in);
  impl_->encodingID = ReadValue<uint16_t>(in);
  for (Pairs* pairs : {&impl_->codeToGlyph, &impl_->codeToUnicode, &impl_->unicodeToGlyph}) {
    const uint32_t count = ReadCount(in, 8);
    Pairs read(count);
    for (auto& [key, value] : read) {
      key = ReadValue<uint32_t>(in);
      value = ReadValue<uint32_t>(in);
    }
    pairs->swap(read);
  }
}

}  // namespace velmora::font
