// The state behind a TrueType font handle, shared by the files that read, store and measure it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "font/sfnt/encoding_list.h"
#include "font/sfnt/glyph_table.h"
#include "font/sfnt/lazy.h"
#include "font/sfnt/offset_table.h"
#include "font/sfnt/table_loader.h"
#include "font/sfnt/truetype_font.h"

namespace velmora::font {

// The bulky tables whose places a font keeps, in this order.
enum class BulkyTable { kLoca, kGlyf, kHmtx, kVmtx, kCmap, kPost };
inline constexpr const char* kBulkyTableTags[] = {"loca", "glyf", "hmtx", "vmtx", "cmap", "post"};
inline constexpr size_t kBulkyTables = std::size(kBulkyTableTags);

// One table read at once from the font stream; a table that is absent, empty or cannot be read wholly is not loaded.
class GenericTableInitializer {
 public:
  virtual const TableLoader& getTable() const = 0;
  virtual ~GenericTableInitializer() = default;
};

class StreamTableInitializer : public GenericTableInitializer {
 public:
  // Throws TrueTypeFontInitializationFailedException when a table that is not optional cannot be loaded.
  StreamTableInitializer(const OffsetTable& directory, std::istream& stream, const std::string& tag,
                         bool optional = false);
  const TableLoader& getTable() const override { return table_; }

 private:
  TableLoader table_;
};

struct TableLocation {
  uint32_t offset = 0;
  uint32_t length = 0;
};

class TrueTypeFont::TrueTypeFontImpl {
 public:
  explicit TrueTypeFontImpl(TrueTypeFont* owner);
  TrueTypeFontImpl(const TrueTypeFontImpl& other, TrueTypeFont* owner);

  void initialize(std::istream& stream, bool inMemory);
  void readOffsetTable(OffsetTable& directory, std::istream& stream);
  void readHeadTable(const GenericTableInitializer& table);
  void readHheaTable(const GenericTableInitializer& table);
  void readVheaTable(const GenericTableInitializer& table);
  void readMaxpTable(const GenericTableInitializer& table);
  void readNameTable(const GenericTableInitializer& table);
  void readOS2Table(const GenericTableInitializer& table);
  void readGSUBTable(const GenericTableInitializer& table);
  void setNames(const TableLoader& table);
  void setWesternStyle(const TableLoader& os2);
  void setCharacterRanges(const TableLoader& os2);
  void setAsianStyle(const TableLoader& os2);
  void setNamesToDefault();
  void setAsianCharSet();
  std::string selectAsianName(const std::string* names) const;
  void setFileStreams(std::unique_ptr<ITableInputStreamSource>& glyphSource,
                      std::unique_ptr<ITableInputStreamSource>& encodingSource);
  void setMemoryStreams(std::istream& stream, std::unique_ptr<ITableInputStreamSource>& glyphSource,
                        std::unique_ptr<ITableInputStreamSource>& encodingSource);
  void setEncodings(std::unique_ptr<ITableInputStreamSource>& source);
  void setGlyphs(std::unique_ptr<ITableInputStreamSource>& source);

  void writeCache(std::ostream& out) const;
  void readCache(std::istream& in);
  void ensureConsistency() const;
  bool compareFontInfo(const TrueTypeFontImpl& other) const;

  const TrueTypeEncodingList& encodings() { return encodingList.get(); }
  const GlyphTable& glyphs() { return glyphTable.get(); }
  // The default map, or null.
  const TrueTypeEncoding* defaultEncoding();

  uint32_t fontCount = 0;
  uint32_t fontIndex = 0;
  WesternStyleFlags westernStyle;
  uint32_t charSet = 0;
  AsianStyleFlags asianStyle;
  Panose panose;
  std::string family;
  std::string fullName;
  std::string postScriptName;
  std::string fileName;
  std::array<std::string, kAsianFontNameLanguages> asianNames;
  std::array<std::string, kAsianFontNameLanguages> asianFamilies;
  uint16_t fontUnit = 0;
  GlyphBoundingBox maxBox;
  uint16_t maxHorizontalAdvance = 0;
  uint16_t maxVerticalAdvance = 0;
  int16_t ascender = 0;
  int16_t descender = 0;
  int16_t lineGap = 0;
  uint32_t glyphCount = 0;
  UnicodeRanges unicodeRanges;
  CodePageRanges codePageRanges;
  GlyphSubstitution glyphSubstitution;
  int16_t averageWidth = 0;
  int16_t typoAscender = 0;
  int16_t typoDescender = 0;
  int16_t typoLineGap = 0;
  uint16_t winAscent = 0;
  uint16_t winDescent = 0;
  std::array<TableLocation, kBulkyTables> tables{};
  uint32_t horizontalMetrics = 0;
  uint32_t verticalMetrics = 0;
  bool longLoca = false;
  rsp::lazy<GlyphTable, GlyphTableParameter> glyphTable;
  rsp::lazy<TrueTypeEncodingList, EncodingListParameter> encodingList;
  std::unique_ptr<IInputStreamSource> fileSource;
  TrueTypeFont* owner;
  std::unique_ptr<rdp::ICommand<void, void>> consistencyCommand;
};

// Calls the deleter that the installed-font table set, swallowing what it throws.
void DeleteFontCacheAfterMismatch();

// Runs the cache consistency check of a font restored from the font-list cache.
class StreamConsistencyCommand : public rdp::ICommand<void, void> {
 public:
  explicit StreamConsistencyCommand(const TrueTypeFont::TrueTypeFontImpl& font) : font_(font) {}
  void execute() override { font_.ensureConsistency(); }

 private:
  const TrueTypeFont::TrueTypeFontImpl& font_;
};

}  // namespace velmora::font
