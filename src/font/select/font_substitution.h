// Substituting an installed font for a font that a PDF or XPS page names but does not carry. A renderer describes the
// font in a FontSpecification; the answer is the family, file and collection member of the installed font that
// stands in for it, and how it was found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

namespace font {
class TrueTypeFont;
}

// The record at the boundary with renderers: 224 bytes, natural alignment. The caller owns every pointer.
struct FontSpecification {
  int fontType;  // FontType
  const char* registry1;
  int registry1Length;
  const char* ordering1;
  int ordering1Length;
  const char* registry2;
  int registry2Length;
  const char* ordering2;
  int ordering2Length;
  const char* baseFontName;  // may carry a subset tag, may be in a national code page
  int baseFontNameLength;
  const char* fontName;
  int fontNameLength;
  const char* familyName;
  int familyNameLength;
  int ownMetricsFlag1;
  int weight;                    // 600 and above is bold
  unsigned int descriptorFlags;  // the PDF font descriptor's flags
  int ownMetricsFlag2;
  int stemWidth;  // above 149 is bold
  uint8_t panose[10];
  const uint16_t* usedCharacters;  // UTF-16
  int usedCharacterCount;
  const uint16_t* latinWidths;  // "0"-"9", "A"-"Z", "a"-"z" in 1/1000 em; 0 unknown
  int latinWidthCount;
  char* familyNameBuffer;  // out
  int familyNameBufferSize;
  char* fileNameBuffer;  // out
  int fileNameBufferSize;
  int collectionIndex;  // out
  int matchQuality;     // out: MatchQuality
};
static_assert(sizeof(FontSpecification) == 224);
static_assert(offsetof(FontSpecification, ownMetricsFlag1) == 116);
static_assert(offsetof(FontSpecification, panose) == 136);
static_assert(offsetof(FontSpecification, collectionIndex) == 212);

enum FontType : int { kType1 = 2, kType3 = 4, kTrueType = 5, kCid0 = 6, kCid2 = 7 };

// How the substitute was found.
enum MatchQuality : int {
  kNotMatched = 0,
  kStyleMismatch = 1,
  kPropertiesNotAllFit = 3,
  kSingleSelected = 32,
  kPropertiesFit = 40,
  kExactPostScriptName = 48,
};

// The language of a CJK font in a FontSubstitution::Info, beside the AsianLanguage values.
inline constexpr int kNoCjkInformation = -3;

// Turns a name in a national code page into UTF-8.
class CodePageConverter {
 public:
  virtual ~CodePageConverter() = default;
  virtual bool convert(const std::string& codePageName, const std::string& text, std::string& utf8);
};

namespace FontSubstitution {

// What substitution derives from a FontSpecification before it looks at any installed font.
class Info {
 public:
  int collect(CodePageConverter* converter, const FontSpecification& spec);
  int collect(const FontSpecification& spec);

  bool checkFontType() const;
  void convertProperties();
  void findLanguage();
  void convertFontNames();
  void calculateStrictProperties();
  void collectUnicodeFilter();
  void calculateLatinWidth();

  void getPanose(std::vector<uint8_t>& out) const;
  void getLatinWidth(std::vector<uint16_t>& out) const;
  void getCJKUnicodeFilter(std::vector<char16_t>& out) const;

  const FontSpecification& spec() const { return spec_; }
  int properties = 0;
  bool strictProperties = false;
  int language = kNoCjkInformation;
  std::string baseFontNameUtf8, fontNameUtf8, familyNameUtf8;

 private:
  std::string convertFontName(const char* text, int length) const;

  FontSpecification spec_{};
  CodePageConverter* converter_ = nullptr;
  std::vector<char16_t> cjkUnicodeFilter_;
  std::vector<uint16_t> latinWidths_;
};

// 0 when a font was found (fontIndex >= 0), 2 when not.
int substituteFont(int tableFilter, const Info& info, std::string& chosenFamily, std::string& chosenFile,
                   int& collectionIndex, int& style, int& fontIndex, int& matchQuality, font::TrueTypeFont*& font);

}  // namespace FontSubstitution

// The CJK route: a position in the installed-font table, or -1.
int substituteAsianFont(int tableFilter, int language, const std::string& baseName, const std::string& documentFamily,
                        int properties, int stemWidth, const std::vector<uint8_t>& panose,
                        const std::vector<char16_t>& filter, std::string& chosenFamily, std::string& chosenFile,
                        int& collectionIndex, int& style, font::TrueTypeFont*& font);

// The Latin cascade: a position in the installed-font table, or -1.
int FontMatching(int& matchQuality, int tableFilter, int fontType, const std::string& baseName,
                 const std::string& secondName, int properties, int stemWidth, bool strict,
                 const std::vector<uint16_t>& widths, std::string& chosenFamily, std::string& chosenFile,
                 int& collectionIndex, int& style, font::TrueTypeFont*& font);

// The installed font file that best stands in for a font known by its PostScript or family name and its Western
// property word (for PDF output): true with the file and its member index in a collection.
bool FindInstalledFontFile(const std::string& name, int properties, std::string& file, int& collectionIndex);

}  // namespace velmora

// The entry for renderers outside the library: 0 when a font was found, 2 when not.
extern "C" int substituteFont(velmora::FontSpecification* spec);
