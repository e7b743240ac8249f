// What font substitution reads in font names: Latin style words, well-known families, the standard PDF fonts with
// their flags and widths, the basic fonts that stand in when nothing else fits, and the small cleaning steps that turn
// a document's font name into one that the installed fonts may carry.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "font/sfnt/western_style_flags.h"

namespace velmora {

// The Western property word of a Latin font.
using font::kWesternBold;
using font::kWesternCondensed;
using font::kWesternFixedPitch;
using font::kWesternItalic;
using font::kWesternSerif;
using font::kWesternSymbol;
inline constexpr unsigned kWesternScript = font::kWesternScriptFamily;

// The advance widths of "0"-"9", "A"-"Z" and "a"-"z", in that order.
inline constexpr size_t kLatinWidthCount = 62;
// Where the letters begin among them.
inline constexpr size_t kFirstLetterWidth = 10;

struct StandardFont {
  const char* postScriptName;
  const char* substituteName;
  unsigned flags;
  const uint16_t* widths;  // kLatinWidthCount values, or null
};

// In lookup order: a name that contains another stands before it.
std::span<const StandardFont> StandardFonts();
// Families that may be tried in order, and for some of them the families that stand in for them.
std::span<const char* const> BasicFontSet();
// Each row: a basic family, then its replacements in order of preference.
std::span<const std::vector<const char*>> BasicFontReplacements();
// The plain families for Type 3 fonts, tried in order.
std::span<const char* const> Type3FontNames();

// "MS PGothic" becomes "MS-PGothic"; true when it changed.
bool normalizeMsPGothicName(std::string& name);
bool getStandardFontFlags(const std::string& name, unsigned int& flags);
bool getStandardFontWidths(const std::string& name, std::vector<unsigned short>& widths);
// Whether the non-ASCII part of a name holds a word of the Asian style analysis.
bool hasAsianFontWord(const std::string& name);

// The OR of the property bits of the Latin style words that occur in the name.
int nameStyleBits(const std::string& name);
// Every '.' becomes a space; the number replaced.
int dotsToSpaces(const std::string& name, std::string& out);
// Without its first ',', its first '.' and its first '-'.
void removeNameSeparators(const std::string& name, std::string& out);
// Cut at the first ',', then the first '.', then the first '-' (which instead drops a prefix of one letter before
// it); false when there was nothing to cut.
bool cutStyleSuffix(const std::string& name, std::string& out);
// The first well-known family that occurs in the name, or empty.
void searchUsualFontName(const std::string& workName, std::string& out);
// Whether the name holds a family that is clearly Latin.
bool isClearFontName(const std::string& name);
// Adds fixed pitch when at least five known letter widths are all equal.
void detectMonospaceWidths(const std::vector<uint16_t>& widths, int& properties);
// Without a subset tag (six letters and '+').
void stripSubsetTag(const std::string& name, std::string& out);
// The substitute of the first standard font whose name occurs in the name, or empty.
void searchStandardFontName(const std::string& workName, std::string& out);

// How much of a font's name the wanted name shares, for the Asian selector: shared ideographs count 5, then the
// longest common run, kana 2 and Hangul 3 a character. Raises `likeness` and `maxLength`; sets `standard` when the font
// name holds an Asian font word.
void asianNameLikeness(const std::string& fontName, const std::string& wantedName, int& likeness, int& maxLength,
                       bool& standard);

}  // namespace velmora
