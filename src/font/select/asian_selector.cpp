// Scoring CJK fonts for a wanted language, style, name and set of characters.
#include <algorithm>
#include <array>
#include <optional>

#include "core/log_scope.h"
#include "font/select/font_names.h"
#include "font/select/font_selectors.h"
#include "font/sfnt/truetype_font.h"

namespace velmora {
namespace {

// A font made for the language alone scores this; one that serves it among others scores 1.
constexpr int kOnlyLanguageBonus = 2;
constexpr int kFirstLikenessWorthPoints = 3;
// Added to the fonts that share the greatest likeness, and to no others.
constexpr int kLikenessPoints = 2;
// One below kFirstLikenessWorthPoints, so when no font raises the maximum, selectSimilarName ends
// without giving these points.
constexpr int kStartingMaxLength = 2;

constexpr char16_t kFirstHighSurrogate = 0xD800, kFirstLowSurrogate = 0xDC00, kLastLowSurrogate = 0xDFFF;

// Serves the log only; a value outside the enumeration is shown as "XXX".
const char* LanguageName(int language) {
  switch (language) {
    case kAsianUnknown: return "Unknown";
    case kAsianUnspecified: return "Unspecified";
    case kAsianJapanese: return "Japanese";
    case kAsianKorean: return "Korean";
    case kAsianSimplifiedChinese: return "Simplified Chinese";
    case kAsianTraditionalChinese: return "Traditional Chinese";
    default: return "XXX";
  }
}

// The order of a font's language names differs from that of the languages.
std::optional<font::AsianFontNameLanguage> NameLanguageOf(int language) {
  switch (language) {
    case kAsianJapanese: return font::AsianFontNameLanguage::kJapanese;
    case kAsianKorean: return font::AsianFontNameLanguage::kKorean;
    case kAsianSimplifiedChinese: return font::AsianFontNameLanguage::kSimplifiedChinese;
    case kAsianTraditionalChinese: return font::AsianFontNameLanguage::kTraditionalChinese;
    default: return std::nullopt;
  }
}

struct LanguageCoverage {
  bool japanese, korean, simplified, traditional;
};

// The results are assigned by position, so the calls must keep the order of the members of
// LanguageCoverage.
LanguageCoverage CoverageOf(const font::CodePageRanges& pages) {
  return {pages.hasJapaneseCodePage(), pages.hasKoreanCodePage(), pages.hasSimplifiedChineseCodePage(),
          pages.hasTraditionalChineseCodePage()};
}

// 0 when the font does not serve the language, 1 when it serves it among others, 3 when alone.
std::optional<int> LanguageScore(int language, const font::TrueTypeFont& font) {
  const LanguageCoverage pages = CoverageOf(font.getCodePageRanges());
  // An unserved language gives no value rather than 0, and selectLanguage then leaves the font's
  // score as it was.
  const auto score = [](bool serves, bool others) -> std::optional<int> {
    if (!serves) return std::nullopt;
    return others ? 1 : 1 + kOnlyLanguageBonus;
  };
  switch (language) {
    case kAsianJapanese: {
      const font::UnicodeRanges& ranges = font.getUnicodeRanges();
      // The code page alone is not enough for Japanese: the font must also declare the kanji,
      // hiragana and katakana ranges.
      const bool kana = ranges.hasKanji() && ranges.hasHiragana() && ranges.hasKatakana();
      return score(pages.japanese && kana, pages.korean || pages.simplified || pages.traditional);
    }
    // A font with only the Korean page scores 3; one that also has the Japanese page scores 1.
    case kAsianKorean: return score(pages.korean, pages.japanese || pages.simplified || pages.traditional);
    case kAsianSimplifiedChinese: return score(pages.simplified, pages.japanese || pages.korean || pages.traditional);
    case kAsianTraditionalChinese: return score(pages.traditional, pages.japanese || pages.korean || pages.simplified);
    default: return std::nullopt;
  }
}

// 2 when a wanted side of the pair is the font's, 0 when the font has the opposite of a wanted side, else 1.
int PairPoints(bool wants_a, bool wants_b, bool has_a, bool has_b) {
  // The match is tested first, so when both sides are wanted, a font having either one gets 2.
  // When neither is wanted, the result is 1 whatever the font has.
  if ((wants_a && has_a) || (wants_b && has_b)) return 2;
  if ((wants_a && has_b) || (wants_b && has_a)) return 0;
  return 1;
}

}  // namespace

// Joins UTF-16 surrogate pairs into code points, keeping the order and any duplicates. A surrogate
// without its partner is dropped, so the result may be shorter than the text suggests, or empty.
std::vector<char32_t> CodePointsOf(const std::vector<char16_t>& units) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit < kFirstHighSurrogate || unit > kLastLowSurrogate) {
      points.push_back(unit);
    } else if (unit < kFirstLowSurrogate && i + 1 < units.size() && units[i + 1] >= kFirstLowSurrogate &&
               units[i + 1] <= kLastLowSurrogate) {
      // For the pair D840 DC0B this is 0x10000 + (0x40 << 10) + 0x0B = 0x2000B. The extra
      // increment then steps over the low half.
      points.push_back(0x10000 + ((unit - kFirstHighSurrogate) << 10) + (units[i + 1] - kFirstLowSurrogate));
      ++i;
    }
  }
  return points;
}

// Gives the first scores, which the other select methods then raise or set to 0, so it has to run
// before them.
void AsianFontSelector::selectLanguage(AsianLanguage language) {
  const RecLogScope scope(LogModule::kFont, "selectLanguage", "language: %s", LanguageName(language));
  for (int i = 0; i < size(); ++i) {
    if (!IsUsable(i)) continue;
    const font::TrueTypeFont& font = FontAt(i);
    const font::CodePageRanges& pages = font.getCodePageRanges();
    // With the language unknown, the two tests add up: a font that passes both ends with 2.
    if (language == kAsianUnknown) {
      if (pages.hasAllCJKCodePages()) selection_[i] = 1;
      if (pages.hasCJKCodePages()) selection_[i] += 1;
    } else if (language == kAsianUnspecified) {
      if (pages.hasAllCJKCodePages()) selection_[i] = 1;
    } else if (const std::optional<int> score = LanguageScore(language, font)) {
      selection_[i] = *score;
    }
    if (selection_[i] > 0) {
      scope.Trace("Font index: %i goodness: %i Font familyname: '%s' Font filename: '%s'", i, selection_[i],
                  font.getFamily(), font.getFileName());
    }
  }
}

void AsianFontSelector::selectSimilarStyle(unsigned short asianProperties) {
  const RecLogScope scope(LogModule::kFont, "selectSimilarStyle", "asianProperties: %x", asianProperties);
  const auto wants = [&](int bit) { return (asianProperties & bit) != 0; };
  scope.Trace(
      "Serif: %i SansSerif: %i Light: %i Bold: %i Script: %i Printed: %i Monospaced: %i Proportional: %i "
      "Italic: %i Not italic: %i Condensed: %i Not condensed: %i",
      wants(font::kAsianSerif), wants(font::kAsianSansSerif), wants(font::kAsianLight), wants(font::kAsianBold),
      wants(font::kAsianScript), wants(font::kAsianPrinted), wants(font::kAsianMonospaced),
      wants(font::kAsianProportional), wants(font::kAsianItalic), wants(font::kAsianNotItalic),
      wants(font::kAsianCondensed), wants(font::kAsianNotCondensed));
  for (int i = 0; i < size(); ++i) {
    if (!InRace(i)) continue;
    const font::AsianStyleFlags& style = FontAt(i).getAsianStyle();
    // Six pairs give 0 to 12 points together. A request with no bits set adds 6 to each font in
    // the race and so does not change their order.
    selection_[i] +=
        PairPoints(wants(font::kAsianSerif), wants(font::kAsianSansSerif), style.isSerif(), style.isSansSerif()) +
        PairPoints(wants(font::kAsianBold), wants(font::kAsianLight), style.isBold(), style.isNotBold()) +
        PairPoints(wants(font::kAsianScript), wants(font::kAsianPrinted), style.isScript(), style.isPrinted()) +
        PairPoints(wants(font::kAsianMonospaced), wants(font::kAsianProportional), style.isFixedPitch(),
                   style.isVariablePitch()) +
        PairPoints(wants(font::kAsianItalic), wants(font::kAsianNotItalic), style.isItalic(), style.isNotItalic()) +
        PairPoints(wants(font::kAsianCondensed), wants(font::kAsianNotCondensed), style.isCondensed(),
                   style.isNotCondensed());
    scope.Trace("\tgoodness: %i", selection_[i]);
  }
}

void AsianFontSelector::selectSimilarName(AsianLanguage language, const std::string& asianFullName,
                                          const std::string& englishFullName) {
  const RecLogScope scope(LogModule::kFont, "selectSimilarName", "asianFullName: '%s' englishFullName: '%s'",
                          asianFullName, englishFullName);
  // Holds each font's likeness until the greatest one is known, since a later font can still
  // surpass an earlier one.
  std::vector<int> likeness(selection_.size(), 0);
  int maxLength = kStartingMaxLength;
  for (int i = 0; i < size(); ++i) {
    if (!InRace(i)) continue;
    const font::TrueTypeFont& font = FontAt(i);
    // Shared by all the comparisons for one font, so it brings at most one point however many
    // names are tried.
    bool standard = false;
    asianNameLikeness(font.getFamily(), asianFullName, likeness[i], maxLength, standard);
    asianNameLikeness(font.getFamily(), englishFullName, likeness[i], maxLength, standard);
    std::vector<font::AsianFontNameLanguage> languages;
    // An unknown language tries the font's family name in each Asian language, a known one just
    // its own. An unspecified language has no entry in NameLanguageOf, which leaves only the two
    // comparisons above.
    if (language == kAsianUnknown) {
      for (int n = 0; n < font::kAsianFontNameLanguages; ++n) languages.push_back(font::AsianFontNameLanguage(n));
    } else if (const auto name_language = NameLanguageOf(language)) {
      languages.push_back(*name_language);
    }
    for (const font::AsianFontNameLanguage name_language : languages) {
      asianNameLikeness(font.getAsianFamily(name_language), asianFullName, likeness[i], maxLength, standard);
    }
    if (standard) ++selection_[i];
    scope.Trace("length: %i standard: %i goodness: %i", likeness[i], standard, selection_[i]);
  }
  if (maxLength < kFirstLikenessWorthPoints) return;
  for (int i = 0; i < size(); ++i) {
    // Only now is maxLength final. Every font that reaches it gets the points, so ties are
    // rewarded alike.
    if (!InRace(i) || likeness[i] != maxLength) continue;
    selection_[i] += kLikenessPoints;
    scope.Trace("Font index: %i Max length: %i selected: %i", i, maxLength, selection_[i]);
  }
}

// Rates each font by the share of the wanted characters it has glyphs for. A font with none of
// them falls to 0, and so does each font in the race when there are no characters at all.
void AsianFontSelector::selectSimilarCharset(const std::vector<char16_t>& characters) {
  const RecLogScope scope(LogModule::kFont, "selectSimilarCharset");
  const std::vector<char32_t> points = CodePointsOf(characters);
  const size_t total = points.size();
  for (int i = 0; i < size(); ++i) {
    if (!InRace(i)) continue;
    size_t found = 0;
    try {
      found = std::ranges::count_if(points,
                                    [&](char32_t c) { return FontAt(i).getGlyphIndexByUnicode(c) != font::kNoGlyph; });
    } catch (...) {
      // A font whose glyph lookup throws loses its score, and the remaining fonts are still
      // examined.
      selection_[i] = 0;
      continue;
    }
    if (found == 0) {
      selection_[i] = 0;
    } else if (found >= total / 3) {
      // The thirds are rounded down. For 10 characters, 3 to 5 found add 2 points, 6 to 9 add 4
      // and all 10 add 6; with 1 or 2 found the score stays unchanged.
      selection_[i] += found == total ? 6 : found >= (2 * total) / 3 ? 4 : 2;
    }
  }
}

// Picks the highest score and, among equals, the lowest position. Each pass either returns or
// rejects one more font, so the loop ends after at most one pass per font, plus one that finds
// nothing left.
int AsianFontSelector::selectBestValue() {
  const RecLogScope scope(LogModule::kFont, "selectBestValue");
  std::vector<bool> rejected(selection_.size(), false);
  for (;;) {
    int best = -1;
    for (int i = 0; i < size(); ++i) {
      if (!rejected[i] && (best < 0 || selection_[i] > selection_[best])) best = i;
    }
    if (best < 0) break;
    // Tested only on the current leader, so fonts with lower scores are not checked unless those
    // above them fail.
    if (IsUsable(best) && FontAt(best).isValid() && !FontAt(best).isExtensionFont()) {
      scope.Trace("Best index: %i Max value: %i", best, selection_[best]);
      return best;
    }
    // Setting the score to 0 would not be enough, since a font at 0 can still lead once the others
    // are gone; the flag keeps it from being chosen again.
    rejected[best] = true;
    selection_[best] = 0;
  }
  scope.Trace("Best index not found");
  return -1;
}

// Does not test IsUsable, as the scoring methods do before FontAt, so the caller must pass the
// position of a usable font.
bool AsianFontSelector::checkUnicode(int position, unsigned int character) const {
  return FontAt(position).getGlyphIndexByUnicode(character) != font::kNoGlyph;
}

// Demands a glyph for each character, where selectSimilarCharset accepts a share of them. An empty
// list gives true, and unpaired surrogates do not count against the font because CodePointsOf
// drops them.
bool AsianFontSelector::checkFontForCharacterSet(int position, const std::vector<char16_t>& characters) const {
  return std::ranges::all_of(CodePointsOf(characters), [&](char32_t c) { return checkUnicode(position, c); });
}

}  // namespace velmora
