// The font that a renderer asks for while it draws an XPS page, described by an object of the renderer's, and the
// installed font chosen to stand in for it: a CJK font when the description names a CJK code page, else a Latin one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/sfnt/panose.h"

namespace velmora {

// The renderer's description of a document font. Names are zero-terminated, empty when absent; buffers hold 128
// units.
class FontDescriptionSource {
 public:
  virtual void getName(char* buffer, int capacity, int nameId, int languageId) = 0;
  virtual void getNameW(char16_t* buffer, int capacity, int nameId, int languageId) = 0;
  virtual unsigned short getStyleBits() = 0;  // the OS/2 selection bits
  virtual void getPanose(uint8_t* tenBytes) = 0;
  virtual void getCodePageRanges(uint32_t* twoWords) = 0;
  // The advance widths of "0"-"9", "A"-"Z" and "a"-"z", in thousandths of an em.
  virtual void getLatinWidths(uint16_t* sixtyTwo) = 0;

 protected:
  ~FontDescriptionSource() = default;
};

class FontMatchRequest {
 public:
  explicit FontMatchRequest(FontDescriptionSource* source) : source(source) {}

  // A position among the installed font files, or -1; `properties` receives the property word worked out for the
  // requested font (Western or Asian as `isWestern` says).
  int SelectFont(bool& isWestern, unsigned int& properties);
  int SelectAsianFont(unsigned int& properties);
  int SelectWesternFont(unsigned int& properties);

  std::string GetLocalizedName(int nameId, int languageId);
  void ReadCodePageRanges();
  unsigned short ReadStyleBits();
  void ReadPanose();
  void ReadLatinWidths();
  bool SetAsianFullName(const std::string& name) { return Replace(asianFullName, name); }
  bool SetAsianFamilyName(const std::string& name) { return Replace(asianFamilyName, name); }
  bool SetEnglishFullName(const std::string& name) { return Replace(englishFullName, name); }
  bool SetEnglishFamilyName(const std::string& name) { return Replace(englishFamilyName, name); }
  bool SetPostScriptName(const std::string& name) { return Replace(postScriptName, name); }
  int ComputeAsianProperties();
  int ComputeWesternProperties();

  std::string asianFullName, asianFamilyName, englishFullName, englishFamilyName, postScriptName;
  int language = -1;
  std::vector<unsigned int> codePageRanges;
  bool codePagesRead = false;
  font::Panose panose;
  bool panoseRead = false;
  std::vector<unsigned short> latinWidths;
  bool widthsRead = false;
  unsigned short styleBits = 0;
  unsigned short asianProperties = 0;
  unsigned int westernProperties = 0;
  unsigned char pitchAndFamily = 0;
  FontDescriptionSource* source;

 private:
  static bool Replace(std::string& field, const std::string& name) {
    if (name.empty()) return false;
    field = name;
    return true;
  }
};

}  // namespace velmora
