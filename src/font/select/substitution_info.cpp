// What a renderer's font description says once it is read: the property word, the CJK language, the names in UTF-8,
// the characters a CJK substitute must have and the Latin widths.
#include <velmora/code_pages.h>

#include <algorithm>
#include <array>

#include "font/select/font_names.h"
#include "font/select/font_selectors.h"
#include "font/select/font_substitution.h"
#include "support/text.h"

namespace velmora {
namespace {

// Every Info collected without a converter of its own keeps a pointer to this one, so it needs
// static storage to outlive the call that hands it over.
CodePageConverter default_converter;

// Descriptor flags and the property bits they stand for.
constexpr unsigned kDescriptorFixedPitch = 1, kDescriptorSerif = 2, kDescriptorSymbolic = 4, kDescriptorScript = 8,
                   kDescriptorItalic = 64;
constexpr unsigned kDescriptorBits =
    kDescriptorFixedPitch | kDescriptorSerif | kDescriptorSymbolic | kDescriptorScript | kDescriptorItalic;
constexpr int kBoldWeight = 600;

struct CharsetLanguage {
  const char* codePage;
  int language;
};
// The order of the rows matters: findLanguage takes the first code page under which the font name
// turns into one with a CJK font word.
constexpr CharsetLanguage kCharsetLanguages[] = {
    {"Shift_JIS", kAsianJapanese},        {"Big5", kAsianTraditionalChinese},
    {"GBK", kAsianSimplifiedChinese},     {"UHC", kAsianKorean},
    {"GB18030", kAsianSimplifiedChinese}, {"EUC-JP", kAsianJapanese},
    {"EUC-CN", kAsianSimplifiedChinese},  {"EUC-TW", kAsianTraditionalChinese}};

struct Range {
  char16_t first, last;
};
constexpr Range kHangul[] = {{0x1100, 0x11FF}, {0x3130, 0x318F}, {0x3200, 0x321E}, {0x302E, 0x302F},
                             {0x3260, 0x327F}, {0xAC00, 0xD7AF}, {0xFFA0, 0xFFDC}};
constexpr Range kKana[] = {{0x3040, 0x30FF}, {0x31F0, 0x31FF}, {0x32D0, 0x3357}, {0x337B, 0x337F}, {0xFF65, 0xFF9F}};
constexpr Range kBopomofo[] = {{0x02EA, 0x02EB}, {0x3100, 0x312F}, {0x31A0, 0x31BF}};
// Characters for which a substitute must be a CJK font with glyphs for them.
constexpr Range kCjkCharacters[] = {{0x1100, 0x11FF}, {0x2E80, 0x4DBF}, {0x4E00, 0x9FBF}, {0xAC00, 0xD7AD},
                                    {0xD800, 0xDFFF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}};

template <size_t kSize>
bool InRanges(char16_t c, const Range (&ranges)[kSize]) {
  return std::ranges::any_of(ranges, [c](const Range& range) { return c >= range.first && c <= range.last; });
}

// The bytes up to the first NUL within the length; nothing for a length of 0 or less.
std::string TextOf(const char* text, int length) {
  // The length is tested before the bytes are touched, so a null pointer or a negative length from
  // a renderer gives an empty name.
  if (!text || length <= 0) return {};
  const std::string_view bytes(text, static_cast<size_t>(length));
  return std::string(bytes.substr(0, bytes.find('\0')));
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The needle where the bytes beside it are no ASCII letters.
bool containsWord(std::string_view haystack, std::string_view needle) {
  // A rejected hit does not end the search, which goes on one byte further. Digits count as free
  // neighbours, so "Japan" is found in "Japan1" but not in "Japanese".
  for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) {
    const bool free_before = at == 0 || !IsAsciiLetter(haystack[at - 1]);
    const size_t after = at + needle.size();
    const bool free_after = after >= haystack.size() || !IsAsciiLetter(haystack[after]);
    if (free_before && free_after) return true;
  }
  return false;
}

int parseOrderingLanguage(const char* text, int length) {
  static constexpr std::pair<const char*, int> kOrderings[] = {{"Japan", kAsianJapanese},
                                                               {"Korea", kAsianKorean},
                                                               {"CNS", kAsianTraditionalChinese},
                                                               {"GB", kAsianSimplifiedChinese}};
  const std::string ordering = TextOf(text, length);
  for (const auto& [word, language] : kOrderings) {
    if (containsWord(ordering, word)) return language;
  }
  return kAsianUnspecified;
}

// An ordering counts only beside a registry, and both must be non-empty. The lengths are tested
// before the first bytes are read, and a leading NUL makes a string empty.
bool PairCounts(const char* registry, int registry_length, const char* ordering, int ordering_length) {
  return ordering_length > 0 && ordering && ordering[0] && registry_length >= 1 && registry && registry[0];
}

std::string WithoutSubsetTag(const std::string& text) {
  std::string stripped;
  stripSubsetTag(text, stripped);
  return stripped;
}

// Names under six bytes are never plain, so with a CJK language known "Arial" (5) still goes
// through the national code page while "Courier" (7) does not.
bool IsPlainName(std::string_view text) {
  constexpr size_t kShortestPlainName = 6;
  return text.size() >= kShortestPlainName && std::ranges::all_of(text, [](char c) {
           return IsAsciiDigit(c) || IsAsciiLetter(c) || c == ' ' || c == ',' || c == '-' || c == '.' || c == '_';
         });
}

// Simplified Chinese is read as GB18030 whichever row of kCharsetLanguages recognised it. A null
// result sends convertFontName on to PDFDoc.
const char* CodePageOf(int language) {
  switch (language) {
    case kAsianJapanese: return "Shift_JIS";
    case kAsianKorean: return "UHC";
    case kAsianSimplifiedChinese: return "GB18030";
    case kAsianTraditionalChinese: return "Big5";
    default: return nullptr;
  }
}

}  // namespace

// Leaves utf8 untouched on every failure, so callers may go on to another code page with the same
// string.
bool CodePageConverter::convert(const std::string& codePageName, const std::string& text, std::string& utf8) {
  int id = -1;
  if (Failed(ChrFindCodePage(codePageName.c_str(), &id)) || id == -1) return false;
  // Four units for each byte and one for the terminator: a name of 10 bytes gets 41. The zero fill
  // matters as well, because the result is read below up to its first zero unit.
  std::vector<WCHAR> units(4 * text.size() + 1, 0);
  size_t written = 0;
  const RECERR result = ChrConvCP2UnicodeString(id, text.c_str(), units.data(), units.size() * sizeof(WCHAR), &written);
  // An empty result counts as a failure, so callers fall back instead of taking an empty name for
  // a converted one.
  if (Failed(result) || units[0] == 0) return false;
  const std::string converted = ToUtf8(std::u16string_view(units.data()));
  if (converted.empty()) return false;
  utf8 = converted;
  return true;
}

namespace FontSubstitution {

// The order of the steps is binding. The language picks the code page for the names, and the
// converted names decide the strict properties and the standard widths; the strict properties must
// also come after convertProperties, whose word they replace. A type that is not accepted returns
// 1 before anything is derived, leaving the derived members as they were.
int Info::collect(CodePageConverter* converter, const FontSpecification& spec) {
  // The copy is shallow: the strings and arrays still belong to the caller and must stay alive
  // while the steps below, or users of spec(), read them.
  spec_ = spec;
  converter_ = converter;
  if (!checkFontType()) return 1;
  convertProperties();
  findLanguage();
  convertFontNames();
  calculateStrictProperties();
  collectUnicodeFilter();
  calculateLatinWidth();
  return 0;
}

int Info::collect(const FontSpecification& spec) { return collect(&default_converter, spec); }

bool Info::checkFontType() const {
  return spec_.fontType == kType1 || spec_.fontType == kType3 || spec_.fontType == kTrueType ||
         spec_.fontType == kCid0 || spec_.fontType == kCid2;
}

// Weight alone decides bold; the flags add the rest. Weight 700 with flags 66 (64 + 2) gives bold,
// italic and serif, while weight 599 with flags 0 gives no bits.
void Info::convertProperties() {
  properties = spec_.weight >= kBoldWeight ? static_cast<int>(kWesternBold) : 0;
  const unsigned flags = spec_.descriptorFlags;
  if (!(flags & kDescriptorBits)) return;
  if (flags & kDescriptorSerif) properties |= kWesternSerif;
  if (flags & kDescriptorItalic) properties |= kWesternItalic;
  if (flags & kDescriptorScript) properties |= kWesternScript;
  if (flags & kDescriptorFixedPitch) properties |= kWesternFixedPitch;
  if (flags & kDescriptorSymbolic) properties |= kWesternSymbol;
}

// Goes from the firmest evidence to the weakest and stops at the first that names a language: the
// second ordering, the first ordering, the font name read in each code page, then the characters
// used. Without any registry and ordering pair nothing is guessed and kNoCjkInformation stays.
void Info::findLanguage() {
  language = kNoCjkInformation;
  if (spec_.fontType != kCid0 && spec_.fontType != kCid2) return;
  const bool second = PairCounts(spec_.registry2, spec_.registry2Length, spec_.ordering2, spec_.ordering2Length);
  const bool first = PairCounts(spec_.registry1, spec_.registry1Length, spec_.ordering1, spec_.ordering1Length);
  if (!second && !first) return;
  language = kAsianUnspecified;
  if (second) language = parseOrderingLanguage(spec_.ordering2, spec_.ordering2Length);
  if (language >= 0) return;
  if (first) language = parseOrderingLanguage(spec_.ordering1, spec_.ordering1Length);
  if (language >= 0) return;

  const std::string raw = spec_.baseFontName && spec_.baseFontNameLength > 0
                              ? std::string(spec_.baseFontName, static_cast<size_t>(spec_.baseFontNameLength))
                              : std::string();
  const std::string name = WithoutSubsetTag(raw);
  for (const CharsetLanguage& row : kCharsetLanguages) {
    std::string utf8;
    if (converter_ && converter_->convert(row.codePage, name, utf8) && hasAsianFontWord(utf8)) {
      language = row.language;
      return;
    }
  }
  if (spec_.usedCharacterCount <= 0 || !spec_.usedCharacters) return;
  // The whole text is read before deciding, since one script may appear after another. Hangul
  // outranks kana, and kana outranks bopomofo; ideographs alone set none of the three and leave
  // the language unspecified.
  bool hangul = false, kana = false, bopomofo = false;
  for (int i = 0; i < spec_.usedCharacterCount; ++i) {
    const char16_t c = spec_.usedCharacters[i];
    hangul = hangul || InRanges(c, kHangul);
    kana = kana || InRanges(c, kKana);
    bopomofo = bopomofo || InRanges(c, kBopomofo);
  }
  if (hangul) {
    language = kAsianKorean;
  } else if (kana) {
    language = kAsianJapanese;
  } else if (bopomofo) {
    language = kAsianSimplifiedChinese;
  }
}

// Tries the code page of the language first, but only for a name that is not plain, then PDFDoc,
// and last returns the bytes themselves without their subset tag. findLanguage must have run.
std::string Info::convertFontName(const char* bytes, int length) const {
  const std::string text = TextOf(bytes, length);
  const std::string work = WithoutSubsetTag(text);
  std::string result;
  if (const char* code_page = CodePageOf(language);
      code_page && !IsPlainName(work) && converter_ && converter_->convert(code_page, text, result)) {
    return result;
  }
  if (converter_ && converter_->convert("PDFDoc", text, result)) return result;
  return work;
}

void Info::convertFontNames() {
  baseFontNameUtf8 = convertFontName(spec_.baseFontName, spec_.baseFontNameLength);
  fontNameUtf8 = convertFontName(spec_.fontName, spec_.fontNameLength);
  familyNameUtf8 = convertFontName(spec_.familyName, spec_.familyNameLength);
}

void Info::calculateStrictProperties() {
  strictProperties = false;
  // Only the two flags together keep a Type 1 font out of the standard table; one alone does not.
  if (spec_.fontType != kType1 || (spec_.ownMetricsFlag1 && spec_.ownMetricsFlag2)) return;
  unsigned flags = 0;
  if (getStandardFontFlags(baseFontNameUtf8, flags) || getStandardFontFlags(fontNameUtf8, flags)) {
    // The table's flags replace the word rather than add to it, so a bold bit that came from the
    // weight is lost unless the table has it too.
    properties = static_cast<int>(flags);
    strictProperties = true;
  }
}

void Info::collectUnicodeFilter() {
  cjkUnicodeFilter_.clear();
  if ((spec_.fontType != kCid0 && spec_.fontType != kCid2) || spec_.usedCharacterCount <= 0 || !spec_.usedCharacters) {
    return;
  }
  const std::span<const uint16_t> used(spec_.usedCharacters, static_cast<size_t>(spec_.usedCharacterCount));
  // One CJK character is enough to take over the whole list, Latin characters included: "A" with
  // U+4E00 filters on both, "A" alone leaves the filter empty.
  if (std::ranges::any_of(used, [](uint16_t c) { return InRanges(static_cast<char16_t>(c), kCjkCharacters); })) {
    cjkUnicodeFilter_.assign(used.begin(), used.end());
  }
}

// An empty result means that no width is known. Widths from the renderer win; only when all of
// them are 0 does a Type 1 font get those of the standard font that its name stands for.
void Info::calculateLatinWidth() {
  latinWidths_.assign(kLatinWidthCount, 0);
  if (spec_.latinWidths && spec_.latinWidthCount > 0) {
    // A longer array is cut to kLatinWidthCount, and a shorter one leaves the remaining widths at
    // 0, meaning unknown.
    const size_t count = std::min<size_t>(spec_.latinWidthCount, kLatinWidthCount);
    std::copy_n(spec_.latinWidths, count, latinWidths_.begin());
  }
  const auto all_zero = [&] { return std::ranges::all_of(latinWidths_, [](uint16_t w) { return w == 0; }); };
  if (all_zero() && spec_.fontType == kType1) {
    std::vector<unsigned short> standard;
    unsigned flags = 0;
    const std::string& name = getStandardFontFlags(baseFontNameUtf8, flags) ? baseFontNameUtf8 : fontNameUtf8;
    if (getStandardFontWidths(name, standard)) latinWidths_.assign(standard.begin(), standard.end());
  }
  if (all_zero()) latinWidths_.clear();
}

void Info::getPanose(std::vector<uint8_t>& out) const { out.assign(std::begin(spec_.panose), std::end(spec_.panose)); }
void Info::getLatinWidth(std::vector<uint16_t>& out) const { out = latinWidths_; }
void Info::getCJKUnicodeFilter(std::vector<char16_t>& out) const { out = cjkUnicodeFilter_; }

}  // namespace FontSubstitution
}  // namespace velmora
