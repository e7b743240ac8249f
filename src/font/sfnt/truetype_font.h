// The reader of one font of a TrueType or OpenType file, or of one member of a collection. Construction reads the
// metadata (names, style, PANOSE, coverage, global metrics, glyph substitution) and keeps only where the bulky tables
// lie; the character maps and the glyph table are read on first use, each at most once, under a lock of its own. A font
// restored from the font-list cache compares itself with its file before it reads either.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "font/sfnt/asian_style_flags.h"
#include "font/sfnt/code_page_ranges.h"
#include "font/sfnt/encoding.h"
#include "font/sfnt/font_exceptions.h"
#include "font/sfnt/glyph_bounding_box.h"
#include "font/sfnt/glyph_substitution.h"
#include "font/sfnt/panose.h"
#include "font/sfnt/unicode_ranges.h"
#include "font/sfnt/western_style_flags.h"

namespace velmora::font {

// The languages of a font's Asian names.
enum class AsianFontNameLanguage : int {
  kJapanese = 0,
  kSimplifiedChinese = 1,
  kTraditionalChinese = 2,
  kKorean = 3,
};
inline constexpr int kAsianFontNameLanguages = 4;

// The character-set word: which scripts a font serves, from its name languages and its code pages.
enum FontCharSet : uint32_t {
  kCharSetWestern = 0x1,
  kCharSetCentralEuropean = 0x2,
  kCharSetGreek = 0x4,
  kCharSetTurkish = 0x8,
  kCharSetBaltic = 0x10,
  kCharSetCyrillic = 0x20,
  kCharSetJapanese = 0x40,
  kCharSetSimplifiedChinese = 0x80,
  kCharSetTraditionalChinese = 0x100,
  kCharSetKorean = 0x200,
  kCharSetThai = 0x400,
  kCharSetVietnamese = 0x800,
  kCharSetArabic = 0x1000,
  kCharSetHebrew = 0x2000,
};

// The index with which a plain font file, which is no collection, is opened; a collection opened with it gives its
// first member.
inline constexpr unsigned int kPlainFontIndex = 0xFFFFFFFF;

// What a cached font that no longer matches its file calls to delete the font-list cache, so that the next process
// rebuilds it. The installed-font table installs it; until then nothing is deleted. Gives back the one it replaces.
using FontCacheDeleter = void (*)();
FontCacheDeleter SetFontCacheDeleter(FontCacheDeleter deleter);

class TrueTypeFont {
 public:
  // An empty font, to be filled by readCache.
  TrueTypeFont();
  // Font `ttcIndex` of the file; its tables are read again from the file when needed. With `full` the character maps
  // and the glyph table are read before the constructor returns. Throws TrueTypeFontInitializationFailedException.
  TrueTypeFont(const std::string& fileName, unsigned int ttcIndex, bool full);
  // The same from a stream, whose bulky tables are copied into memory, so that the stream is not needed afterwards;
  // `fileName` is only recorded.
  TrueTypeFont(const std::string& fileName, unsigned int ttcIndex, std::istream& stream, bool full);
  TrueTypeFont(const TrueTypeFont& other);
  TrueTypeFont(TrueTypeFont&& other) noexcept;
  TrueTypeFont& operator=(const TrueTypeFont&) = delete;
  TrueTypeFont& operator=(TrueTypeFont&& other) noexcept;
  ~TrueTypeFont();

  // Metadata; no table is read.
  unsigned int getNumberOfFontsInTTC() const;
  unsigned int getFontIndexInTTC() const;
  const WesternStyleFlags& getWesternStyle() const;
  unsigned int getCharSet() const;
  const AsianStyleFlags& getAsianStyle() const;
  const Panose& getPanose() const;
  const std::string& getFamily() const;
  const std::string& getFullName() const;
  const std::string& getPostScriptName() const;
  const std::string& getFileName() const;
  const std::string& getAsianName(AsianFontNameLanguage language) const;
  const std::string& getAsianFamily(AsianFontNameLanguage language) const;
  uint16_t getFontUnit() const;
  uint16_t getMaxHorizontalAdvance() const;
  uint16_t getMaxVerticalAdvance() const;
  int getAppleTypographicalAscender() const;
  int getAppleTypographicalDescender() const;
  int getAppleTypographicalLineGap() const;
  GlyphBoundingBox getMaxBoundingBox() const;
  int getAverageCharacterWidth() const;
  int getTypographicalAscender() const;
  int getTypographicalDescender() const;
  int getTypographicalLineGap() const;
  uint16_t getWindowsTypographicalAscender() const;
  uint16_t getWindowsTypographicalDescender() const;
  unsigned int getGlyphNumber() const;
  bool isGlyphInFont(unsigned int glyph) const;
  const UnicodeRanges& getUnicodeRanges() const;
  const CodePageRanges& getCodePageRanges() const;
  const GlyphSubstitution& getGlyphSubsititution() const;

  // Character maps; the first query reads them.
  bool isExtensionFont() const;
  bool isCharmapAvailable(unsigned short platformId, unsigned short encodingId) const;
  bool getEncoding(unsigned short platformId, unsigned short encodingId, TrueTypeEncoding& out) const;
  // Throws InvalidEncodingIdentifierException when the font has no such map.
  const TrueTypeEncoding& getEncoding(unsigned short platformId, unsigned short encodingId) const;
  // 0xFFFF and 0xFFFF when the font has no default map.
  void getDefaultEncodingID(unsigned short& platformId, unsigned short& encodingId) const;
  // kNoGlyph when there is no default map or no glyph.
  unsigned int getGlyphIndexByUnicode(unsigned int code) const;
  // 0 when the glyph is not in the font or there is no default map.
  unsigned int getUnicodeByGlyphIndex(unsigned int glyph) const;
  bool doesUnicodeHaveGlyph(unsigned int code) const;
  // Of the Windows Symbol map, else of the first map; InvalidEncodingIndexException when there is none.
  unsigned int getSymbolicEncodingHighByte() const;
  bool hasCharmap() const;

  // Glyph metrics in font units; the first query reads the glyph table. A glyph that is not in the font gives zeros.
  void getGlyphExtents(unsigned int glyph, GlyphBoundingBox& box, double& advance) const;
  void getGlyphVerticalExtents(unsigned int glyph, GlyphBoundingBox& box, double& advance) const;
  double getGlyphAdvanceSize(unsigned int glyph) const;
  double getGlyphVerticalAdvanceSize(unsigned int glyph) const;
  double getGlyphTopSideBearing(unsigned int glyph) const;

  // Width statistics against wanted widths of the digits, capitals and small letters ("0"-"9", "A"-"Z", "a"-"z"; 0 is
  // unknown), given in `widthUnits` per em.
  void calculateWidthStatistic(const std::vector<unsigned short>& widths, unsigned long start, unsigned long count,
                               unsigned int firstCode, double scale, std::vector<double>& ratios, bool withZeros) const;
  void calculateWidthStatisticArray(unsigned short widthUnits, const std::vector<unsigned short>& widths,
                                    std::vector<double>& ratios, bool withZeros, bool withDigits) const;
  // A typical ratio of wanted to own widths, or 1.0 when the widths do not agree on one.
  double getSubstitutionFontWidthRatioMean(unsigned short widthUnits, const std::vector<unsigned short>& widths) const;
  // The mean deviation from a perfect fit; 0 is perfect, a missing letter counts 2.
  double getSubstitutionFontWidthRatioAbsoluteMean(unsigned short widthUnits,
                                                   const std::vector<unsigned short>& widths) const;

  // The font-list cache record. readCache throws DeserializationException and then leaves the font as it was, with
  // the stream back at the record's start.
  void writeCache(std::ostream& out) const;
  void readCache(std::istream& in);

  // Whether both lazy tables can be read (for a cached font: whether it still matches its file).
  bool isValid() const;
  // For a cached font, compares the metadata with a fresh read of the file; on a mismatch deletes the font-list cache
  // and throws TrueTypeFontInconsistencyException.
  void ensureConsistency() const;
  bool compareFontInfo(const TrueTypeFont& other) const;

  class TrueTypeFontImpl;

 private:
  std::unique_ptr<TrueTypeFontImpl> impl_;
};

}  // namespace velmora::font
