// The class tests: from the character table where a character has a row, from ranges of Unicode for the rest.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "text/characters/character_table.h"

using namespace velmora;

namespace {

// Both ends belong to the range, so a single character is written as the same value twice. Holds
// relies on the ranges of one array being ascending and apart from each other.
struct Range {
  char16_t first;
  char16_t last;
};

// Each is ascending.
constexpr Range kPunctuation[] = {
    {0x0592, 0x05C7}, {0x05F3, 0x05F4}, {0x0640, 0x0640}, {0x064B, 0x065F}, {0x066A, 0x066D},
    {0x06D4, 0x06D4}, {0x06D6, 0x06ED}, {0x06FD, 0x06FE}, {0x3001, 0x3002}, {0x3008, 0x3011},
    {0x3014, 0x301B}, {0xFE10, 0xFE19}, {0xFE31, 0xFE32}, {0xFE35, 0xFE44}, {0xFE47, 0xFE48},
    {0xFF01, 0xFF02}, {0xFF07, 0xFF09}, {0xFF0C, 0xFF0C}, {0xFF0E, 0xFF0E}, {0xFF1A, 0xFF1B},
    {0xFF1F, 0xFF1F}, {0xFF40, 0xFF40}, {0xFF5B, 0xFF5B}, {0xFF5D, 0xFF5D}, {0xFF5F, 0xFF64}};
constexpr Range kHiragana[] = {{0x3041, 0x3096}, {0x309F, 0x309F}};
constexpr Range kKatakana[] = {
    {0x30A1, 0x30FA}, {0x30FF, 0x30FF}, {0x31F0, 0x31FF}, {0x32D0, 0x32FE}, {0xFF66, 0xFF9D}};
constexpr Range kArabic[] = {{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}};
constexpr Range kArabicNumerals[] = {{0x0660, 0x0669}, {0x06F0, 0x06F9}};
constexpr Range kHebrew[] = {{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}};
// Superscript, subscript and circled numbers count as digits too. The enclosed characters are
// shared out with kWesternLetters: 0x2460 to 0x249B and 0x24EA to 0x24FF stand here, 0x249C to
// 0x24E9 there.
constexpr Range kDigits[] = {{0x0030, 0x0039}, {0x00B2, 0x00B3}, {0x00B9, 0x00B9}, {0x2070, 0x2070},
                             {0x2074, 0x2079}, {0x2080, 0x2089}, {0x2460, 0x249B}, {0x24EA, 0x24FF},
                             {0x2776, 0x2793}, {0x3248, 0x325F}, {0x32B1, 0x32BF}, {0xFF10, 0xFF19}};
// These overlap kAsianLetters: U+4E00 is in both. ChrUGetLetterType calls it an Asian letter,
// while ChrUIsDigit accepts it and ChrUIsAlpha turns it away.
constexpr Range kAsianNumerals[] = {{0x0E50, 0x0E59}, {0x3192, 0x3195}, {0x3220, 0x3229}, {0x3280, 0x3289},
                                    {0x4E00, 0x4E00}, {0x4E03, 0x4E03}, {0x4E07, 0x4E07}, {0x4E09, 0x4E09},
                                    {0x4E5D, 0x4E5D}, {0x4E8C, 0x4E8C}, {0x4E94, 0x4E94}, {0x5104, 0x5104},
                                    {0x5146, 0x5146}, {0x516B, 0x516B}, {0x516D, 0x516D}, {0x5341, 0x5341},
                                    {0x5343, 0x5343}, {0x56DB, 0x56DB}, {0x767E, 0x767E}};
constexpr Range kWesternLetters[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00AA, 0x00AA}, {0x00BA, 0x00BA}, {0x00C0, 0x00D6}, {0x00D8, 0x00F6},
    {0x00F8, 0x0191}, {0x0193, 0x01BF}, {0x01C4, 0x0236}, {0x0250, 0x02B8}, {0x02E0, 0x02E3}, {0x0386, 0x0386},
    {0x0388, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03E1}, {0x03F0, 0x0481}, {0x048A, 0x04CE},
    {0x04D0, 0x04F5}, {0x04F8, 0x04F9}, {0x0500, 0x050F}, {0x1D00, 0x1D6B}, {0x1D80, 0x1DBF}, {0x1E00, 0x1E9B},
    {0x1EA0, 0x1EF9}, {0x1F00, 0x1F15}, {0x1F18, 0x1F1D}, {0x1F20, 0x1F45}, {0x1F48, 0x1F4D}, {0x1F50, 0x1F57},
    {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B}, {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F7D}, {0x1F80, 0x1FB4}, {0x1FB6, 0x1FBC},
    {0x1FC2, 0x1FC4}, {0x1FC6, 0x1FCC}, {0x1FD0, 0x1FD3}, {0x1FD6, 0x1FDB}, {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FF4},
    {0x1FF6, 0x1FFC}, {0x207F, 0x207F}, {0x2090, 0x2094}, {0x249C, 0x24E9}, {0xFB00, 0xFB06}, {0xFF21, 0xFF3A},
    {0xFF41, 0xFF5A}};
constexpr Range kAsianLetters[] = {
    {0x0E01, 0x0E2E}, {0x0E30, 0x0E3A}, {0x0E40, 0x0E45}, {0x0E47, 0x0E47}, {0x1100, 0x1159}, {0x1161, 0x11A2},
    {0x11A8, 0x11F9}, {0x3041, 0x3096}, {0x309F, 0x309F}, {0x30A1, 0x30FA}, {0x30FF, 0x30FF}, {0x3105, 0x312C},
    {0x3131, 0x3163}, {0x3165, 0x318E}, {0x3192, 0x319F}, {0x31A0, 0x31B7}, {0x31F0, 0x31FF}, {0x3200, 0x321E},
    {0x3220, 0x3243}, {0x3260, 0x32B0}, {0x32C0, 0x32CB}, {0x32D0, 0x32FE}, {0x3400, 0x4DB5}, {0x4E00, 0x9FA5},
    {0xAC00, 0xD7A3}, {0xF900, 0xFA6A}, {0xFF66, 0xFF9D}, {0xFFA1, 0xFFBE}, {0xFFC2, 0xFFC7}, {0xFFCA, 0xFFCF},
    {0xFFD2, 0xFFD7}, {0xFFDA, 0xFFDC}};
// The no-break space U+00A0 is not among them, so ChrUIsSpace is false for it.
constexpr Range kSpaces[] = {{0x0009, 0x000D}, {0x0020, 0x0020}, {0x2000, 0x200B}, {0x3000, 0x3000}};
// ChrUIsUpper tests with this array and ChrUUpperCaseLetters takes its candidates from it. A
// capital that the test accepted by another range would be missing from the list unless the table
// has a row for it.
constexpr Range kFullWidthCapitals[] = {{0xFF21, 0xFF3A}};
constexpr Range kFullWidthSmallLetters[] = {{0xFF41, 0xFF5A}};

// The blocks whose characters stand upright in a vertical line, and the dashes, quotes and brackets in them that turn.
constexpr Range kUpright[] = {{0x1100, 0x11FF}, {0x2007, 0x201B}, {0x201E, 0x2021}, {0x2023, 0x2024}, {0x2026, 0x2027},
                              {0x2030, 0x2046}, {0x2100, 0x214F}, {0x2460, 0x24FF}, {0x25A0, 0x27BF}, {0x3000, 0x33FF},
                              {0x4E00, 0x9FAF}, {0xE000, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFEC}};
// An entry has an effect only inside a block of kUpright, as ChrUIsRotatable accepts everything
// outside those blocks anyway.
constexpr Range kTurnedAmongUpright[] = {
    {0x2008, 0x200F}, {0x2013, 0x2014}, {0x2018, 0x2019}, {0x3001, 0x3002}, {0x3008, 0x3011}, {0x3013, 0x301F},
    {0x3030, 0x3030}, {0x30A0, 0x30A0}, {0x30FC, 0x30FC}, {0xFF08, 0xFF09}, {0xFF0C, 0xFF0C}, {0xFF0E, 0xFF0E},
    {0xFF1A, 0xFF1A}, {0xFF1D, 0xFF1D}, {0xFF3B, 0xFF3B}, {0xFF3D, 0xFF3D}, {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF60}};

// These are mark bytes of internal codes, not Unicode characters. The blank of kNoMark is left
// out, so a letter without a mark is not found here.
constexpr std::string_view kAccentMarks = "\"#$&')*,-./:;<=>?^`nouv{}~";
constexpr std::u16string_view kSpacingAccents = u"´¸¯¨ˆ˜^`";

// The search finds the first range that ends at or after the character; only that one can contain
// it, so one look at its start decides. For U+3097 in kHiragana the first range ends too early at
// 0x3096, the next begins at 0x309F, and the answer is false.
bool Holds(std::span<const Range> ranges, char16_t character) {
  const auto range = std::ranges::lower_bound(ranges, character, {}, &Range::last);
  return range != ranges.end() && range->first <= character;
}

bool IsAmong(std::u16string_view characters, char16_t character) {
  return characters.find(character) != std::u16string_view::npos;
}

// The characters of the basic plane, but for the surrogates and the two that are no character, that `is_of_case`
// accepts. A character has a case by its row of the table or by lying among the full-width letters of that case.
std::u16string LettersOfCase(bool (*is_of_case)(WCHAR), std::span<const Range> full_width) {
  constexpr char16_t kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF, kNoncharacter = 0xFFFF;
  std::u16string letters;
  const auto take = [&](char16_t character) {
    const bool surrogate = character >= kFirstSurrogate && character <= kLastSurrogate;
    // The case is asked of the Unicode value, not read from the row at hand. Where two rows share
    // a character, as for U+00BA, the list thus agrees with what ChrUIsUpper and ChrUIsLower
    // answer.
    if (character != 0 && character != kNoncharacter && !surrogate && is_of_case(character))
      letters.push_back(character);
  };
  for (const CHR_CHAR_INFO& row : CharacterRows()) take(row.unicode);
  for (const Range& range : full_width) {
    // The counter is wider than char16_t so that a range ending at 0xFFFF would still end the loop
    // instead of wrapping to 0.
    for (char32_t character = range.first; character <= range.last; ++character) take(static_cast<char16_t>(character));
  }
  // The rows come in the order of their codes, not of Unicode, and two rows may give the same
  // character. Sorting brings equal characters together, which std::unique needs to drop the
  // repeats.
  std::ranges::sort(letters);
  letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
  return letters;
}

}  // namespace

std::u16string velmora::ChrUUpperCaseLetters() { return LettersOfCase(ChrUIsUpper, kFullWidthCapitals); }
std::u16string velmora::ChrULowerCaseLetters() { return LettersOfCase(ChrUIsLower, kFullWidthSmallLetters); }

bool ChrIsDigit(CHR_CODE code) { return ChrIsOfType(code, FILTER_DIGIT); }
bool ChrIsUpper(CHR_CODE code) { return ChrIsOfType(code, FILTER_UPPERCASE); }
bool ChrIsLower(CHR_CODE code) { return ChrIsOfType(code, FILTER_LOWERCASE); }
bool ChrIsPunct(CHR_CODE code) { return ChrIsOfType(code, FILTER_PUNCTUATION); }
bool ChrIsMisc(CHR_CODE code) { return ChrIsOfType(code, FILTER_MISCELLANEOUS); }
bool ChrIsAlpha(CHR_CODE code) { return ChrIsOfType(code, FILTER_ALPHA); }
// One bit in common with the mask is enough, so this accepts a letter as well as a digit.
bool ChrIsAlNum(CHR_CODE code) { return ChrIsOfType(code, FILTER_ALPHA | FILTER_DIGIT); }

bool ChrIsSpace(CHR_CODE code) {
  // The control characters are "!" with a capital: I is the tab, M the carriage return.
  return code == MakeCode(' ') || (BaseOf(code) == '!' && MarkOf(code) >= 'I' && MarkOf(code) <= 'M');
}

bool ChrIsAccented(CHR_CODE code) {
  const int index = ChrCodeToIndex(code);
  // This has to come before CharacterAt, since kNoCharacter is one past the last row.
  if (index == kNoCharacter) return false;
  const CHR_CHAR_INFO& row = CharacterAt(index);
  // A row that is no letter can still be an accent standing by itself, which is known by its
  // Unicode value.
  if (!(row.type & FILTER_ALPHA)) return IsAmong(kSpacingAccents, row.unicode);
  // For letters the mark byte of the row's own code decides, not that of the code passed in. The
  // ligature ĳ is accepted whatever its mark.
  return row.unicode == u'ĳ' || kAccentMarks.find(static_cast<char>(MarkOf(row.code))) != std::string_view::npos;
}

bool ChrUIsUpper(WCHAR character) {
  return ChrUIsOfType(character, FILTER_UPPERCASE) || Holds(kFullWidthCapitals, character);
}
bool ChrUIsLower(WCHAR character) {
  return ChrUIsOfType(character, FILTER_LOWERCASE) || Holds(kFullWidthSmallLetters, character);
}
bool ChrUIsMisc(WCHAR character) { return ChrUIsOfType(character, FILTER_MISCELLANEOUS); }
bool ChrUIsPunct(WCHAR character) {
  return ChrUIsOfType(character, FILTER_PUNCTUATION) || Holds(kPunctuation, character);
}
bool ChrUIsSpace(WCHAR character) { return Holds(kSpaces, character); }
bool ChrUIsHiragana(WCHAR character) { return Holds(kHiragana, character); }
bool ChrUIsKatakana(WCHAR character) { return Holds(kKatakana, character); }
bool ChrUIsArabic(WCHAR character) { return Holds(kArabic, character); }
bool ChrUIsArabicNumeric(WCHAR character) { return Holds(kArabicNumerals, character); }
bool ChrUIsHebrew(WCHAR character) { return Holds(kHebrew, character); }
bool ChrUIsAsianNumeric(WCHAR character) { return Holds(kAsianNumerals, character); }
// The hyphen, the soft hyphen U+00AD, the en dash and the em dash.
bool ChrUIsDash(WCHAR character) { return IsAmong(u"-\u00AD–—", character); }
// Goes through the internal code because the accent is told by the code's mark byte, which a
// Unicode value does not have.
bool ChrUIsAccented(WCHAR character) { return ChrIsAccented(U2I(character)); }
bool ChrUIsAlNum(WCHAR character) { return ChrUIsDigit(character) || ChrUIsAlpha(character); }
// Includes whatever ChrUIsDigit accepts, hence the Arabic numerals and the Asian ones: U+0661 and
// U+4E00 give true, but U+4E01, a letter only, gives false.
bool ChrUIsLTR(WCHAR character) { return ChrUIsDigit(character) || Holds(kWesternLetters, character); }
// U+3042 lies in an upright block and gives false. U+3001 lies in the same block but is also
// listed as turning, and gives true, as does "A", which is in no upright block.
bool ChrUIsRotatable(WCHAR character) { return !Holds(kUpright, character) || Holds(kTurnedAmongUpright, character); }

bool ChrUIsDigit(WCHAR character) {
  return Holds(kDigits, character) || ChrUIsAsianNumeric(character) || ChrUIsArabicNumeric(character);
}

// The letter types cover whole blocks, with their digits and signs, so these are taken out again
// for scripts other than Western. U+0628 is a letter; U+0640 is dropped as punctuation and U+0660
// as a numeral, though all three have the Arabic type.
bool ChrUIsAlpha(WCHAR character) {
  const CHR_LETTER_TYPE type = ChrUGetLetterType(character);
  if (type == CHR_LETTER_WESTERN) return true;
  return type != CHR_LETTER_OTHER && !Holds(kPunctuation, character) && !ChrUIsAsianNumeric(character) &&
         !ChrUIsArabicNumeric(character);
}

// The type tells the script rather than whether the character is a letter: the Arabic and Hebrew
// ranges are full blocks, so the numeral U+0661 gives CHR_LETTER_ARABIC. Use ChrUIsAlpha to ask
// for letters.
CHR_LETTER_TYPE ChrUGetLetterType(WCHAR character) {
  if (Holds(kWesternLetters, character)) return CHR_LETTER_WESTERN;
  if (Holds(kAsianLetters, character)) return CHR_LETTER_ASIAN;
  if (ChrUIsArabic(character)) return CHR_LETTER_ARABIC;
  return ChrUIsHebrew(character) ? CHR_LETTER_HEBREW : CHR_LETTER_OTHER;
}

// Only the table is asked, never the ranges. A character that ChrUIsPunct or ChrUIsUpper accepts
// by its range alone gives 0 here.
uint32_t ChrUGetCharacterType(WCHAR character) {
  const CHR_CHAR_INFO* row = ChrUGetChrInfo(character);
  return row ? row->type : 0;
}
