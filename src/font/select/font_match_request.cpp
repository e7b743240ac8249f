/*
 * Reads a document font's names, code pages and style data from the renderer's source, turns them
 * into a property word and narrows the installed fonts to one position. The code pages decide
 * between the Asian and the Western path. Names and style data must be gathered before the Compute
 * methods run, since those work on the stored fields, and an empty name leaves its field as it
 * was. The Western path narrows by PostScript name, then by a usual name, and falls back on a
 * basic font set.
 */
#include "font/select/font_match_request.h"

#include <velmora/code_pages.h>

#include <algorithm>
#include <array>
#include <tuple>

#include "font/installed/font_table.h"
#include "font/select/font_names.h"
#include "font/select/font_selectors.h"
#include "font/sfnt/style_properties.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr int kNameUnits = 128;
constexpr size_t kUtf8NameBytes = 129;
enum NameId { kFamilyNameId = 1, kFullNameId = 4, kPostScriptNameId = 6 };
constexpr int kNeutral = 0, kEnglishUs = 1033;

// The code pages of the first word that make a font CJK: Japanese, Simplified Chinese, Korean, Traditional Chinese
// and Korean Johab.
constexpr uint32_t kCjkCodePages = 0x3E0000;
constexpr uint32_t kJapanesePage = 0x20000, kSimplifiedPage = 0x40000, kKoreanPage = 0x80000,
                   kTraditionalPage = 0x100000, kJohabPage = 0x200000;
constexpr unsigned short kWidthUnits = 1000;
constexpr int kAllBits = 0x3F;

// The language identifiers under which a CJK font keeps its names, in order of preference.
std::vector<int> NameLanguagesOf(int language) {
  switch (language) {
    case kAsianJapanese: return {1041};
    case kAsianKorean: return {1042};
    case kAsianSimplifiedChinese: return {2052, 4100};
    case kAsianTraditionalChinese: return {1028, 3076, 5124};
    default: return {};
  }
}

}  // namespace

// The wide form is asked for first and the narrow one when that is empty. An absent name or a
// failed conversion gives an empty string, which the Set methods refuse.
std::string FontMatchRequest::GetLocalizedName(int nameId, int languageId) {
  std::array<WCHAR, kNameUnits> wide{};
  source->getNameW(wide.data(), kNameUnits, nameId, languageId);
  // The source may fill all 128 units, so the last is cleared to end the text before it is
  // converted; a name of 128 units loses its final one.
  wide.back() = 0;
  if (!wide[0]) {
    std::array<char, kNameUnits> narrow{};
    source->getName(narrow.data(), kNameUnits, nameId, languageId);
    narrow.back() = 0;
    // The narrow form is in the Windows ANSI code page.
    if (!narrow[0] ||
        Failed(ChrConvCP2UnicodeString(CODEPAGE_WINDOWS_ANSI, narrow.data(), wide.data(), sizeof wide, nullptr)))
      return {};
  }
  // At most 128 bytes of UTF-8: the characters that do not fit are left out.
  std::array<char, kUtf8NameBytes> utf8{};
  (void)ChrConvUnicode2CPString(wide.data(), CODEPAGE_UTF8, utf8.data(), utf8.size(), nullptr);
  utf8.back() = 0;
  return utf8.data();
}

void FontMatchRequest::ReadCodePageRanges() {
  // SelectFont and the path it picks both come through here; the flag keeps the source from being
  // asked twice.
  if (codePagesRead) return;
  uint32_t words[2] = {};
  source->getCodePageRanges(words);
  codePageRanges.assign(words, words + 2);
  codePagesRead = true;
}

unsigned short FontMatchRequest::ReadStyleBits() { return styleBits = source->getStyleBits(); }

void FontMatchRequest::ReadPanose() {
  if (panoseRead) return;
  uint8_t bytes[10] = {};
  source->getPanose(bytes);
  panose.init(bytes);
  panoseRead = true;
}

void FontMatchRequest::ReadLatinWidths() {
  if (widthsRead) return;
  uint16_t widths[kLatinWidthCount] = {};
  source->getLatinWidths(widths);
  latinWidths.assign(widths, widths + kLatinWidthCount);
  widthsRead = true;
}

int FontMatchRequest::ComputeAsianProperties() {
  asianProperties = static_cast<unsigned short>(font::calculateAsianStyle(
      asianFamilyName, asianFullName, englishFamilyName, englishFullName, panose, styleBits, true));
  return asianProperties;
}

int FontMatchRequest::ComputeWesternProperties() {
  unsigned short known_absent = 0;
  westernProperties = font::calculateWesternProperties(postScriptName, panose, styleBits, pitchAndFamily, known_absent);
  return static_cast<int>(westernProperties);
}

int FontMatchRequest::SelectFont(bool& isWestern, unsigned int& properties) {
  ReadCodePageRanges();
  // One CJK bit in the first word is enough for the Asian path, even when Latin pages are set as
  // well; the second word plays no part.
  isWestern = !(codePageRanges[0] & kCjkCodePages);
  return isWestern ? SelectWesternFont(properties) : SelectAsianFont(properties);
}

int FontMatchRequest::SelectAsianFont(unsigned int& properties) {
  ReadCodePageRanges();
  const uint32_t pages = codePageRanges[0];
  // The order settles fonts that claim several pages: 0xA0000 holds the Japanese bit 0x20000 and
  // the Korean bit 0x80000 and becomes Japanese. With none of the bits set, language keeps the
  // value it had.
  if (pages & kJapanesePage) {
    language = kAsianJapanese;
  } else if (pages & kSimplifiedPage) {
    language = kAsianSimplifiedChinese;
  } else if (pages & kTraditionalPage) {
    language = kAsianTraditionalChinese;
  } else if (pages & (kKoreanPage | kJohabPage)) {
    language = kAsianKorean;
  }
  // Setting an empty name returns false, so the loop goes on and stops at the first identifier
  // that yields a name: for Simplified Chinese, 4100 is tried when 2052 gives nothing.
  for (const int id : NameLanguagesOf(language)) {
    if (SetAsianFullName(GetLocalizedName(kFullNameId, id))) break;
  }
  for (const int id : NameLanguagesOf(language)) {
    if (SetAsianFamilyName(GetLocalizedName(kFamilyNameId, id))) break;
  }
  SetEnglishFullName(GetLocalizedName(kFullNameId, kEnglishUs));
  SetEnglishFamilyName(GetLocalizedName(kFamilyNameId, kEnglishUs));
  ReadStyleBits();
  ReadPanose();
  properties = static_cast<unsigned>(ComputeAsianProperties());

  const SystemFontList fonts(kFontFilesOnly);
  AsianFontSelector selector(fonts);
  selector.selectLanguage(static_cast<AsianLanguage>(language));
  selector.selectSimilarStyle(asianProperties);
  selector.selectSimilarName(static_cast<AsianLanguage>(language), asianFullName, englishFullName);
  return selector.selectBestValue();
}

int FontMatchRequest::SelectWesternFont(unsigned int& properties) {
  if (!SetPostScriptName(GetLocalizedName(kPostScriptNameId, kEnglishUs))) {
    SetPostScriptName(GetLocalizedName(kPostScriptNameId, kNeutral));
  }
  ReadCodePageRanges();
  ReadStyleBits();
  ReadPanose();
  ReadLatinWidths();
  ComputeWesternProperties();

  const SystemFontList fonts(kFontFilesOnly);
  WesternFontSelector selector(fonts);
  const std::string& name = postScriptName;
  const int western = static_cast<int>(westernProperties);
  int words = nameStyleBits(name);
  int mask = kAllBits;
  // "Sans" is tested first, so a name with "SansSerif" in it loses the serif bit that the name may
  // have given. With neither word present, serif stays in the mask when the font's own properties
  // have it and is left out of the comparison when they do not.
  if (name.find("Sans") != std::string::npos) {
    words &= ~kWesternSerif;
  } else if (name.find("Serif") == std::string::npos) {
    mask = (kAllBits & ~kWesternSerif) | (western & kWesternSerif);
  }
  if (!((words | western) & kWesternScript)) mask &= ~kWesternScript;
  int wanted = words | western;
  if (!(wanted & kWesternFixedPitch)) mask &= ~kWesternFixedPitch;
  properties = static_cast<unsigned>(wanted);
  const bool has_widths = latinWidths.size() == kLatinWidthCount;

  int count = 0;
  int index = -1;
  selector.clearFontSelection();
  if (selector.selectCorrectProperties(wanted, false, mask) >= 1) {
    std::string current = name;
    int r = 0;
    // Narrows by the name in ever looser forms; the count left and the name that got there.
    const auto narrow = [&]() -> std::pair<int, std::string> {
      std::string spaced;
      if (dotsToSpaces(name, spaced) > 0) {
        if (const int left = selector.unselectIfPSNameIsNotIn(spaced); left > 0) return {left, spaced};
        // A form that matched nothing has struck the candidates, so they are selected again before
        // the next form is tried.
        selector.set_2to1_FontSelection();
      }
      std::string joined;
      removeNameSeparators(name, joined);
      if (const int left = selector.unselectIfPSNameDoesntContains(joined); left > 0) return {left, joined};
      selector.set_2to1_FontSelection();
      std::string cut;
      if (cutStyleSuffix(name, cut)) {
        if (const int left = selector.unselectIfPSNameDoesntContains(cut); left > 0) return {left, cut};
        selector.set_2to1_FontSelection();
      }
      // The loosest form reached goes back with the zero, as the starting point for the search of
      // a usual name.
      return {0, cut.empty() ? name : cut};
    };
    std::tie(r, current) = narrow();
    int kept = 0;
    if (r == 1) {
      count = 1;
    } else if (r >= 2) {
      // Turning the struck fonts off first makes the restore below bring back just the fonts that
      // the PostScript name chose, not all those with fitting properties.
      selector.set_2to0_FontSelection();
      kept = selector.unselectIfPSNameIsNotIn(current);
      // A name cleaned for the PostScript names need not occur in any family name; the fonts that those names chose
      // then stand, rather than a usual family or the basic fonts.
      if (kept == 0) {
        selector.set_2to1_FontSelection();
        kept = r;
      }
    }
    // A restore above sets kept to r, so this search runs only when the narrowing left nothing.
    if (r != 1 && kept == 0) {
      std::string usual;
      searchUsualFontName(current, usual);
      if (!usual.empty()) {
        const int found = selector.unselectIfPSNameDoesntContains(usual);
        // One font found settles the choice through count 1; none leaves count at 0, which leads
        // to the basic fonts.
        if (found < 2) {
          count = found;
        } else {
          selector.set_2to0_FontSelection();
          kept = selector.unselectIfPSNameIsNotIn(usual);
          if (kept == 0) selector.set_2to1_FontSelection();
          current = usual;
        }
      }
    }
    if (kept > 0) {
      count = kept;
      if (kept >= 2) {
        index = has_widths ? selector.selectTheBestMean(kWidthUnits, latinWidths)
                           : selector.selectTheBestName(current, kept);
      }
    }
  }
  // Reached with no candidate, or with several among which no best one was found. A single
  // candidate skips this and is picked by selectOneSelected at the end.
  if (count != 1 && index == -1) {
    selector.clearFontSelection();
    if (has_widths && !(wanted & kWesternFixedPitch)) {
      std::vector<uint16_t> widths(latinWidths.begin(), latinWidths.end());
      detectMonospaceWidths(widths, wanted);
      // Written again because the width check works on wanted, and the caller should get the same
      // word that the basic search uses.
      properties = static_cast<unsigned>(wanted);
    }
    if (has_widths) mask |= kWesternFixedPitch;
    selector.selectBasicFontSet();
    // Serif and script count again here, whatever the name left open, while condensed counts only
    // if it was asked for.
    int basic_mask = mask | kWesternSerif | kWesternScript;
    if (!(wanted & kWesternCondensed)) basic_mask &= ~kWesternCondensed;
    const int n = selector.selectCorrectProperties(wanted, true, basic_mask);
    // When no basic font has the properties, the struck ones return, so that selectOneSelected
    // still has the basic set to pick from. With n at 1 no choice by width is needed.
    if (n == 0) {
      selector.set_2to1_FontSelection();
    } else if (n >= 2 && has_widths) {
      selector.set_2to0_FontSelection();
      index = selector.selectTheBestMean(kWidthUnits, latinWidths);
    }
  }
  if (index == -1) index = selector.selectOneSelected();
  return index;
}

}  // namespace velmora
