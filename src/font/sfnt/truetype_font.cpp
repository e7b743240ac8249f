/*
 * Loads one font from a TrueType file or collection and answers questions about it. A constructor
 * stores the file name and font index, then `initialize` reads the directory, decodes the small
 * tables into the impl object and records where the bulky ones lie. Those bulky tables are handed
 * as stream sources to the encoding list and the glyph table, which the public methods reach
 * through `encodings()` and `glyphs()`. The order of reading matters: the style guesses need the
 * names, and the glyph parameters need the counts and metrics read before them. The impl also owns
 * the consistency command to which both parameters point, so a copy has to redirect those
 * pointers.
 */
#include "font/sfnt/truetype_font.h"

#include <algorithm>
#include <atomic>

#include "font/sfnt/name_record.h"
#include "font/sfnt/truetype_font_impl.h"
#include "support/bytes.h"
#include "support/log.h"

namespace velmora::font {
namespace {

// How much of each fixed table the font reads; a shorter table would be read past its end.
constexpr size_t kHeadSize = 52;
// The last field read starts at byte 34 and takes two bytes, which makes 36; the vertical header
// is read at the same offset.
constexpr size_t kHheaSize = 36;
constexpr size_t kVheaSize = 36;
// The glyph count stands in bytes 4 and 5, and nothing after it is read.
constexpr size_t kMaxpSize = 6;
// Reaches to the end of the Windows descent, two bytes at offset 76.
constexpr size_t kOs2Size = 78;
// The second code page word is four bytes at offset 82, so 86 bytes are needed before the ranges
// may be read.
constexpr size_t kOs2RangesSize = 86;
constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;

// US English in Windows language IDs. Only records in this language fill the family, full and
// PostScript names.
constexpr uint16_t kWindowsEnglish = 1033;
enum NameId : uint16_t { kFamilyName = 1, kFullName = 4, kPostScriptName = 6 };

struct CharSetLanguages {
  FontCharSet bit;
  // The list only refers to its elements. They live as long as the table because each row is
  // initialised in place in an object of static lifetime.
  std::initializer_list<uint16_t> languages;  // Windows language IDs, sorted
};

// The languages of a full name that tell the scripts a font serves, in the order they are tried.
const CharSetLanguages kCharSetLanguages[] = {
    {kCharSetWestern, {1027, 1030, 1031, 1033, 1034, 1036, 1039, 1043, 1044, 1046, 1053, 1069, 1291, 2055, 2057, 2058,
                       2060, 2064, 2067, 2068, 2070, 3079, 3081, 3082, 3084, 4103, 4105, 4108, 5127, 5129, 6153, 7180}},
    {kCharSetCentralEuropean, {1029, 1038, 1045, 1048, 1050, 1051, 1060}},
    {kCharSetCyrillic, {1026, 1049, 1058, 1059}},
    {kCharSetGreek, {1032}},
    {kCharSetTurkish, {1055}},
    {kCharSetBaltic, {1061, 1062, 1063}},
    {kCharSetThai, {1054}},
    {kCharSetVietnamese, {1066}},
    {kCharSetArabic, {1025, 2049, 3073, 4097, 6145, 7169, 8193, 9217, 10241, 11265, 12289, 13313, 14337, 15361, 16385}},
    {kCharSetHebrew, {1037}},
};

// Several languages may share a slot, as the regional variants of Chinese do; a slot holds one
// name, whichever record fills it first.
struct AsianNameLanguage {
  uint16_t language;
  AsianFontNameLanguage slot;
};
constexpr AsianNameLanguage kAsianNameLanguages[] = {
    {1041, AsianFontNameLanguage::kJapanese},
    {2052, AsianFontNameLanguage::kSimplifiedChinese},
    {4100, AsianFontNameLanguage::kSimplifiedChinese},
    {1028, AsianFontNameLanguage::kTraditionalChinese},
    {3076, AsianFontNameLanguage::kTraditionalChinese},
    {5124, AsianFontNameLanguage::kTraditionalChinese},
    {1042, AsianFontNameLanguage::kKorean},
};

// One hook for the whole process, atomic so that it can be replaced while another thread is about
// to call it. Null means that no cache is to be deleted.
std::atomic<FontCacheDeleter> cache_deleter = nullptr;

// Font tables are big-endian whatever the byte order of the host.
ByteReader BigEndian(const TableLoader& table) {
  return ByteReader(ByteSpan(table.data(), table.size()), std::endian::big);
}

// Reads one value at a byte offset from the start of the table. Callers compare the table's size
// with the constants above first, and a new field beyond those sizes needs the constant raised.
template <class T>
T At(const TableLoader& table, size_t offset) {
  ByteReader reader = BigEndian(table);
  reader.Seek(offset);
  return reader.Read<T>();
}

size_t Slot(AsianFontNameLanguage language) { return static_cast<size_t>(language); }

}  // namespace

// Returns the previous deleter, so that a caller can put it back later.
FontCacheDeleter SetFontCacheDeleter(FontCacheDeleter deleter) { return cache_deleter.exchange(deleter); }

void DeleteFontCacheAfterMismatch() {
  // The hook is loaded once into a local, so a concurrent change to null cannot come between the
  // test and the call.
  if (const FontCacheDeleter deleter = cache_deleter.load()) {
    try {
      deleter();
    } catch (...) {
      // A cache that cannot be deleted is rebuilt by whoever next finds it wrong.
    }
  }
}

StreamTableInitializer::StreamTableInitializer(const OffsetTable& directory, std::istream& stream,
                                               const std::string& tag, bool optional) {
  const TableRecord record = directory.findTable(tag);
  // A table cut short by the end of the file leaves error bits on the stream, and these would make
  // the seek to the next table fail.
  stream.clear();
  // An optional table that fails to load raises nothing here: the reader has to ask `isLoaded()`
  // or check the size itself.
  if (!table_.load(stream, record) && !optional) throw TrueTypeFontInitializationFailedException();
}

// The command starts as a do-nothing object rather than null, so the parameters can be given its
// address without a test.
TrueTypeFont::TrueTypeFontImpl::TrueTypeFontImpl(TrueTypeFont* owner)
    : owner(owner), consistencyCommand(std::make_unique<NullCommand>()) {}

TrueTypeFont::TrueTypeFontImpl::TrueTypeFontImpl(const TrueTypeFontImpl& other, TrueTypeFont* owner)
    : fontCount(other.fontCount),
      fontIndex(other.fontIndex),
      westernStyle(other.westernStyle),
      charSet(other.charSet),
      asianStyle(other.asianStyle),
      panose(other.panose),
      family(other.family),
      fullName(other.fullName),
      postScriptName(other.postScriptName),
      fileName(other.fileName),
      asianNames(other.asianNames),
      asianFamilies(other.asianFamilies),
      fontUnit(other.fontUnit),
      maxBox(other.maxBox),
      maxHorizontalAdvance(other.maxHorizontalAdvance),
      maxVerticalAdvance(other.maxVerticalAdvance),
      ascender(other.ascender),
      descender(other.descender),
      lineGap(other.lineGap),
      glyphCount(other.glyphCount),
      unicodeRanges(other.unicodeRanges),
      codePageRanges(other.codePageRanges),
      glyphSubstitution(other.glyphSubstitution),
      averageWidth(other.averageWidth),
      typoAscender(other.typoAscender),
      typoDescender(other.typoDescender),
      typoLineGap(other.typoLineGap),
      winAscent(other.winAscent),
      winDescent(other.winDescent),
      tables(other.tables),
      horizontalMetrics(other.horizontalMetrics),
      verticalMetrics(other.verticalMetrics),
      longLoca(other.longLoca),
      // The table sources pass to the copy, as they cannot be shared; the copy checks itself against its file.
      glyphTable(const_cast<TrueTypeFontImpl&>(other).glyphTable),
      encodingList(const_cast<TrueTypeFontImpl&>(other).encodingList),
      fileSource(std::move(const_cast<TrueTypeFontImpl&>(other).fileSource)),
      owner(owner) {
  // Only the kind of command is taken over from the source. The object is made anew because a
  // checking command is bound to one impl, here the copy.
  const bool checked = dynamic_cast<const StreamConsistencyCommand*>(other.consistencyCommand.get()) != nullptr;
  if (checked)
    consistencyCommand = std::make_unique<StreamConsistencyCommand>(*this);
  else
    consistencyCommand = std::make_unique<NullCommand>();
  // The parameters that came over still point to the command owned by `other`, and that pointer
  // would dangle once `other` is destroyed. Either parameter may be null, in which case there is
  // nothing to redirect.
  if (GlyphTableParameter* glyphs = glyphTable.parameter()) glyphs->setCommand(consistencyCommand.get());
  if (EncodingListParameter* encodings = encodingList.parameter()) encodings->command = consistencyCommand.get();
}

void TrueTypeFont::TrueTypeFontImpl::readOffsetTable(OffsetTable& directory, std::istream& stream) {
  // `fontIndex` selects the font within a collection, so it has to be set before `initialize` is
  // called.
  if (!directory.read(stream, static_cast<int32_t>(fontIndex))) throw TrueTypeFontInitializationFailedException();
}

void TrueTypeFont::TrueTypeFontImpl::initialize(std::istream& stream, bool inMemory) {
  OffsetTable directory;
  readOffsetTable(directory, stream);
  fontCount = directory.getFontCount();
  // Only offset and length are kept for these tables; their contents are left to the sources made
  // further down.
  for (size_t i = 0; i < kBulkyTables; ++i) {
    const TableRecord record = directory.findTable(kBulkyTableTags[i]);
    tables[i] = {record.offset, record.length};
  }
  // A missing head, hhea or maxp table makes construction fail; the tables passed with `true` may
  // be absent.
  readHeadTable(StreamTableInitializer(directory, stream, "head"));
  readHheaTable(StreamTableInitializer(directory, stream, "hhea"));
  readVheaTable(StreamTableInitializer(directory, stream, "vhea", true));
  readMaxpTable(StreamTableInitializer(directory, stream, "maxp"));
  // This has to precede the OS/2 table, whose style guesses take the PostScript, full, family and
  // Asian names.
  readNameTable(StreamTableInitializer(directory, stream, "name", true));
  readOS2Table(StreamTableInitializer(directory, stream, "OS/2", true));
  readGSUBTable(StreamTableInitializer(directory, stream, "GSUB", true));

  std::unique_ptr<ITableInputStreamSource> glyph_source, encoding_source;
  if (inMemory) {
    // Loading the optional tables may have left the stream in a failed state, and the memory
    // sources are about to use the same stream.
    stream.clear();
    setMemoryStreams(stream, glyph_source, encoding_source);
  } else {
    setFileStreams(glyph_source, encoding_source);
  }
  setEncodings(encoding_source);
  // The glyph parameter takes its counts, metrics and loca format by value from fields that the
  // head, hhea, vhea and maxp readers have filled, so it must come after them.
  setGlyphs(glyph_source);
  // Adds to the bits found in the names and needs the code pages from OS/2, so it runs after both
  // tables.
  setAsianCharSet();
}

void TrueTypeFont::TrueTypeFontImpl::readHeadTable(const GenericTableInitializer& initializer) {
  const TableLoader& head = initializer.getTable();
  if (head.size() < kHeadSize) throw TrueTypeFontInitializationFailedException();
  fontUnit = At<uint16_t>(head, 18);
  // Any value but 0 selects the long form of the loca offsets.
  longLoca = At<int16_t>(head, 50) != 0;
  // The table stores xMin, yMin, xMax, yMax at 36, 38, 40 and 42; the box is filled as xMin, yMax,
  // xMax, yMin, hence the offsets out of sequence.
  maxBox = {static_cast<double>(At<int16_t>(head, 36)), static_cast<double>(At<int16_t>(head, 42)),
            static_cast<double>(At<int16_t>(head, 40)), static_cast<double>(At<int16_t>(head, 38))};
}

void TrueTypeFont::TrueTypeFontImpl::readHheaTable(const GenericTableInitializer& initializer) {
  const TableLoader& hhea = initializer.getTable();
  if (hhea.size() < kHheaSize) throw TrueTypeFontInitializationFailedException();
  ascender = At<int16_t>(hhea, 4);
  descender = At<int16_t>(hhea, 6);
  lineGap = At<int16_t>(hhea, 8);
  // Advances are unsigned, whereas the ascender, descender and line gap above are signed, since a
  // descender is usually negative.
  maxHorizontalAdvance = At<uint16_t>(hhea, 10);
  horizontalMetrics = At<uint16_t>(hhea, 34);
}

void TrueTypeFont::TrueTypeFontImpl::readVheaTable(const GenericTableInitializer& initializer) {
  const TableLoader& vhea = initializer.getTable();
  // A font without usable vertical metrics is still valid: both fields simply keep the values they
  // had.
  if (!vhea.isLoaded() || vhea.size() < kVheaSize) return;
  maxVerticalAdvance = At<uint16_t>(vhea, 10);
  verticalMetrics = At<uint16_t>(vhea, 34);
}

void TrueTypeFont::TrueTypeFontImpl::readMaxpTable(const GenericTableInitializer& initializer) {
  const TableLoader& maxp = initializer.getTable();
  if (maxp.size() < kMaxpSize) throw TrueTypeFontInitializationFailedException();
  // This count is the bound that `isGlyphInFont` checks, so it decides which glyph numbers reach
  // the glyph table.
  glyphCount = At<uint16_t>(maxp, 4);
}

void TrueTypeFont::TrueTypeFontImpl::readNameTable(const GenericTableInitializer& initializer) {
  const TableLoader& name = initializer.getTable();
  // A table cut short counts as not loaded, and none of its names are used.
  if (name.isLoaded())
    setNames(name);
  else
    setNamesToDefault();
}

void TrueTypeFont::TrueTypeFontImpl::setNamesToDefault() {
  // Both sources of character set bits, the name languages and the code pages, only add bits with
  // OR, so the value has to start from 0.
  charSet = 0;
  family.clear();
  fullName.clear();
  for (std::string& name : asianNames) name.clear();
}

void TrueTypeFont::TrueTypeFontImpl::setNames(const TableLoader& table) {
  setNamesToDefault();
  // The count and the string offset stand in the first six bytes: a shorter table names nothing.
  if (table.size() < kNameHeaderSize) return;
  // The string offset counts from the start of the table and is shared by all records; each record
  // is given it to find its own text.
  const uint16_t count = At<uint16_t>(table, 2), string_offset = At<uint16_t>(table, 4);
  // The whole record array has to fit before the loop indexes it. With three records the header
  // and array take 6 + 12 * 3 = 42 bytes, so a table of 42 bytes or fewer is turned away.
  if (table.size() <= string_offset || table.size() <= kNameHeaderSize + kNameRecordSize * size_t{count} || count == 0)
    return;
  for (size_t i = 0; i < count; ++i) {
    const NameRecord record(table, i, string_offset);
    if (!record.isUsable()) continue;
    // Only full names are taken as a sign of the scripts served; family names in the same
    // languages add no bits.
    if (record.nameID == kFullName) {
      for (const CharSetLanguages& row : kCharSetLanguages) {
        // The binary search works only on ascending IDs, so a new language has to be inserted at
        // its sorted place in the row.
        if (!std::binary_search(row.languages.begin(), row.languages.end(), record.languageID)) continue;
        charSet |= row.bit;
        break;
      }
    }
    // This block and the next are independent of each other and of the one above, so a single full
    // name record may add a bit and also fill a name.
    if (record.languageID == kWindowsEnglish) {
      std::string* name = record.nameID == kFullName         ? &fullName
                          : record.nameID == kFamilyName     ? &family
                          : record.nameID == kPostScriptName ? &postScriptName
                                                             : nullptr;
      // The first usable English record of each kind wins. Later duplicates are not converted, but
      // a name that came out empty can still be filled by a later record.
      if (name && name->empty()) *name = record.toUtf8();
    }
    if (record.nameID == kFullName || record.nameID == kFamilyName) {
      // Full names and family names go to separate arrays with the same slots, so both can later
      // be chosen by the same rule.
      auto& names = record.nameID == kFullName ? asianNames : asianFamilies;
      for (const AsianNameLanguage& language : kAsianNameLanguages) {
        if (language.language != record.languageID) continue;
        // Languages 2052 and 4100 lead to the same slot: if a record in each is present, the
        // earlier one in the table is kept.
        if (std::string& slot = names[Slot(language.slot)]; slot.empty()) slot = record.toUtf8();
        break;
      }
    }
  }
}

// Picks one name from an array indexed by language slot, which must have an element for each
// language. Names in a language whose code page the font declares are preferred, then any name at
// all.
std::string TrueTypeFont::TrueTypeFontImpl::selectAsianName(const std::string* names) const {
  struct Choice {
    bool has;
    AsianFontNameLanguage slot;
  };
  const Choice by_code_page[] = {
      {codePageRanges.hasJapaneseCodePage(), AsianFontNameLanguage::kJapanese},
      {codePageRanges.hasSimplifiedChineseCodePage(), AsianFontNameLanguage::kSimplifiedChinese},
      {codePageRanges.hasTraditionalChineseCodePage(), AsianFontNameLanguage::kTraditionalChinese},
      {codePageRanges.hasKoreanCodePage(), AsianFontNameLanguage::kKorean},
  };
  // A declared code page without a name is passed over. A font with Japanese and Korean code pages
  // but only a Korean name therefore gets the Korean one.
  for (const Choice& choice : by_code_page)
    if (choice.has && !names[Slot(choice.slot)].empty()) return names[Slot(choice.slot)];
  // Reached when no declared code page has a name, for instance when the ranges were not read. The
  // order is fixed and differs from the one above: Korean first, Japanese last.
  for (const AsianFontNameLanguage slot :
       {AsianFontNameLanguage::kKorean, AsianFontNameLanguage::kSimplifiedChinese,
        AsianFontNameLanguage::kTraditionalChinese, AsianFontNameLanguage::kJapanese})
    if (!names[Slot(slot)].empty()) return names[Slot(slot)];
  return {};
}

void TrueTypeFont::TrueTypeFontImpl::readOS2Table(const GenericTableInitializer& initializer) {
  const TableLoader& os2 = initializer.getTable();
  // A table too short for the fields read counts as absent.
  if (!os2.isLoaded() || os2.size() < kOs2Size) return;
  // The ten PANOSE bytes start at offset 32. They are decoded first because both style guesses
  // below take the result.
  panose.init(os2.data() + 32);
  setWesternStyle(os2);
  // The Asian style is worked out only for fonts with CJK code pages, so the ranges have to be
  // read before it; swapping these two calls would leave it unset.
  setCharacterRanges(os2);
  setAsianStyle(os2);
  averageWidth = At<int16_t>(os2, 2);
  typoAscender = At<int16_t>(os2, 68);
  typoDescender = At<int16_t>(os2, 70);
  typoLineGap = At<int16_t>(os2, 72);
  // The Windows ascent and descent are unsigned in the table, unlike the typographic values above.
  winAscent = At<uint16_t>(os2, 74);
  winDescent = At<uint16_t>(os2, 76);
}

void TrueTypeFont::TrueTypeFontImpl::setWesternStyle(const TableLoader& os2) {
  // Offset 62 holds the selection bits. The PostScript name has to be in place by now, as it is
  // the name evidence for this guess.
  westernStyle.init(At<uint16_t>(os2, 62), panose, postScriptName);
}

void TrueTypeFont::TrueTypeFontImpl::setCharacterRanges(const TableLoader& os2) {
  // A table of version 0 has no code page fields, and a later version may still be too short for
  // them. In either case the Unicode ranges are skipped as well.
  if (At<uint16_t>(os2, 0) == 0 || os2.size() < kOs2RangesSize) return;
  codePageRanges.init(At<uint32_t>(os2, 78), At<uint32_t>(os2, 82));
  unicodeRanges.init(At<uint32_t>(os2, 42), At<uint32_t>(os2, 46), At<uint32_t>(os2, 50), At<uint32_t>(os2, 54));
}

void TrueTypeFont::TrueTypeFontImpl::setAsianStyle(const TableLoader& os2) {
  // Without a CJK code page the Asian style stays as constructed.
  if (!codePageRanges.hasCJKCodePages()) return;
  // The four names are the English full and family names and the best Asian full and family names;
  // any of them may be empty.
  asianStyle.init(At<uint16_t>(os2, 62), panose, fullName, family, selectAsianName(asianNames.data()),
                  selectAsianName(asianFamilies.data()));
}

void TrueTypeFont::TrueTypeFontImpl::setAsianCharSet() {
  // A font may declare several code pages, so these tests are independent and more than one bit
  // can be added.
  if (codePageRanges.hasJapaneseCodePage()) charSet |= kCharSetJapanese;
  if (codePageRanges.hasSimplifiedChineseCodePage()) charSet |= kCharSetSimplifiedChinese;
  if (codePageRanges.hasTraditionalChineseCodePage()) charSet |= kCharSetTraditionalChinese;
  if (codePageRanges.hasKoreanCodePage()) charSet |= kCharSetKorean;
}

void TrueTypeFont::TrueTypeFontImpl::readGSUBTable(const GenericTableInitializer& initializer) {
  if (initializer.getTable().isLoaded()) glyphSubstitution.init(initializer.getTable());
}

namespace {

// Rebuilds a directory record from the stored location. The enum value indexes both the tag list
// and the location array, so the three have to keep the same order.
TableRecord RecordOf(const std::array<TableLocation, kBulkyTables>& tables, BulkyTable table) {
  const auto index = static_cast<size_t>(table);
  return {kBulkyTableTags[index], tables[index].offset, tables[index].length};
}

// These four tables go into the glyph source and the two below into the encoding source, so that
// outlines and character maps can be read separately.
constexpr BulkyTable kGlyphTables[] = {BulkyTable::kLoca, BulkyTable::kGlyf, BulkyTable::kHmtx, BulkyTable::kVmtx};
constexpr BulkyTable kEncodingTables[] = {BulkyTable::kCmap, BulkyTable::kPost};

}  // namespace

void TrueTypeFont::TrueTypeFontImpl::setFileStreams(std::unique_ptr<ITableInputStreamSource>& glyphSource,
                                                    std::unique_ptr<ITableInputStreamSource>& encodingSource) {
  // Needs `fileName`, which the constructors set before they call `initialize`. Each of the three
  // sources is given the name rather than the stream that the small tables were read from.
  fileSource = std::make_unique<FileInputStreamSource>(fileName);
  auto glyphs = std::make_unique<TableFileInputStreamSource>(fileName);
  for (const BulkyTable table : kGlyphTables) glyphs->addTable(RecordOf(tables, table));
  auto encodings = std::make_unique<TableFileInputStreamSource>(fileName);
  for (const BulkyTable table : kEncodingTables) encodings->addTable(RecordOf(tables, table));
  // The results are handed over only once both sources are complete, so an exception on the way
  // leaves the caller's pointers untouched.
  glyphSource = std::move(glyphs);
  encodingSource = std::move(encodings);
}

// The counterpart for a font given as a stream: the tables are added from that stream, and no file
// source is set, so `fileName` is not used to reach the data.
void TrueTypeFont::TrueTypeFontImpl::setMemoryStreams(std::istream& stream,
                                                      std::unique_ptr<ITableInputStreamSource>& glyphSource,
                                                      std::unique_ptr<ITableInputStreamSource>& encodingSource) {
  auto glyphs = std::make_unique<TableMemoryInputStreamSource>();
  for (const BulkyTable table : kGlyphTables) glyphs->addTable(stream, RecordOf(tables, table));
  auto encodings = std::make_unique<TableMemoryInputStreamSource>();
  for (const BulkyTable table : kEncodingTables) encodings->addTable(stream, RecordOf(tables, table));
  glyphSource = std::move(glyphs);
  encodingSource = std::move(encodings);
}

void TrueTypeFont::TrueTypeFontImpl::setEncodings(std::unique_ptr<ITableInputStreamSource>& source) {
  auto parameter = std::make_unique<EncodingListParameter>();
  parameter->source = std::move(source);
  // A plain pointer without ownership: whoever replaces `consistencyCommand` has to update this
  // one and the glyph table's, as the copy constructor does.
  parameter->command = consistencyCommand.get();
  encodingList.setParameter(std::move(parameter));
}

void TrueTypeFont::TrueTypeFontImpl::setGlyphs(std::unique_ptr<ITableInputStreamSource>& source) {
  glyphTable.setParameter(std::make_unique<GlyphTableParameter>(glyphCount, horizontalMetrics, maxHorizontalAdvance,
                                                                verticalMetrics, maxVerticalAdvance, longLoca, source,
                                                                consistencyCommand.get()));
}

// Returns null when the list reports a negative index, meaning no default encoding; callers turn
// that into their own "not found" value. The pointer refers into the font's own encoding list.
const TrueTypeEncoding* TrueTypeFont::TrueTypeFontImpl::defaultEncoding() {
  const TrueTypeEncodingList& list = encodings();
  const long index = list.getDefaultEncodingIndex();
  return index < 0 ? nullptr : &list.getEncoding(static_cast<size_t>(index));
}

// Makes an empty font: no table is read, so the getters return what the impl was constructed with.
TrueTypeFont::TrueTypeFont() : impl_(std::make_unique<TrueTypeFontImpl>(this)) {}

TrueTypeFont::TrueTypeFont(const std::string& fileName, unsigned int ttcIndex, bool full)
    : impl_(std::make_unique<TrueTypeFontImpl>(this)) {
  Trace(LogModule::kFont, "|  New font[%d], %s", static_cast<int>(ttcIndex), full ? "full" : "part");
  // Both fields have to be set before `initialize`, which uses the index to choose the font and
  // the name to make the file sources.
  impl_->fileName = fileName;
  impl_->fontIndex = ttcIndex;
  std::unique_ptr<std::istream> stream;
  try {
    stream = OpenFontFile(fileName);
  } catch (const CantOpenFontFileException&) {
    // A file that cannot be opened is reported with the same exception as a broken font, so
    // callers need to catch only one type.
    throw TrueTypeFontInitializationFailedException();
  }
  impl_->initialize(*stream, false);
  // A full load asks for the encodings and glyphs now, so that trouble in those tables shows up
  // during construction instead of at first use.
  if (full) {
    impl_->encodings();
    impl_->glyphs();
  }
}

TrueTypeFont::TrueTypeFont(const std::string& fileName, unsigned int ttcIndex, std::istream& stream, bool full)
    : impl_(std::make_unique<TrueTypeFontImpl>(this)) {
  Trace(LogModule::kFont, "|  New font[%d], %s (from stream)", static_cast<int>(ttcIndex), full ? "full" : "part");
  impl_->fileName = fileName;
  impl_->fontIndex = ttcIndex;
  // Passing true makes the bulky tables come from this stream as well, since `fileName` need not
  // lead to the same data.
  impl_->initialize(stream, true);
  if (full) {
    impl_->encodings();
    impl_->glyphs();
  }
}

// The plain values are copied, but the table sources move out of `other` even though it is const;
// see the impl's copy constructor.
TrueTypeFont::TrueTypeFont(const TrueTypeFont& other) : impl_(std::make_unique<TrueTypeFontImpl>(*other.impl_, this)) {}

// The moved-from font has no impl left, so it may only be destroyed or assigned to; its getters
// would dereference null.
TrueTypeFont::TrueTypeFont(TrueTypeFont&& other) noexcept : impl_(std::move(other.impl_)) {
  if (impl_) impl_->owner = this;
}

TrueTypeFont& TrueTypeFont::operator=(TrueTypeFont&& other) noexcept {
  // The old impl is not freed here but passes to `other`. Both back pointers are then corrected,
  // as each would otherwise name the wrong font. Assigning a font to itself changes nothing.
  impl_.swap(other.impl_);
  if (impl_) impl_->owner = this;
  if (other.impl_) other.impl_->owner = &other;
  return *this;
}

// Defined here because `unique_ptr` needs the complete impl type in order to delete it.
TrueTypeFont::~TrueTypeFont() = default;

unsigned int TrueTypeFont::getNumberOfFontsInTTC() const { return impl_->fontCount; }
unsigned int TrueTypeFont::getFontIndexInTTC() const { return impl_->fontIndex; }
const WesternStyleFlags& TrueTypeFont::getWesternStyle() const { return impl_->westernStyle; }
unsigned int TrueTypeFont::getCharSet() const { return impl_->charSet; }
const AsianStyleFlags& TrueTypeFont::getAsianStyle() const { return impl_->asianStyle; }
const Panose& TrueTypeFont::getPanose() const { return impl_->panose; }
const std::string& TrueTypeFont::getFamily() const { return impl_->family; }
const std::string& TrueTypeFont::getFullName() const { return impl_->fullName; }
const std::string& TrueTypeFont::getPostScriptName() const { return impl_->postScriptName; }
const std::string& TrueTypeFont::getFileName() const { return impl_->fileName; }
const std::string& TrueTypeFont::getAsianName(AsianFontNameLanguage language) const {
  // `at` checks the index, so an enum value outside the slots throws `std::out_of_range`.
  return impl_->asianNames.at(Slot(language));
}
const std::string& TrueTypeFont::getAsianFamily(AsianFontNameLanguage language) const {
  return impl_->asianFamilies.at(Slot(language));
}
uint16_t TrueTypeFont::getFontUnit() const { return impl_->fontUnit; }
uint16_t TrueTypeFont::getMaxHorizontalAdvance() const { return impl_->maxHorizontalAdvance; }
uint16_t TrueTypeFont::getMaxVerticalAdvance() const { return impl_->maxVerticalAdvance; }
// These three come from the hhea table; the typographic values further down come from OS/2 and may
// differ from them.
int TrueTypeFont::getAppleTypographicalAscender() const { return impl_->ascender; }
int TrueTypeFont::getAppleTypographicalDescender() const { return impl_->descender; }
int TrueTypeFont::getAppleTypographicalLineGap() const { return impl_->lineGap; }
GlyphBoundingBox TrueTypeFont::getMaxBoundingBox() const { return impl_->maxBox; }
int TrueTypeFont::getAverageCharacterWidth() const { return impl_->averageWidth; }
int TrueTypeFont::getTypographicalAscender() const { return impl_->typoAscender; }
int TrueTypeFont::getTypographicalDescender() const { return impl_->typoDescender; }
int TrueTypeFont::getTypographicalLineGap() const { return impl_->typoLineGap; }
uint16_t TrueTypeFont::getWindowsTypographicalAscender() const { return impl_->winAscent; }
uint16_t TrueTypeFont::getWindowsTypographicalDescender() const { return impl_->winDescent; }
unsigned int TrueTypeFont::getGlyphNumber() const { return impl_->glyphCount; }
// Glyph numbers run from 0 to the count minus one, so a count of 0 means that no glyph is in the
// font.
bool TrueTypeFont::isGlyphInFont(unsigned int glyph) const { return glyph < impl_->glyphCount; }
const UnicodeRanges& TrueTypeFont::getUnicodeRanges() const { return impl_->unicodeRanges; }
const CodePageRanges& TrueTypeFont::getCodePageRanges() const { return impl_->codePageRanges; }
const GlyphSubstitution& TrueTypeFont::getGlyphSubsititution() const { return impl_->glyphSubstitution; }

bool TrueTypeFont::isExtensionFont() const {
  // The cheap code page test comes first, so the encodings are not touched for a font without CJK
  // code pages.
  return impl_->codePageRanges.hasCJKCodePages() && impl_->encodings().isExtensionFont();
}

bool TrueTypeFont::isCharmapAvailable(unsigned short platformId, unsigned short encodingId) const {
  return impl_->encodings().isEncodingAvailable(platformId, encodingId);
}

bool TrueTypeFont::getEncoding(unsigned short platformId, unsigned short encodingId, TrueTypeEncoding& out) const {
  return impl_->encodings().getEncoding(platformId, encodingId, out);
}

const TrueTypeEncoding& TrueTypeFont::getEncoding(unsigned short platformId, unsigned short encodingId) const {
  return impl_->encodings().getEncoding(platformId, encodingId);
}

void TrueTypeFont::getDefaultEncodingID(unsigned short& platformId, unsigned short& encodingId) const {
  // Both outputs are set before the lookup, so a caller sees `kNoIdentifier` in each when there is
  // no default encoding.
  platformId = encodingId = kNoIdentifier;
  const TrueTypeEncodingList& list = impl_->encodings();
  const long index = list.getDefaultEncodingIndex();
  if (index >= 0) list.getEncodingIdentifier(static_cast<size_t>(index), platformId, encodingId);
}

unsigned int TrueTypeFont::getGlyphIndexByUnicode(unsigned int code) const {
  const TrueTypeEncoding* encoding = impl_->defaultEncoding();
  // A font without a default encoding gives the same answer as a character that has no glyph.
  return encoding ? encoding->getGlyphIndexByUnicode(code) : kNoGlyph;
}

unsigned int TrueTypeFont::getUnicodeByGlyphIndex(unsigned int glyph) const {
  // Glyph numbers beyond the font are answered before the encodings are asked for; 0 stands for no
  // character.
  if (glyph >= impl_->glyphCount) return 0;
  const TrueTypeEncoding* encoding = impl_->defaultEncoding();
  return encoding ? encoding->getUnicodeByGlyphIndex(glyph) : 0;
}

bool TrueTypeFont::doesUnicodeHaveGlyph(unsigned int code) const { return getGlyphIndexByUnicode(code) != kNoGlyph; }

unsigned int TrueTypeFont::getSymbolicEncodingHighByte() const {
  constexpr uint16_t kWindows = 3, kSymbol = 0;
  const TrueTypeEncodingList& list = impl_->encodings();
  // The Windows symbol encoding, platform 3 with encoding 0, is preferred; any other font answers
  // through the first encoding in its list.
  if (list.isEncodingAvailable(kWindows, kSymbol))
    return list.getEncoding(kWindows, kSymbol).getSymbolicEncodingHighByte();
  return list.getEncoding(size_t{0}).getSymbolicEncodingHighByte();
}

bool TrueTypeFont::hasCharmap() const { return impl_->encodings().getEncodingCount() != 0; }

void TrueTypeFont::getGlyphExtents(unsigned int glyph, GlyphBoundingBox& box, double& advance) const {
  // The outputs are cleared first, so a glyph outside the font yields an empty box and a zero
  // advance rather than whatever the caller had there.
  box = {};
  advance = 0.0;
  if (!isGlyphInFont(glyph)) return;
  const GlyphTable& table = impl_->glyphs();
  box = table.box(glyph);
  advance = table.advanceWidth(glyph);
}

void TrueTypeFont::getGlyphVerticalExtents(unsigned int glyph, GlyphBoundingBox& box, double& advance) const {
  box = {};
  advance = 0.0;
  if (!isGlyphInFont(glyph)) return;
  const GlyphTable& table = impl_->glyphs();
  // Same contract as the horizontal version, but with the box and the advance for vertical
  // writing.
  box = table.verticalBox(glyph);
  advance = table.advanceHeight(glyph);
}

double TrueTypeFont::getGlyphAdvanceSize(unsigned int glyph) const {
  // The range check also keeps an invalid glyph number from causing the glyph table to be asked
  // for at all.
  return isGlyphInFont(glyph) ? impl_->glyphs().advanceWidth(glyph) : 0.0;
}

double TrueTypeFont::getGlyphVerticalAdvanceSize(unsigned int glyph) const {
  return isGlyphInFont(glyph) ? impl_->glyphs().advanceHeight(glyph) : 0.0;
}

double TrueTypeFont::getGlyphTopSideBearing(unsigned int glyph) const {
  return isGlyphInFont(glyph) ? impl_->glyphs().topSideBearing(glyph) : 0.0;
}

}  // namespace velmora::font
