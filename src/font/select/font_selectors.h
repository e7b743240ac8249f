// Choosing among the installed fonts. A selector keeps one value per position of a font list and a set of steps that
// read the fonts and change only those values; callers chain the steps. The Western selector narrows (0 out,
// 1 selected, 2 struck by the step being tried); the Asian one scores, and the best score wins.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "font/installed/font_table.h"

namespace velmora {

namespace font {
class TrueTypeFont;
}

class FontList {
 public:
  virtual int getFontTableLength() const = 0;
  virtual const SF_FONT* getFont(int position) const = 0;
  // The first usable position whose family equals the name, ignoring ASCII case; -1 for none.
  virtual int findFont(const std::string& name) const = 0;
  virtual ~FontList() = default;
};

// The installed-font table, or its font files alone (any filter but kAllFonts).
class SystemFontList : public FontList {
 public:
  explicit SystemFontList(int tableFilter);
  int getFontTableLength() const override { return count_; }
  const SF_FONT* getFont(int position) const override { return table_ + position; }
  int findFont(const std::string& name) const override;

 private:
  const SF_FONT* table_ = nullptr;
  int count_ = 0;
};

class IncompatibleFontSelectorsException : public std::exception {
 public:
  const char* what() const noexcept override { return "Incompatible font selectors!"; }
};

// What both selectors share: the list, one value per position, and reading a position's font.
class FontSelection {
 public:
  explicit FontSelection(const FontList& fontList);
  FontSelection(const FontSelection& other);
  // Throws IncompatibleFontSelectorsException for a selector over another list.
  FontSelection& operator=(const FontSelection& other);

  bool getFontInfo(int position, std::string& family, std::string& fileName, int& collectionIndex,
                   font::TrueTypeFont*& font) const;
  int value(int position) const { return selection_[position]; }
  int size() const { return static_cast<int>(selection_.size()); }

 protected:
  bool IsUsable(int position) const;
  const font::TrueTypeFont& FontAt(int position) const { return *fontList_->getFont(position)->font; }

  std::vector<int> selection_;
  const FontList* fontList_;
};

class WesternFontSelector : public FontSelection {
 public:
  using FontSelection::FontSelection;

  void clearFontSelection();
  int copyFrom(const WesternFontSelector& other);
  int synchronize(WesternFontSelector& other);
  void set_2to0_FontSelection();
  void set_2to1_FontSelection();

  int selectCorrectProperties(int properties, bool onlySelected, int mask);
  int selectExactPSname(const std::string& name) const;
  int unselectIfPSNameDoesntContains(const std::string& name);
  int unselectIfPSNameIsNotIn(const std::string& name);
  int selectBasicFontSet();
  int selectTheBestMean(unsigned short widthUnits, const std::vector<unsigned short>& widths);
  int selectTheBestName(const std::string& name, int itemCount);
  int selectTheBestName(const std::string& name, const std::string& name2, int itemCount);
  int selectOneSelected();
  int selectOneSelected_properties(int properties);
  bool check_properties_in_selected(int properties, int position);

  enum Value { kOff = 0, kSelected = 1, kStruck = 2 };

 private:
  bool IsCandidate(int position) const { return IsUsable(position) && selection_[position] == kSelected; }
  bool IsValidAt(int position) const;
  unsigned StyleAt(int position) const;
  int CountSelected() const;
  int SelectTheBestName(const std::string& name, const std::string* name2, int itemCount);
};

// AsianLanguage: the language a CJK font is wanted for.
enum AsianLanguage : int {
  kAsianUnknown = -2,  // to be told by the fonts' code pages
  kAsianUnspecified = -1,
  kAsianJapanese = 0,
  kAsianKorean = 1,
  kAsianSimplifiedChinese = 2,
  kAsianTraditionalChinese = 3,
};

class AsianFontSelector : public FontSelection {
 public:
  using FontSelection::FontSelection;

  void selectLanguage(AsianLanguage language);
  void selectSimilarStyle(unsigned short asianProperties);
  void selectSimilarName(AsianLanguage language, const std::string& asianFullName, const std::string& englishFullName);
  void selectSimilarCharset(const std::vector<char16_t>& characters);
  int selectBestValue();
  bool checkUnicode(int position, unsigned int character) const;
  bool checkFontForCharacterSet(int position, const std::vector<char16_t>& characters) const;

 private:
  bool InRace(int position) const { return IsUsable(position) && selection_[position] > 0; }
};

// The member of its collection file that a font is; 0 for a plain font file.
int CollectionIndexOf(const font::TrueTypeFont& font);

// The code points of UTF-16 units; unpaired surrogates are left out.
std::vector<char32_t> CodePointsOf(const std::vector<char16_t>& units);

}  // namespace velmora
