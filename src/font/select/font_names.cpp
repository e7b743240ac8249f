/*
 * Matches font names against fixed tables of words and families, and tidies names for such
 * matching. Most lookups are case-sensitive substring searches, and those that pick a single row
 * stop at the first hit, so row order decides the result. One shared lookup serves the flags,
 * widths and substitute name of a standard font, so all three come from the same row. On a miss
 * the two search functions leave an empty string, while the flag and width getters leave the
 * caller's value as it was.
 */
#include "font/select/font_names.h"

#include <algorithm>

#include "core/log_scope.h"
#include "font/sfnt/style_properties.h"

namespace velmora {
namespace {

struct StyleWord {
  const char* word;
  int flags;
};

// Words are matched by case and anywhere in the name, which is why "bold" has its own row beside
// "Bold", and why "It" also covers "Italic".
constexpr StyleWord kStyleWords[] = {
    {"Serif", kWesternSerif},    {"It", kWesternItalic},        {"Oblique", kWesternItalic},
    {"Black", kWesternBold},     {"Bd", kWesternBold},          {"Bold", kWesternBold},
    {"bold", kWesternBold},      {"Demi", kWesternBold},        {"Heavy", kWesternBold},
    {"Sb", kWesternBold},        {"Cond", kWesternCondensed},   {"Condensed", kWesternCondensed},
    {"Cmpr", kWesternCondensed}, {"Narrow", kWesternCondensed}, {"Monospace", kWesternFixedPitch},
};

// The first that occurs in a name wins, so "Helvetica Neue" stands before "Helvetica".
constexpr const char* kUsualFontNames[] = {
    "Monaco",   "Chicago",   "Bookman",          "Arial",          "Courier",         "Garamond",
    "Georgia",  "Times",     "Verdana",          "Helvetica Neue", "Helvetica",       "Geneva",
    "Palatino", "New York",  "Book Antiqua",     "Century Gothic", "Franklin Gothic", "FreeSans",
    "FreeMono", "FreeSerif", "Domestic Manners", "Calibri",
};

constexpr const char* kClearFontNames[] = {"Arial", "Times", "Verdana", "Calibri"};

struct StandardWidths {
  const char* postScriptName;
  uint16_t widths[kLatinWidthCount];
};

constexpr StandardWidths kStandardWidths[] = {
#include "font/select/standard_font_widths.inc"
};

// Runs at compile time while kStandardFonts is built. The result points into kStandardWidths; null
// marks a font without a row there.
constexpr const uint16_t* WidthsOf(std::string_view name) {
  for (const StandardWidths& row : kStandardWidths) {
    if (name == row.postScriptName) return row.widths;
  }
  return nullptr;
}

// Rows with null widths still give flags and a substitute name; only getStandardFontWidths returns
// false for them.
constexpr StandardFont kStandardFonts[] = {
    {"Times-BoldItalic", "TimesNewRoman,BoldItalic", 0x07, WidthsOf("Times-BoldItalic")},
    {"Times-Bold", "TimesNewRoman,Bold", 0x05, WidthsOf("Times-Bold")},
    {"Times-Italic", "TimesNewRoman,Italic", 0x03, WidthsOf("Times-Italic")},
    {"Times-Roman", "TimesNewRoman", 0x01, WidthsOf("Times-Roman")},
    {"Helvetica-Condensed", "ArialNarrow", 0x10, nullptr},
    {"Helvetica-BoldOblique", "Arial,BoldOblique", 0x06, WidthsOf("Helvetica-BoldOblique")},
    {"Helvetica-Bold", "Arial,Bold", 0x04, WidthsOf("Helvetica-Bold")},
    {"Helvetica-Oblique", "Arial,Oblique", 0x02, WidthsOf("Helvetica-Oblique")},
    {"Helvetica", "Arial", 0x00, WidthsOf("Helvetica")},
    {"Courier-BoldOblique", "CourierNew,BoldOblique", 0x27, WidthsOf("Courier-BoldOblique")},
    {"Courier-Oblique", "CourierNew,Oblique", 0x23, WidthsOf("Courier-Oblique")},
    {"Courier-Bold", "CourierNew,Bold", 0x25, WidthsOf("Courier-Bold")},
    {"Courier", "CourierNew", 0x21, WidthsOf("Courier")},
    {"Symbol", "Symbol", 0x40, nullptr},
    {"ZapfDingbats", "Arial", 0x40, nullptr},
};

constexpr const char* kBasicFontSet[] = {"Arial",          "Tahoma",           "Arial Narrow",
                                         "Lucida Console", "Times New Roman",  "Courier New",
                                         "Comic Sans MS",  "Monotype Corsiva", "Symbol"};

constexpr const char* kType3FontNames[] = {"Times New Roman", "Arial", "Courier New"};

constexpr const char* kItalicKatakana = "イタリック";

bool Contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// Names that carry a subset tag match too: "ABCDEF+Helvetica-Bold" passes the
// Helvetica-BoldOblique row and stops at Helvetica-Bold, before plain Helvetica could claim it.
const StandardFont* FindStandardFont(std::string_view name) {
  for (const StandardFont& row : kStandardFonts) {
    if (Contains(name, row.postScriptName)) return &row;
  }
  return nullptr;
}

}  // namespace

std::span<const StandardFont> StandardFonts() { return kStandardFonts; }
std::span<const char* const> BasicFontSet() { return kBasicFontSet; }
std::span<const char* const> Type3FontNames() { return kType3FontNames; }

std::span<const std::vector<const char*>> BasicFontReplacements() {
  // Rows do not follow the order of kBasicFontSet, and "Monotype Corsiva" and "Symbol" have none,
  // so find a row by its first entry, not by position. Static storage keeps the returned span
  // valid.
  static const std::vector<const char*> kRows[] = {
      {"Arial", "Helvetica", "Helvetica Neue", "FreeSans"},
      {"Tahoma", "Arial", "FreeSans"},
      {"Times New Roman", "Garamond", "Book Antiqua", "FreeSerif"},
      {"Arial Narrow", "Helvetica Condensed", "Helvetica Neue Condensed", "Myriad Condensed", "Myriad Condensed Web",
       "Nina"},
      {"Lucida Console", "Andale Mono"},
      {"Courier New", "FreeMono"},
      {"Comic Sans MS", "Comic Sans", "Domestic Manners"},
  };
  return kRows;
}

bool normalizeMsPGothicName(std::string& name) {
  if (name != "MS PGothic") return false;
  name = "MS-PGothic";
  return true;
}

bool getStandardFontFlags(const std::string& name, unsigned int& flags) {
  const StandardFont* row = FindStandardFont(name);
  if (!row) return false;
  flags = row->flags;
  return true;
}

bool getStandardFontWidths(const std::string& name, std::vector<unsigned short>& widths) {
  const StandardFont* row = FindStandardFont(name);
  if (!row || !row->widths) return false;
  widths.assign(row->widths, row->widths + kLatinWidthCount);
  return true;
}

bool hasAsianFontWord(const std::string& name) {
  std::string non_ascii;
  // Dropping the ASCII bytes keeps Latin words from counting. The cast matters where char is
  // signed: there a byte such as 0xE3 is negative and would never reach 0x80.
  std::ranges::copy_if(name, std::back_inserter(non_ascii),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (font::containsAsianFontNameWord(non_ascii)) return true;
  bool first = false, second = false;
  font::classifySerifName(non_ascii, first, second);
  if (first || second) return true;
  // Both flags are false here and before the later calls, since a true one has already returned.
  font::classifyWeightName(non_ascii, first, second);
  if (first || second || Contains(non_ascii, kItalicKatakana)) return true;
  font::classifyPitchName(non_ascii, first, second);
  if (first || second) return true;
  font::classifyScriptName(non_ascii, first, second);
  return first || second;
}

int nameStyleBits(const std::string& name) {
  int bits = 0;
  // There is no early exit, because the bits add up: "Arial-BoldItalic" holds "Bold" and "It" and
  // gives kWesternBold | kWesternItalic.
  for (const StyleWord& row : kStyleWords) {
    if (Contains(name, row.word)) bits |= row.flags;
  }
  return bits;
}

int dotsToSpaces(const std::string& name, std::string& out) {
  out = name;
  // Counted first, because no dots are left after the replacement. "Comic.Sans.MS" becomes "Comic
  // Sans MS" and returns 2.
  const auto replaced = std::ranges::count(out, '.');
  std::ranges::replace(out, '.', ' ');
  return static_cast<int>(replaced);
}

void removeNameSeparators(const std::string& name, std::string& out) {
  out = name;
  // Only one of each separator goes: "Times-New-Roman,Bold" becomes "TimesNew-RomanBold".
  for (const char separator : {',', '.', '-'}) {
    if (const size_t at = out.find(separator); at != std::string::npos) out.erase(at, 1);
  }
}

bool cutStyleSuffix(const std::string& name, std::string& out) {
  constexpr size_t kShortPrefix = 2;
  out = name;
  bool cut = false;
  for (const char separator : {',', '.'}) {
    if (const size_t at = out.find(separator); at != std::string::npos) {
      out.resize(at);
      cut = true;
    }
  }
  if (const size_t at = out.find('-'); at != std::string::npos) {
    // A hyphen at index 0 or 1 ends a prefix: "A-Foo-Bold" becomes "Foo-Bold", and the later
    // hyphen stays. "Arial-Bold" has its hyphen at index 5 and becomes "Arial".
    if (at < kShortPrefix) {
      out.erase(0, at + 1);
    } else {
      out.resize(at);
    }
    cut = true;
  }
  return cut;
}

void searchUsualFontName(const std::string& workName, std::string& out) {
  const RecLogScope scope(LogModule::kFont, "searchUsualFontName", "workFontName = \"%s\"", workName);
  // workName and out must be different strings, since clearing out would otherwise wipe the text
  // to be searched.
  out.clear();
  scope.Trace("\tstart for cycle");
  for (size_t i = 0; i < std::size(kUsualFontNames); ++i) {
    scope.Trace("\tindex = %i name = %s", i, kUsualFontNames[i]);
    if (Contains(workName, kUsualFontNames[i])) {
      out = kUsualFontNames[i];
      scope.Trace("\tSuccessfully matched with \"%s\".", out);
      return;
    }
  }
}

// substituteFont sends a CID font with such a name straight to the Western route, without trying
// the Asian one.
bool isClearFontName(const std::string& name) {
  const RecLogScope scope(LogModule::kFont, "isClearFontName", "fontName = \"%s\"", name);
  for (const char* clear : kClearFontNames) {
    if (Contains(name, clear)) {
      scope.Trace("\tSuccessfully matched with \"%s\".", clear);
      return true;
    }
  }
  scope.Trace("\tNot matched.");
  return false;
}

void detectMonospaceWidths(const std::vector<uint16_t>& widths, int& properties) {
  constexpr int kEnoughLetters = 5;
  if (widths.size() <= kFirstLetterWidth) return;
  uint16_t reference = 0;
  int seen = 0;
  // Digits are skipped, as they often share one width even in proportional fonts. A zero counts as
  // unknown, and one differing width ends the check. Letters of 600, 0, 600, 600, 600, 600 give
  // five equal widths, just enough for the flag.
  for (size_t i = kFirstLetterWidth; i < widths.size(); ++i) {
    if (widths[i] == 0) continue;
    if (reference == 0) reference = widths[i];
    if (widths[i] != reference) return;
    ++seen;
  }
  if (seen >= kEnoughLetters) properties |= kWesternFixedPitch;
}

void stripSubsetTag(const std::string& name, std::string& out) {
  constexpr size_t kTagLength = 7, kPlusAt = 6;
  // At least one character must follow the tag: "ABCDEF+Arial" becomes "Arial", but "ABCDEF+"
  // alone stays whole rather than turning empty.
  out = name.size() >= kTagLength + 1 && name[kPlusAt] == '+' ? name.substr(kTagLength) : name;
}

void searchStandardFontName(const std::string& workName, std::string& out) {
  const RecLogScope scope(LogModule::kFont, "searchStandardFontName", "workFontName = \"%s\"", workName);
  out.clear();
  if (const StandardFont* row = FindStandardFont(workName)) {
    // The caller gets the substitute, not the matched name: "Helvetica-Bold" gives "Arial,Bold".
    out = row->substituteName;
    scope.Trace("\tSuccessfully matched with \"%s\".", row->postScriptName);
  }
}

}  // namespace velmora
