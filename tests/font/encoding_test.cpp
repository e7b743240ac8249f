// Character maps: the cmap subtable formats, the glyph names of the post table, and the list of a font's maps.
#include <gmock/gmock.h>

#include <sstream>

#include "font/sfnt/encoding.h"
#include "font/sfnt/encoding_list.h"
#include "font/sfnt/font_exceptions.h"
#include "tests/font/sfnt_builder.h"

namespace velmora {
namespace {

using font::kNoGlyph;
using font::TableLoader;
using font::TrueTypeEncoding;
using font::TrueTypeEncodingList;
using test::BigEndian;

// Builds cmap and post tables byte by byte and checks which maps TrueTypeEncoding and
// TrueTypeEncodingList accept and which glyphs they answer. Format4, Format12 and Post each write
// one table. Parsed gives a single subtable to an encoding, while Cmap sets subtables behind a
// record directory that Loaded puts into the TableLoader from which a list is initialised. An
// encoding is filled by setCmapSubtable, and in the glyph-name tests by addPostTable as well,
// before init runs and its glyphs are asked for. Several cases stand in pairs on either side of a
// limit, so a shifted limit shows up here.
struct Segment {
  uint16_t start, end, delta, rangeOffset;
};

// A format-4 subtable; `glyphs` is the glyph array after the segment arrays.
std::string Format4(const std::vector<Segment>& segments, std::vector<uint16_t> glyphs = {}) {
  // Length, language and the three search fields are written as 0, so a test that expects such a
  // map to be taken also shows that the reader does not depend on them. End codes come before
  // start codes with a padding word between. The glyph array must follow the range offsets
  // directly, because a range offset counts bytes from its own position.
  BigEndian table;
  const auto count = static_cast<uint16_t>(segments.size());
  table.U16(4).U16(0).U16(0).U16(2 * count).U16(0).U16(0).U16(0);
  for (const Segment& segment : segments) table.U16(segment.end);
  table.U16(0);
  for (const Segment& segment : segments) table.U16(segment.start);
  for (const Segment& segment : segments) table.U16(segment.delta);
  for (const Segment& segment : segments) table.U16(segment.rangeOffset);
  for (const uint16_t glyph : glyphs) table.U16(glyph);
  return table.Bytes();
}

// Both ends belong to the run. Format 12 gives its codes rising glyph numbers that begin at glyph;
// format 13 gives the whole run that one glyph.
struct Group {
  uint32_t start, end, glyph;
};

// The length field is the 16 header bytes plus 12 for each group. Format 13 has the same layout,
// so a caller gets it by passing 13.
std::string Format12(const std::vector<Group>& groups, uint16_t format = 12) {
  BigEndian table;
  table.U16(format).U16(0).U32(16 + 12 * static_cast<uint32_t>(groups.size())).U32(0);
  table.U32(static_cast<uint32_t>(groups.size()));
  for (const Group& group : groups) table.U32(group.start).U32(group.end).U32(group.glyph);
  return table.Bytes();
}

// init has to follow setCmapSubtable; it also runs after a refusal, so the returned encoding has
// gone through the same steps either way. A test that cares about the refusal passes taken.
TrueTypeEncoding Parsed(uint16_t platform, uint16_t encoding, const std::string& subtable, bool* taken = nullptr) {
  TrueTypeEncoding parsed;
  const bool result = parsed.setCmapSubtable(platform, encoding, subtable.data(), subtable.size());
  if (taken) *taken = result;
  parsed.init();
  return parsed;
}

TEST(TrueTypeEncoding, SegmentMapping) {
  const TrueTypeEncoding closing = Parsed(3, 1, Format4({{0xFFFF, 0xFFFF, 1, 0}}));
  EXPECT_EQ(closing.getGlyphIndex(0xFFFF), 0u);
  // The closing segment counts as one mapped code even though 0xFFFF plus its delta 1 wraps to
  // glyph 0.
  EXPECT_EQ(closing.getCountOfBMPUnicodes(), 1u);

  // Segment A..C through the glyph array: 0 stays 0 whatever the delta, 5 with delta -1 is 4.
  const std::string mapped = Format4({{0x41, 0x43, 0xFFFF, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {0, 5, 9});
  // Range offset 4 steps over the two 2-byte range offsets and lands on the glyph array. A, B and
  // C read 0, 5 and 9 there; adding the delta 0xFFFF modulo 65536 takes one off, which gives 4 and
  // 8, while the 0 is left alone.
  const TrueTypeEncoding through_array = Parsed(3, 1, mapped);
  EXPECT_EQ(through_array.getGlyphIndexByUnicode(0x41), 0u);
  EXPECT_EQ(through_array.getGlyphIndexByUnicode(0x42), 4u);
  EXPECT_EQ(through_array.getGlyphIndexByUnicode(0x43), 8u);

  bool taken = true;
  Parsed(3, 1, mapped.substr(0, mapped.size() - 1), &taken);
  EXPECT_FALSE(taken) << "the last glyph-array entry lies past the end";

  // Overlapping segments that each cover the whole plane would claim more codes than Unicode has.
  Parsed(3, 1, Format4(std::vector<Segment>(17, {0, 0xFFFF, 0, 0})), &taken);
  // 17 segments of 65536 codes claim 1114112, exactly the number of code points from 0 to
  // 0x10FFFF, so the map is still taken. The 18th segment raises the claim to 1179648.
  EXPECT_TRUE(taken);
  Parsed(3, 1, Format4(std::vector<Segment>(18, {0, 0xFFFF, 0, 0})), &taken);
  EXPECT_FALSE(taken);
}

TEST(TrueTypeEncoding, TrimmedTableAndGroups) {
  BigEndian trimmed;
  // Format 6 with first code 0xFFF0 and 32 entries. Entry 31 belongs to code 0xFFF0 + 31 =
  // 0x1000F, so codes must not wrap at 16 bits; the upper 16 entries lie from 0x10000 on and count
  // as high.
  trimmed.U16(6).U16(0).U16(0).U16(0xFFF0).U16(32);
  for (int i = 0; i < 32; ++i) trimmed.U16(100 + i);
  const TrueTypeEncoding wide = Parsed(3, 10, trimmed.Bytes());
  EXPECT_EQ(wide.getGlyphIndex(0x1000F), 131u);
  EXPECT_EQ(wide.getCountOfHighUnicodes(), 16u);

  const TrueTypeEncoding groups = Parsed(3, 10, Format12({{0x20000, 0x20002, 100}, {9, 3, 1}}));
  EXPECT_EQ(groups.getGlyphIndexByUnicode(0x20002), 102u);
  // A group whose end lies below its start maps nothing, and the valid group beside it still
  // works.
  EXPECT_EQ(groups.getGlyphIndex(9), kNoGlyph);
  const TrueTypeEncoding many_to_one = Parsed(3, 10, Format12({{0x20000, 0x20002, 100}}, 13));
  EXPECT_EQ(many_to_one.getGlyphIndexByUnicode(0x20002), 100u);
}

TEST(TrueTypeEncoding, RefusesGroupsThatClaimMoreCodesThanUnicodeHas) {
  const struct {
    std::vector<Group> groups;
    bool taken;
  } cases[] = {
      {{{0, 0x10FFFF, 1}}, true},
      {{{0, 0xFFFFFFFE, 1}}, false},
      {{{0, 0x10FFFF, 1}, {0, 0x10, 1}}, false},
      // A group past the last code point costs what its codes cost: the other groups of the map still count.
      {{{0x41, 0x42, 7}, {0x10FFFF, 0x110000, 1}}, true},
  };
  for (const auto& test : cases) {
    // Starts as the opposite of the expected answer, so the comparison fails if the answer is
    // never written.
    bool taken = !test.taken;
    const TrueTypeEncoding parsed = Parsed(3, 10, Format12(test.groups), &taken);
    EXPECT_EQ(taken, test.taken);
    const Group& first = test.groups[0];
    if (taken) {
      // The last code of the first group shows that the run was mapped to its end. For 0 to
      // 0x10FFFF from glyph 1 that is glyph 0x110000, which does not fit in 16 bits.
      EXPECT_EQ(parsed.getGlyphIndexByUnicode(first.end), first.glyph + (first.end - first.start));
    }
  }
}

TEST(TrueTypeEncoding, TakesOnlyTheFormatsAndPlatformsItKnows) {
  // A format 0 subtable is 6 header bytes and 256 one-byte glyphs, 262 in all, so the case cut to
  // 261 bytes lacks its last glyph.
  const std::string byte_map = BigEndian().U16(0).U16(262).U16(0).Zeros(256).Bytes();
  const struct {
    uint16_t platform, encoding;
    std::string subtable;
    bool taken;
  } cases[] = {
      {3, 1, byte_map, true},
      {1, 0, byte_map, true},
      {3, 0, byte_map, true},
      {0, 3, byte_map, true},
      {3, 3, byte_map, false},
      {1, 1, byte_map, false},
      {3, 1, byte_map.substr(0, 261), false},
      {3, 1, BigEndian().U16(2).Zeros(300).Bytes(), false},
      {3, 1, "\x00", false},
  };
  for (const auto& test : cases) {
    bool taken = !test.taken;
    Parsed(test.platform, test.encoding, test.subtable, &taken);
    EXPECT_EQ(taken, test.taken) << test.platform << ", " << test.encoding;
  }
  TrueTypeEncoding empty;
  // A null subtable is accepted and leaves an encoding without codes; the glyph-name tests start
  // from one and fill it through addPostTable.
  EXPECT_TRUE(empty.setCmapSubtable(3, 1, nullptr, 0));
}

TEST(TrueTypeEncoding, MacintoshRomanCodesGetTheirCharacters) {
  std::string glyphs(256, '\0');
  // The position in the string is the Macintosh Roman code. 0xDB is the euro sign there, so glyph
  // 7 must be found under U+20AC, and the code must translate to the same character.
  glyphs[0xDB] = 7;
  const TrueTypeEncoding roman = Parsed(1, 0, BigEndian().U16(0).U16(262).U16(0).Text(glyphs).Bytes());
  EXPECT_EQ(roman.getGlyphIndexByUnicode(0x20AC), 7u);
  EXPECT_EQ(roman.getUnicode(0xDB), 0x20ACu);
}

TEST(TrueTypeEncoding, SymbolicHighByte) {
  const auto high_byte = [](uint32_t first, uint32_t last, uint16_t encoding = 0) {
    return Parsed(3, encoding, Format12({{first, last, 1}})).getSymbolicEncodingHighByte();
  };
  EXPECT_EQ(high_byte(0xF020, 0xF0FF), 0xF0u);
  EXPECT_EQ(high_byte(0x20, 0xFF), 0u);
  EXPECT_EQ(high_byte(0xF120, 0xF1FF), 0xF1u);
  // The same codes under encoding 1 answer 0xFF: the map is not a symbol map, so it has no
  // symbolic high byte. This differs from the 0 above, which is the high byte of a symbol map
  // whose codes start at 0x20.
  EXPECT_EQ(high_byte(0x20, 0xFF, 1), 0xFFu);
}

std::string Post(uint32_t version, const std::vector<uint16_t>& indices = {},
                 const std::vector<std::string>& names = {}) {
  // The header is the version and 28 further bytes. Version 2 adds one name index for each glyph
  // and then names with a length byte in front; indices below 258 mean the standard Macintosh
  // names, and 258 means the first name stored here.
  BigEndian post;
  post.U32(version).Zeros(28);
  if (version == 0x00020000) {
    post.U16(static_cast<uint16_t>(indices.size()));
    for (const uint16_t index : indices) post.U16(index);
    for (const std::string& name : names) post.U8(static_cast<uint8_t>(name.size())).Text(name);
  }
  return post.Bytes();
}

TEST(TrueTypeEncoding, GlyphNamesAddCharacters) {
  const auto named = [](const std::string& post, bool* understood = nullptr) {
    TrueTypeEncoding encoding;
    encoding.setCmapSubtable(3, 1, nullptr, 0);
    const bool result = encoding.addPostTable(post.data(), post.size());
    if (understood) *understood = result;
    encoding.init();
    return encoding;
  };
  bool understood = false;
  const TrueTypeEncoding standard = named(Post(0x00010000), &understood);
  EXPECT_TRUE(understood);
  // Version 1 stands for the standard Macintosh glyph order, in which A is glyph 36 and the
  // carriage return glyph 2. It has no data after its header, so one extra byte makes the table
  // not understood.
  EXPECT_EQ(standard.getGlyphIndexByUnicode('A'), 36u);
  EXPECT_EQ(standard.getGlyphIndexByUnicode(0x0D), 2u);
  named(Post(0x00010000) + "x", &understood);
  EXPECT_FALSE(understood);
  named(Post(0x00025000), &understood);
  EXPECT_FALSE(understood);
  // Version 3 says that the font has no glyph names: the table is understood and adds nothing.
  EXPECT_EQ(named(Post(0x00030000), &understood).getCountOfBMPUnicodes(), 0u);
  EXPECT_TRUE(understood);

  const TrueTypeEncoding custom =
      named(Post(0x00020000, {0, 3, 258, 259, 260, 0xFFFF}, {"Euro", "uni20AD", "Euro.alt"}));
  // Glyph 1 has standard name 3, the space, and glyph 2 has name 258, "Euro". The names "uni20AD"
  // and "Euro.alt" and the index 0xFFFF add no character, and neither does glyph 0, so the count
  // is 2.
  EXPECT_EQ(custom.getGlyphIndexByUnicode(0x20AC), 2u);
  EXPECT_EQ(custom.getGlyphIndexByUnicode(' '), 1u);
  EXPECT_EQ(custom.getGlyphIndexByUnicode(0x20AD), kNoGlyph);
  EXPECT_EQ(custom.getCountOfBMPUnicodes(), 2u);

  // Name 3 is the space for all these glyphs. With 1001 of them no character is added although the
  // table is understood; with 1000 the count is 1000, one for each glyph and not one for the
  // shared character.
  std::vector<uint16_t> many(1001, 3);
  EXPECT_EQ(named(Post(0x00020000, many), &understood).getCountOfBMPUnicodes(), 0u);
  EXPECT_TRUE(understood);
  many.pop_back();
  EXPECT_EQ(named(Post(0x00020000, many)).getCountOfBMPUnicodes(), 1000u);
}

TEST(TrueTypeEncoding, RoundTripsThroughItsStreamForm) {
  const TrueTypeEncoding original = Parsed(3, 10, Format12({{0x20, 0x7E, 3}}));
  std::stringstream stream;
  original.serialize(stream);
  TrueTypeEncoding read;
  read.deserialize(stream);
  EXPECT_EQ(read, original);
  EXPECT_EQ(read.getGlyphIndexByUnicode('A'), 36u);
}

TableLoader Loaded(const std::string& bytes) {
  TableLoader loader;
  loader.load(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return loader;
}

struct Record {
  uint16_t platform, encoding;
  std::string subtable;
};

// Offsets count from the start of the table, so the first subtable lies at 4 + 8 * records. They
// follow the real number of records even when claimed puts another number into the header; 0 means
// no separate claim.
std::string Cmap(const std::vector<Record>& records, uint16_t claimed = 0) {
  BigEndian header;
  header.U16(0).U16(claimed ? claimed : static_cast<uint16_t>(records.size()));
  uint32_t offset = 4 + 8 * static_cast<uint32_t>(records.size());
  std::string subtables;
  for (const Record& record : records) {
    header.U16(record.platform).U16(record.encoding).U32(offset + static_cast<uint32_t>(subtables.size()));
    subtables += record.subtable;
  }
  return header.Bytes() + subtables;
}

TEST(TrueTypeEncodingList, KeepsUsableMapsInOrderAndPicksTheDefault) {
  const std::string bmp = Format4({{0x41, 0x5A, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}});
  const std::string full = Format12({{0x41, 0x5A, 2}});
  TrueTypeEncodingList three;
  three.init(Loaded(Cmap({{0, 3, bmp}, {3, 1, bmp}, {3, 10, full}})), TableLoader());
  ASSERT_EQ(three.getEncodingCount(), 3u);
  // The full Unicode map (3, 10) is preferred to (3, 1). In the lists below, (3, 1) wins over
  // Macintosh Roman, and a list with platform 0 alone has no default, shown as -1.
  EXPECT_EQ(three.getDefaultEncodingIndex(), 2);
  EXPECT_THROW(three.getEncoding(size_t{3}), font::InvalidEncodingIndexException);
  EXPECT_THROW(three.getEncoding(uint16_t{1}, uint16_t{0}), font::InvalidEncodingIdentifierException);
  // Asking for the index of an absent map answers the number of maps, where getEncoding throws.
  EXPECT_EQ(three.getEncodingIndex(1, 0), 3u);

  TrueTypeEncodingList roman_and_windows;
  roman_and_windows.init(Loaded(Cmap({{1, 0, Format12({{0x41, 0x42, 1}})}, {3, 1, bmp}})), TableLoader());
  EXPECT_EQ(roman_and_windows.getDefaultEncodingIndex(), 1);

  TrueTypeEncodingList platform_zero;
  platform_zero.init(Loaded(Cmap({{0, 3, bmp}})), TableLoader());
  EXPECT_EQ(platform_zero.getEncodingCount(), 1u);
  EXPECT_EQ(platform_zero.getDefaultEncodingIndex(), -1);

  TrueTypeEncodingList dropped;
  // Two reasons to be dropped: the first record names a format that is not read, the second a
  // valid subtable under an encoding that is not taken.
  dropped.init(Loaded(Cmap({{3, 1, BigEndian().U16(2).Zeros(20).Bytes()}, {3, 4, bmp}})), TableLoader());
  EXPECT_EQ(dropped.getEncodingCount(), 0u);
}

TEST(TrueTypeEncodingList, ReadsOnlyTheRecordsThatTheTableHolds) {
  const std::string bmp = Format4({{0x41, 0x5A, 1, 0}});
  // The header claims five records, but the table ends after the third, at byte 28, which is also
  // where the first subtable would begin.
  std::string cmap = Cmap({{3, 1, bmp}, {3, 1, bmp}, {3, 1, bmp}}, 5).substr(0, 4 + 8 * 3);
  TrueTypeEncodingList list;
  list.init(Loaded(cmap), TableLoader());
  EXPECT_EQ(list.getEncodingCount(), 0u) << "every record points past the cut table";
  for (const std::string& tiny : {std::string(), std::string(2, '\0'), std::string("\0\1\0", 3)}) {
    TrueTypeEncodingList none;
    none.init(Loaded(tiny), TableLoader());
    EXPECT_EQ(none.getEncodingCount(), 0u);
  }
}

TEST(TrueTypeEncodingList, ManyRecordsOfOneHugeMapAreReadOnlyUntilABound) {
  // Ten records name one subtable that maps all of Unicode: reading each would take hundreds of megabytes.
  const std::string everything = Format12({{0, 0x10FFFF, 1}});
  BigEndian cmap;
  cmap.U16(0).U16(10);
  // Every offset is 84, the first byte after the 4-byte header and ten 8-byte records. Two copies
  // of the map are kept before the bound stops the reading.
  for (uint16_t encoding = 0; encoding < 10; ++encoding) cmap.U16(0).U16(encoding).U32(4 + 8 * 10);
  TrueTypeEncodingList list;
  list.init(Loaded(cmap.Bytes() + everything), TableLoader());
  EXPECT_EQ(list.getEncodingCount(), 2u);
}

TEST(TrueTypeEncodingList, SymbolFontsWithGlyphNamesAreReadThroughTheNames) {
  const std::string symbol_cmap = Cmap({{3, 0, Format4({{0xF041, 0xF042, 0x10000 - 0xF041 + 5, 0}})}});
  TrueTypeEncodingList named;
  // The character map sends 0xF041 to glyph 5, but the post table gives glyph 1 the standard name
  // 36, A. The answer 1 under (3, 1) therefore comes from the names, and the symbol map is not
  // listed beside it.
  named.init(Loaded(symbol_cmap), Loaded(Post(0x00020000, {0, 36})));
  ASSERT_EQ(named.getEncodingCount(), 1u);
  EXPECT_TRUE(named.isEncodingAvailable(3, 1));
  EXPECT_EQ(named.getEncoding(size_t{0}).getGlyphIndexByUnicode('A'), 1u);

  TrueTypeEncodingList unnamed;
  unnamed.init(Loaded(symbol_cmap), Loaded(Post(0x00030000)));
  EXPECT_TRUE(unnamed.isEncodingAvailable(3, 0));
}

TEST(TrueTypeEncodingList, TellsExtensionFonts) {
  const auto extension = [](uint32_t bmp, uint32_t high) {
    TrueTypeEncodingList list;
    list.init(Loaded(Cmap({{3, 10, Format12({{0x100, 0x100 + bmp - 1, 1}, {0x20000, 0x20000 + high - 1, 1}})}})),
              TableLoader());
    return list.isExtensionFont();
  };
  // With 500 codes in the basic plane, 2500 above it are not enough and 2501 are. With 1000 in the
  // basic plane even 100000 above it do not make an extension font.
  EXPECT_TRUE(extension(500, 2501));
  EXPECT_FALSE(extension(500, 2500));
  EXPECT_FALSE(extension(1000, 100000));
}

TEST(TrueTypeEncodingList, AStreamThatEndsInsideAMapFails) {
  TrueTypeEncodingList list;
  list.init(Loaded(Cmap({{3, 1, Format4({{0x41, 0x5A, 1, 0}})}})), TableLoader());
  std::stringstream stream;
  // The list's stream form begins with its number of maps. Two are announced and one follows, so
  // reading the second runs into the end.
  font::WriteValue(stream, uint32_t{2});
  list.getEncoding(size_t{0}).serialize(stream);
  TrueTypeEncodingList read;
  EXPECT_THROW(read.deserialize(stream), font::DeserializationException);
}

TEST(TableLoader, KeepsOnlyTheBytesThatTheStreamHolds) {
  std::istringstream stream(std::string(100, 'x'));
  TableLoader loader;
  EXPECT_TRUE(loader.load(stream, 0));
  EXPECT_FALSE(loader.load(stream, 0xFFFFFFF0)) << "a claimed length is checked before it is allocated";
  EXPECT_EQ(loader.size(), 100u);
  stream.clear();
  // A record's offset counts from the start of the stream: at 90 of 100 bytes there are ten left
  // of the claimed 20. They are kept although the load reports failure; the next record claims
  // just those ten and succeeds.
  EXPECT_FALSE(loader.load(stream, font::TableRecord{"glyf", 90, 20}));
  EXPECT_EQ(loader.size(), 10u);
  EXPECT_TRUE(loader.load(stream, font::TableRecord{"glyf", 90, 10}));
  EXPECT_EQ(loader.size(), 10u);
}

}  // namespace
}  // namespace velmora
