// The front door of font substitution and its routes by font type.
#include "font/select/font_substitution.h"

#include <algorithm>
#include <cstring>

#include "core/log_scope.h"
#include "font/installed/font_table.h"
#include "font/select/font_names.h"
#include "font/select/font_selectors.h"
#include "font/sfnt/style_properties.h"
#include "font/sfnt/truetype_font.h"

namespace velmora {
namespace {

constexpr int kFound = 0, kNotFound = 2;
constexpr int kType3StyleBits = kWesternSerif | kWesternItalic | kWesternBold;
constexpr int kHeavyStem = 149;
constexpr unsigned kSymbolFamily = 5;

unsigned StyleOf(const font::TrueTypeFont& font) { return font.getWesternStyle().getStyle(); }

// Takes the first usable font file as a fallback, then looks for a better one by family and style.
// A fallback still returns its position, so the caller reports success; only matchQuality, left at
// kNotMatched, tells it from a real match. Returns -1 when there is no usable font file.
int Type3Route(int& collectionIndex, int& style, int& matchQuality, std::string& chosenFamily, std::string& chosenFile,
               font::TrueTypeFont*& font, int properties) {
  const RecLogScope scope(LogModule::kFont, "substituteFont");
  scope.Trace("enter substituteFont (TYPE3)");
  const int wanted = properties & kType3StyleBits;
  collectionIndex = 0;
  matchQuality = kNotMatched;
  const SF_FONT* table = nullptr;
  int count = 0;
  if (Failed(GetSysFontInfoTable(table, &count, kFontFilesOnly)) || !table || count <= 0) return -1;
  int chosen = -1;
  for (int i = 0; i < count && chosen < 0; ++i) {
    if (table[i].index != -1 && table[i].font) chosen = i;
  }
  if (chosen < 0) return -1;
  bool matched = false;
  for (const char* family : Type3FontNames()) {
    for (int i = 0; i < count && !matched; ++i) {
      const font::TrueTypeFont* candidate = table[i].font;
      if (table[i].index == -1 || !candidate || candidate->getFamily() != family) continue;
      // The style bits must be equal, not just included: if serif and bold are wanted, a font that
      // is serif, bold and italic is passed over.
      if (static_cast<int>(StyleOf(*candidate) & kType3StyleBits) != wanted || !candidate->isValid()) continue;
      chosen = i;
      matched = true;
      matchQuality = kPropertiesNotAllFit;
    }
    if (matched) break;
  }
  font = table[chosen].font;
  chosenFamily = font->getFamily();
  chosenFile = font->getFileName();
  collectionIndex = CollectionIndexOf(*font);
  // These are the bits of the chosen font, which after a fallback may differ from the wanted ones.
  style = static_cast<int>(StyleOf(*font)) & kType3StyleBits;
  return chosen;
}

int WesternRoute(int tableFilter, const FontSubstitution::Info& info, int& matchQuality, std::string& chosenFamily,
                 std::string& chosenFile, int& collectionIndex, int& style, font::TrueTypeFont*& font) {
  std::vector<uint16_t> widths;
  info.getLatinWidth(widths);
  return FontMatching(matchQuality, tableFilter, info.spec().fontType, info.baseFontNameUtf8, info.fontNameUtf8,
                      info.properties, info.spec().stemWidth, info.strictProperties, widths, chosenFamily, chosenFile,
                      collectionIndex, style, font);
}

// The Asian property word wanted, from what the names say and from the Western property word asked for.
int WantedAsianStyle(int named, int properties, int stemWidth) {
  // What the names say takes precedence; the Western word only fills in traits they leave open.
  int wanted = named;
  if (!(named & font::kAsianSansSerif) && (properties & kWesternSerif)) wanted |= font::kAsianSerif;
  // This reads wanted rather than named, so it sees what the step above added and does not add the
  // opposite trait beside it.
  if (!(properties & kWesternSerif) && !(wanted & font::kAsianSerif)) wanted |= font::kAsianSansSerif;
  // With silent names and no bold bit, a stem of 160 adds kAsianBold here, so the next step adds
  // no kAsianLight. A stem of 149 is not above the limit and ends as light.
  if (!(named & font::kAsianLight) && ((properties & kWesternBold) || stemWidth > kHeavyStem))
    wanted |= font::kAsianBold;
  if (!(properties & kWesternBold) && !(wanted & font::kAsianBold)) wanted |= font::kAsianLight;
  if ((properties & kWesternItalic) && !(wanted & font::kAsianNotItalic)) wanted |= font::kAsianItalic;
  if ((properties & kWesternFixedPitch) && !(wanted & font::kAsianProportional)) wanted |= font::kAsianMonospaced;
  if ((properties & kWesternScript) && !(wanted & font::kAsianPrinted)) wanted |= font::kAsianScript;
  if (!(properties & kWesternScript) && !(wanted & font::kAsianScript)) wanted |= font::kAsianPrinted;
  return wanted;
}

// Traits with no Western bit, such as light or sans serif, are dropped. Condensed can come only
// from the names, as WantedAsianStyle never adds it.
int WesternWordOf(int asian) {
  int western = 0;
  if (asian & font::kAsianSerif) western |= kWesternSerif;
  if (asian & font::kAsianItalic) western |= kWesternItalic;
  if (asian & font::kAsianBold) western |= kWesternBold;
  if (asian & font::kAsianScript) western |= kWesternScript;
  if (asian & font::kAsianCondensed) western |= kWesternCondensed;
  if (asian & font::kAsianMonospaced) western |= kWesternFixedPitch;
  return western;
}

bool CopyOut(char* buffer, int size, const std::string& text) {
  // The size must be known to be positive before the cast, since a negative one would become huge.
  // "Arial" needs 6 bytes with its terminator; in a smaller buffer nothing is written, not even a
  // shortened name.
  if (!buffer || size <= 0 || static_cast<size_t>(size) < text.size() + 1) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

// Scores the listed fonts in steps, by language, then style, then name, and takes the best score.
// Returns the position in the filtered table, or -1 with a null font.
int substituteAsianFont(int tableFilter, int language, const std::string& baseName, const std::string& documentFamily,
                        int properties, int stemWidth, const std::vector<uint8_t>& panose,
                        const std::vector<char16_t>& filter, std::string& chosenFamily, std::string& chosenFile,
                        int& collectionIndex, int& style, font::TrueTypeFont*& font) {
  constexpr size_t kTagLength = 7, kPlusAt = 6;
  const std::string work =
      baseName.size() >= kTagLength && baseName[kPlusAt] == '+' ? baseName.substr(kTagLength) : baseName;
  const font::Panose classification(panose);
  const SystemFontList fonts(tableFilter);
  AsianFontSelector selector(fonts);
  selector.selectLanguage(static_cast<AsianLanguage>(language));
  const unsigned kind = classification.getFamilyKind();
  // In PANOSE, family kinds 0 and 1 mean "any" and "no fit", so they say nothing about the style
  // and the classification is not used.
  const bool use_panose = kind >= 2 && kind <= kSymbolFamily;
  const int named = font::calculateAsianStyle(documentFamily, work, {}, {}, classification, 0, use_panose);
  const int wanted = WantedAsianStyle(named, properties, stemWidth);
  selector.selectSimilarStyle(static_cast<unsigned short>(wanted));
  selector.selectSimilarName(static_cast<AsianLanguage>(language), work, {});
  int position = selector.selectBestValue();
  // The wanted characters affect the scores only if the best font so far fails the check for them;
  // then the winner is picked anew. An empty filter skips this.
  if (position >= 0 && !filter.empty() && !selector.checkFontForCharacterSet(position, filter)) {
    selector.selectSimilarCharset(filter);
    position = selector.selectBestValue();
  }
  if (position < 0 || !selector.getFontInfo(position, chosenFamily, chosenFile, collectionIndex, font)) {
    font = nullptr;
    return -1;
  }
  // Reports the style asked for, not the one the chosen font has, in contrast to Type3Route.
  style = WesternWordOf(wanted);
  return position;
}

namespace FontSubstitution {

// Resets every output, then sends the request down a route chosen by font type. The info must
// already be collected. A type with no case keeps fontIndex at -1 and so ends as kNotFound.
int substituteFont(int tableFilter, const Info& info, std::string& chosenFamily, std::string& chosenFile,
                   int& collectionIndex, int& style, int& fontIndex, int& matchQuality, font::TrueTypeFont*& font) {
  const RecLogScope scope(LogModule::kFont, "substituteFont");
  chosenFamily.clear();
  chosenFile.clear();
  collectionIndex = -1;
  style = 0;
  fontIndex = -1;
  matchQuality = kNotMatched;
  font = nullptr;
  switch (info.spec().fontType) {
    case kType1:
    case kTrueType:
      scope.Trace("enter substituteFont (TYPE1-TRUETYPE)");
      fontIndex = WesternRoute(tableFilter, info, matchQuality, chosenFamily, chosenFile, collectionIndex, style, font);
      break;
    case kType3:
      // This route takes no tableFilter: it always reads the font files alone.
      fontIndex = Type3Route(collectionIndex, style, matchQuality, chosenFamily, chosenFile, font, info.properties);
      break;
    case kCid0:
    case kCid2: {
      scope.Trace("enter substituteFont (CID0-CID2)");
      std::vector<char16_t> filter;
      info.getCJKUnicodeFilter(filter);
      std::vector<uint8_t> panose;
      info.getPanose(panose);
      scope.Trace("CID0-CID2:unicodeFilter.size()=%u", filter.size());
      // A base name that holds "Arial" or "Times" is plainly Latin, so the Asian scoring is
      // skipped.
      if (!isClearFontName(info.baseFontNameUtf8)) {
        const bool has_filter = !filter.empty();
        // When characters are known, the language is passed as unknown even if info has one. With
        // neither characters nor language, the Asian route is not tried.
        if (has_filter || info.language != kNoCjkInformation) {
          fontIndex =
              substituteAsianFont(tableFilter, has_filter ? kAsianUnknown : info.language, info.baseFontNameUtf8,
                                  info.familyNameUtf8, info.properties, info.spec().stemWidth, panose, filter,
                                  chosenFamily, chosenFile, collectionIndex, style, font);
        }
        if (fontIndex >= 0) matchQuality = kPropertiesFit;
      }
      // There are three ways to get here with -1: a plainly Latin name, neither characters nor
      // language, or no Asian font found.
      if (fontIndex < 0) {
        scope.Trace("CID0-CID2:fontIndex=%i", fontIndex);
        fontIndex =
            WesternRoute(tableFilter, info, matchQuality, chosenFamily, chosenFile, collectionIndex, style, font);
      }
      break;
    }
    default: break;
  }
  scope.Trace("leave substituteFont::fontIndex=%i", fontIndex);
  return fontIndex < 0 ? kNotFound : kFound;
}

}  // namespace FontSubstitution

// Searches font files only, treating the name as that of a Type 1 font. Both file and
// collectionIndex are overwritten even when it returns false.
bool FindInstalledFontFile(const std::string& name, int properties, std::string& file, int& collectionIndex) {
  FontSpecification spec{};
  spec.fontType = kType1;
  spec.baseFontName = name.c_str();
  spec.baseFontNameLength = static_cast<int>(name.size());
  FontSubstitution::Info info;
  info.collect(spec);
  // The standard PDF fonts keep their own properties.
  if (!info.strictProperties) info.properties = properties;
  std::string family;
  int style = 0, index = -1, quality = 0;
  font::TrueTypeFont* font = nullptr;
  const int result = FontSubstitution::substituteFont(kFontFilesOnly, info, family, file, collectionIndex, style, index,
                                                      quality, font);
  return result == 0;
}

}  // namespace velmora

int substituteFont(velmora::FontSpecification* spec) {
  using namespace velmora;
  if (!spec) return 2;
  FontSubstitution::Info info;
  (void)info.collect(*spec);
  std::string family, file;
  int collection = -1, style = 0, index = -1, quality = 0;
  font::TrueTypeFont* font = nullptr;
  const int result =
      FontSubstitution::substituteFont(kFontFilesOnly, info, family, file, collection, style, index, quality, font);
  // A buffer that is missing or too small is left as it was without changing the result, which
  // speaks only of the search. The collection index and match quality are written either way.
  CopyOut(spec->familyNameBuffer, spec->familyNameBufferSize, family);
  CopyOut(spec->fileNameBuffer, spec->fileNameBufferSize, file);
  spec->collectionIndex = collection;
  spec->matchQuality = quality;
  return result;
}
