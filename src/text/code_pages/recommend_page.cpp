// Which code page suits a character or the enabled languages, and what a page lacks.
#include <algorithm>

#include "support/text.h"
#include "text/characters/accents.h"
#include "text/characters/character_settings.h"
#include "text/characters/character_state.h"
#include "text/code_pages/encoder.h"
#include "text/outputs.h"

using namespace velmora;

namespace {

// In the order of preference.
constexpr int kWindowsPages[] = {CODEPAGE_WINDOWS_ANSI,    CODEPAGE_WINDOWS_EASTERN, CODEPAGE_WINDOWS_GREEK,
                                 CODEPAGE_WINDOWS_TURKISH, CODEPAGE_WINDOWS_BALTIC,  CODEPAGE_WINDOWS_CYRILLIC};
// One of these languages is enough to make ChrRecommend8bitCP answer UTF-8.
constexpr LANGUAGES kBeyondOneByte[] = {LANG_JPN, LANG_CHS, LANG_CHT, LANG_KRN, LANG_THA, LANG_ARA, LANG_HEB, LANG_VIE};

// Null when none holds the character.
const CHR_CP_MAP* WindowsPageOf(int index) {
  for (const int id : kWindowsPages) {
    if (const CHR_CP_MAP* map = ChrGetCPMap(id); map && map->Holds(index)) return map;
  }
  return nullptr;
}

// CODEPAGE_AUTO means that no Windows page has the charset. The value for "no charset" is tested
// first and stands for page 437.
int PageOfCharset(uint32_t gdi_charset) {
  if (gdi_charset == CHR_NO_GDI_CHARSET) return CODEPAGE_437;
  for (const int id : kWindowsPages) {
    if (const CHR_CP_MAP* map = ChrGetCPMap(id); map && map->row->gdi_charset == gdi_charset) return id;
  }
  return CODEPAGE_AUTO;
}

// Takes the index by value, so the caller's stays as it was; a page that holds nothing becomes
// kNoCharacter.
int ChrFindSubstituteRow(const CHR_CP_MAP& map, int index) {
  return ChrExportSubstituteRow(map, index) == API_INTERNAL_ERR ? kNoCharacter : index;
}

// The first Windows page with a better substitute than the missing symbol, or else the last. `index` becomes that
// substitute.
const CHR_CP_MAP* WindowsPageOfSubstitute(int& index) {
  // `index` is overwritten on each turn, while every page has to be asked about the original
  // character.
  const int wanted = index;
  const CHR_CP_MAP* map = nullptr;
  for (const int id : kWindowsPages) {
    map = ChrGetCPMap(id);
    index = map ? ChrFindSubstituteRow(*map, wanted) : kNoCharacter;
    // A page that is absent or holds nothing ends the search with null, and `index` is then
    // kNoCharacter.
    if (index == kNoCharacter) return nullptr;
    if (CharacterAt(index).unicode != MissingSymbol()) break;
  }
  return map;
}

// A null page gives CHR_CHARACTER_ERR and leaves both outputs alone; the test must precede the
// lookup of the code. Otherwise `index` has to be the character finally chosen, not the one asked
// for.
RECERR StoreWindowsCode(const CHR_CP_MAP* map, int index, uint32_t* gdi_charset, uint8_t* byte, RECERR result) {
  if (!map) return CHR_CHARACTER_ERR;
  Store(gdi_charset, map->row->gdi_charset);
  Store(byte, static_cast<uint8_t>(map->value[index]));
  return result;
}

// CODEPAGE_TYPE_OTHER is no exact match here but stands for every kind except Unicode and special
// pages.
bool IsOfKind(const CHR_CP_MAP& map, CODEPAGE_TYPE among) {
  const CODEPAGE_TYPE kind = map.row->kind;
  return among == CODEPAGE_TYPE_OTHER ? kind != CODEPAGE_TYPE_UNICODE && kind != CODEPAGE_TYPE_SPECIAL : kind == among;
}

// Counts the letters that the enabled languages need and the page has no code for. Digits and
// punctuation do not weigh in the choice of a page.
int CountLackedLetters(const CHR_CP_MAP& map, const HCHR& state) {
  int count = 0;
  for (int index = 0; index < kCharacterCount; ++index) {
    const bool wanted =
        (state.flags[index] & (kChrLanguage | kChrLanguagesPlus)) && ChrIndexIsOfType(index, FILTER_ALPHA);
    count += wanted && !map.Holds(index);
  }
  return count;
}

// Gives CODEPAGE_AUTO when the active page is unknown or no page is of the wanted kind.
int BestOneBytePage(CODEPAGE_TYPE among, const HCHR& state) {
  const int active = ChrGetActCP();
  int best = CODEPAGE_AUTO;
  if (!ChrGetCPMap(active)) return best;
  // One more than a page can lack, so the first fitting page is taken even if it has none of the
  // letters.
  int fewest = kCharacterCount + 1;
  const auto consider = [&](int id) {
    const CHR_CP_MAP& map = *ChrGetCPMap(id);
    if (!IsOfKind(map, among)) return;
    // The strict comparison keeps the earlier page on a tie. If the active page lacks 3 letters,
    // another with 3 does not replace it, but one with 2 does.
    if (const int lacked = CountLackedLetters(map, state); lacked < fewest) {
      best = id;
      fewest = lacked;
    }
  };
  // The active page goes first, so that it wins a tie. A search over all kinds takes the next page of a fitting kind
  // in its place.
  int first = active;
  if (among == CODEPAGE_TYPE_OTHER) {
    while (first < CodePageCount() && !IsOfKind(*ChrGetCPMap(first), among)) ++first;
  }
  if (first < CodePageCount()) consider(first);
  // The first choice comes up again here without effect, as it cannot beat itself. A page that
  // lacks nothing ends the search.
  for (int id = 0; id < CodePageCount() && fewest > 0; ++id) consider(id);
  return best;
}

}  // namespace

// Looks for a page that holds the character, then for one with a substitute. The first case gives
// REC_OK, the second CHR_NOTINCODEPAGE_WARN with the code of the substitute.
RECERR ChrConvUnicode_2_8O(WCHAR character, int* id, uint32_t* gdi_charset, uint8_t* byte) {
  int index = ChrUnicodeToIndex(WithSymbols(character));
  if (index == kNoCharacter) return CHR_CHARACTER_ERR;
  const CHR_CP_MAP* map = WindowsPageOf(index);
  // Has to be settled before the next line, which may replace the null page with that of a
  // substitute.
  const RECERR result = map ? REC_OK : CHR_NOTINCODEPAGE_WARN;
  if (!map) map = WindowsPageOfSubstitute(index);
  if (map) Store(id, map->id);
  return StoreWindowsCode(map, index, gdi_charset, byte, result);
}

RECERR ChrConv8O_2_Unicode(uint8_t byte, uint32_t gdi_charset, WCHAR* character) {
  // Stored first, so that a charset without a page still leaves a character to show.
  Store(character, MissingSymbol());
  const int id = PageOfCharset(gdi_charset);
  return id == CODEPAGE_AUTO ? CHR_NOTINCODEPAGE_WARN : ChrConvCP2Unicode(id, byte, character);
}

// Unlike ChrConvUnicode_2_8O, gives REC_OK for a substitute too, so the caller cannot tell from
// the result that the character was changed.
RECERR ChrRecommendANSI(WCHAR character, uint32_t* gdi_charset, uint8_t* byte) {
  Store(gdi_charset, CHR_NO_GDI_CHARSET);
  int index = ChrUnicodeToIndex(character);
  if (index == kNoCharacter) return CHR_CHARACTER_ERR;
  if (!WindowsPageOf(index)) {
    // Accent variants are tried just for letters whose mark has similar ones; other characters go
    // straight to the missing symbol.
    const bool has_variants =
        ChrIndexIsOfType(index, FILTER_ALPHA) && !SimilarMarks(MarkOf(CharacterAt(index).code)).empty();
    index = has_variants ? FindAccentVariant(index, WindowsPageOf) : kNoCharacter;
    if (index == kNoCharacter) index = ChrUnicodeToIndex(MissingSymbol());
  }
  // The page is looked up again because `index` may by now be another character.
  return StoreWindowsCode(WindowsPageOf(index), index, gdi_charset, byte, REC_OK);
}

RECERR ChrCheckSet(WCHAR* buffer, size_t capacity_bytes) {
  const CHR_CP_MAP* map = ChrGetCPMap(ChrGetActCP());
  if (!map) return API_PARAMETER_ERR;
  const HCHR state = GlobalCharacterState();
  std::array<char16_t, kCharacterCount> lacked;
  size_t count = 0;
  for (int index = 0; index < kCharacterCount; ++index) {
    const bool wanted = state.flags[index] & (kChrLanguage | kChrLanguagesPlus | kChrFilterPlus);
    // CanEncode rather than Holds, because the active page may work through a converter instead of
    // its table.
    if (wanted && ChrIndexIsOfType(index, FILTER_ALL) && !CanEncode(*map, index))
      lacked[count++] = CharacterAt(index).unicode;
  }
  const bool whole = CopyText(buffer, UnitsIn(capacity_bytes), std::u16string_view(lacked.data(), count));
  // With nothing lacking there is nothing to cut, so a buffer too small even for an empty list is
  // no error.
  return whole || count == 0 ? REC_OK : CHR_LISTCUT_ERR;
}

RECERR ChrRecommend8bitCP(CODEPAGE_TYPE among, int* id) {
  const HCHR state = GlobalCharacterState();
  // Checked before `among`, so with such a language enabled even an unknown kind gives UTF-8 and
  // REC_OK.
  if (std::ranges::any_of(kBeyondOneByte, [&](LANGUAGES language) { return state.languages[language] != 0; })) {
    Store(id, CODEPAGE_UTF8);
    return REC_OK;
  }
  const bool known = among == CODEPAGE_TYPE_OTHER || among == CODEPAGE_TYPE_DOS || among == CODEPAGE_TYPE_WINDOWS;
  // An unknown kind still stores CODEPAGE_AUTO, so `id` is set along with CHR_RANGE_ERR.
  Store(id, known ? BestOneBytePage(among, state) : CODEPAGE_AUTO);
  return known ? REC_OK : CHR_RANGE_ERR;
}
