#include <velmora/characters.h>
#include <velmora/code_pages.h>

#include <algorithm>
#include <cstdio>
#include <span>

#include "core/settings/keys/recognition.h"
#include "engine/engine_choice.h"
#include "page/characters/page_scripts.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/bad_code_pairs.h"
#include "recognition/pdfmerge/code_strings.h"
#include "recognition/pdfmerge/codeconv.h"
#include "recognition/pdfmerge/matrix_dump.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/error.h"
#include "support/text.h"
#include "support/unicode.h"
#include "text/align_strings.h"
#include "text/characters/character_table.h"
#include "text/characters/classify.h"
#include "text/languages/language_table.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/spell_expert.h"

namespace velmora {
namespace {

// Whether a glyph code string can stand as text: the codes of a subset font are often control units, which are no
// letters, and put in as text they would lose the letter the text layer names.
bool IsText(std::u16string_view code) { return !code.empty() && !HoldsControlUnit(code); }

constexpr char16_t kTatweel = 0x0640;
constexpr char16_t kReplacement = 0xFFFD;
constexpr int kRareCount = 9;
constexpr int kKashidaRatio = 5;
constexpr int kNearCount = 3;
constexpr int kCaseShiftsNeeded = 2;
constexpr int kSeenOften = 3;
constexpr int kFewObservations = 3;
// A reading that makes known words at this many of the places of a code looked at, and at more than so many times as
// many as the text layer's letter does, shows a wrong Unicode map.
constexpr size_t kPlacesSpellChecked = 16;
constexpr size_t kLongestSpelledWord = 64;
constexpr int kWordsSpelledByReading = 6;
constexpr int kReadingWordsOutnumber = 3;
// A digit read as its own glyph code at this many places, all marked, in a font whose codes are the characters that
// they draw at so many times as many places as not, shows a wrong Unicode map.
constexpr int kDigitPlacesRead = 6;
constexpr int kCodesStatedOutnumber = 3;
// A reading seen this often of one code tells of the code, not of one misread glyph.
constexpr int kRepeatedReading = 2;
constexpr int kTallLetter = 20;
constexpr int kUntrustedLetter = 127;
constexpr int kSureError = 0;
constexpr int kNearError = 6;
constexpr int kLooseError = 8;
constexpr int kStrangeErrorBits = 8 | 16 | 32 | 64;
constexpr int kConvertedErrorBits = 32 | 64;
constexpr size_t kLongestAligned = 14;
constexpr uint16_t kSmallCapitalStyle = STY_SMALLCAPS;
constexpr int kModuleTnd = 12;
constexpr int kModuleLumeq = 1;
constexpr std::u16string_view kCaseShiftLetters = u"copsuvwxz";
// Small letters that stand no higher than the x-height: the body of each sits on the base line, or, for those in
// kDescendingSmallLetters, hangs below it. Their capitals stand as high as the capital height.
constexpr std::u16string_view kShortSmallLetters = u"acemnorsuvwxz";
constexpr std::u16string_view kDescendingSmallLetters = u"gpy";
// The text size of a PDF letter is its em in pixels scaled by 72 / 100.
constexpr double kEmPerTextSize = 100.0 / 72.0;
// The ink of a capital reaches this share of the em above the base line, a short small letter's stays below it: cap
// heights run from about 0.62 to 0.75 of the em, x-heights from about 0.4 to 0.55.
constexpr double kLeastCapitalHeight = 0.6;
// How far below the base line the ink of a letter that stands on it may reach, as a share of the em.
constexpr double kBaseLineSlack = 0.08;
// The accents that a base letter may carry in a mark-table reading, as marks of the character table.
constexpr std::string_view kAccentShapes = "'\":;o^`~v-*/,?<>$=n{}&#u.";

bool IsSurrogatePdfText(const ccod& pdf) {
  return pdf.length == 2 && pdf.text[0] >= 0xD800 && pdf.text[0] <= 0xDFFF && pdf.text[1] >= 0xD800;
}
bool Holds(const ccod& text, char16_t unit) { return text.view().find(unit) != std::u16string_view::npos; }
bool IsPrivateUse(char16_t unit) { return unit >= 0xE000 && unit <= 0xF8FF; }
bool NamesNoCharacter(const ccod& pdf) { return pdf.length > 0 && std::ranges::all_of(pdf.view(), IsControlUnit); }
bool AllUnits(std::u16string_view text, uint32_t bit) {
  return !text.empty() && std::ranges::all_of(text, [&](char16_t u) { return (classifyUni(u) & bit) != 0; });
}
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && ChrUCompIMem(reinterpret_cast<const WCHAR*>(a.data()),
                                              reinterpret_cast<const WCHAR*>(b.data()), a.size()) == 0;
}
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
bool LettersOnly(uint32_t mask) { return (mask & 0xF0) == kUniLetter; }

// Whether the letters of a small-capitals code keep their small-capital style after the decision: they do when they
// take either text, the recogniser's capital or the page's own small letter.
bool KeepsSmallCapital(uint32_t decision) { return decision == kTakeReading || decision == kKeepPdfText; }
bool DigitsOnly(uint32_t mask) { return (mask & 0x60) == kUniDigit; }

// The mirror image of a character; 0 when it has none.
char16_t MirrorOf(char16_t c) {
  if (!ismirror_uni(c)) return 0;
  const char32_t mirrored = mirror_uni(c);
  return mirrored != c && mirrored <= 0xFFFF ? static_cast<char16_t>(mirrored) : 0;
}

// The double form of a single quote.
char16_t DoubleQuoteOf(char16_t quote) {
  constexpr std::pair<char16_t, char16_t> kDoubles[] = {
      {0x0027, 0x0022}, {0x0060, 0x030F}, {0x3001, 0x030F}, {0x0300, 0x030F}, {0x0301, 0x030B}, {0x201B, 0x201F},
      {0x2032, 0x2033}, {0x00B4, 0x02DD}, {0x2018, 0x201C}, {0x2019, 0x201D}, {0x201A, 0x201E},
  };
  for (const auto& [single, twice] : kDoubles) {
    if (single == quote) return twice;
  }
  return 0;
}

bool IsDoubleQuoteLike(char16_t c) {
  return std::u16string_view(u"\"\u030B\u030F\u02DD\u2033\u201F\uFF02\u05F2\u05F4\u201C\u201D\u201E").find(c) !=
         std::u16string_view::npos;
}

// A letter of the character table that carries one of the accent shapes. Signs that the table also builds of a base
// and a mark, such as "%", "!" or ";", are no letters: a recogniser reads them for two glyphs set close together
// ("1*" in "0.1*cos"), which the text layer has right. The table builds "i" and "j" of a dotless letter and a dot,
// but their dot is part of the plain letter, not an accent.
bool IsAccentedLetter(char16_t c) {
  if ((classifyUni(c) & kUniLetter) == 0 || c == u'i' || c == u'j') return false;
  const CHR_CHAR_INFO* info = ChrUGetChrInfo(c);
  if (!info) return false;
  const uint8_t mark = MarkOf(info->code);
  return mark != kNoMark && kAccentShapes.find(static_cast<char>(mark)) != std::string_view::npos;
}

// Whether PDF letters read as one accented letter are all letters of a case and none of them is that letter's plain
// base: "id" of a Latin word read as a Greek "ά" is two letters that the recogniser took for one, not a letter and
// its accent drawn apart, which the base letter or the accent glyph beside it shows. A code that is no letter, such
// as the accent, or a letter without case makes no such claim, and neither does a reading that is no letter.
bool SpellsOtherLetters(const ccod& pdf, char16_t reading) {
  const CHR_CHAR_INFO* info = ChrUGetChrInfo(reading);
  if (!info || (classifyUni(reading) & kUniLetter) == 0) return false;
  const int plain = ChrCodeToIndex(MakeCode(BaseOf(info->code)));
  if (plain == kNoCharacter) return false;
  const char32_t base = tolower_uni(CharacterAt(plain).unicode);
  return pdf.length > 0 && std::ranges::all_of(pdf.view(), [&](char16_t unit) {
           return (classifyUni(unit) & (kUniUpper | kUniLower)) != 0 && tolower_uni(unit) != base;
         });
}

}  // namespace

// ---- The choice of each code's reading ----

namespace {

constexpr uint32_t kFewestCapitalReadings = 3;

// Whether the recogniser's readings show a font whose small-letter codes draw small capitals: all its small letters
// read as capitals, or a few of them and more than half. A larger face beside the text, such as a monospaced one,
// may have a word or two read wholly in capitals from its size alone, while its other small letters keep their case.
bool SmallCapitalsFont(const ff& font) {
  if (font.nplwr == 0) return false;
  if (font.nr2uppr == font.nplwr) return true;
  return font.nr2uppr >= kFewestCapitalReadings && font.nr2uppr < font.nplwr && 2 * font.nr2uppr > font.nplwr;
}

// Whether the text layer states Hebrew or Arabic where the recogniser read letters of no such script.
bool RightToLeftTextReadInAnotherScript(const ccodp& e) {
  const auto right_to_left = [](char16_t unit) { return IsRightToLeftCharacter(unit); };
  return e.pdf.length > 0 && e.rec.length > 0 && std::ranges::all_of(e.pdf.view(), right_to_left) &&
         std::ranges::none_of(e.rec.view(), right_to_left);
}

// Whether the text layer states only Hebrew where the page is read in Arabic but not Hebrew, only Arabic where it is
// read in Hebrew but not Arabic, or only Thai where it is not read in Thai, and the recogniser read nothing of that
// script: it knows no letter or mark of it and reads the nearest shape of the script it reads, such as a "u" for the
// Thai letter no nen of a loopless face.
bool TextOfAnUnreadScript(const CPage& page, const ccodp& e) {
  const auto script_of = [](char16_t unit) { return classifyUni(unit) & kUniScriptMask; };
  if (e.pdf.length == 0 || e.rec.length == 0) return false;
  const uint32_t script = script_of(e.pdf.view().front());
  const bool unread = (script == kUniHebrew && !IsHebrewPage(page)) || (script == kUniArabic && !IsArabicPage(page)) ||
                      (script == kUniThai && !IsThaiPage(page));
  return unread && std::ranges::all_of(e.pdf.view(), [&](char16_t unit) { return script_of(unit) == script; }) &&
         std::ranges::none_of(e.rec.view(), [&](char16_t unit) { return script_of(unit) == script; });
}

// Whether the text layer states only Latin letters on a page read in Arabic but in neither Hebrew nor a language of
// Latin letters, where its text is Hebrew, and the recogniser read no Latin letter: reading in Arabic alone it takes
// the Latin words of a Hebrew text for the nearest shapes it knows, a "3" for an "a". (The Latin letters of an Arabic
// text are left to the analysis: a font whose codes state Latin letters for Arabic glyphs is what it mends.)
bool LatinOfAHebrewTextReadInArabic(const CPage& page, CVoteRes& pdf, const ccodp& e) {
  const auto latin_letter = [](char16_t unit) {
    const uint32_t kind = classifyUni(unit);
    return (kind & kUniScriptMask) == kUniLatin && (kind & kUniLetter) != 0;
  };
  if (e.pdf.length == 0 || e.rec.length == 0 || !std::ranges::all_of(e.pdf.view(), latin_letter) ||
      std::ranges::any_of(e.rec.view(), latin_letter)) {
    return false;
  }
  const int* languages = page.GetEnabledLanguages();
  if (!IsArabicPage(page) || IsHebrewPage(page) || !languages || IsLatinLanguageEnabled(languages)) return false;
  const auto hebrew = [](char16_t unit) { return (classifyUni(unit) & kUniScriptMask) == kUniHebrew; };
  for (int i = 0; i < pdf.GetCount(); ++i) {
    if (std::ranges::any_of(pdf.GetObjText(i), hebrew)) return true;
  }
  return false;
}

// The script group of the languages that read a script of the character table, 0 for the others: Latin is left out,
// as every recognition language reads its letters.
SCRIPT_GROUP LanguageScriptOf(uint32_t script) {
  switch (script) {
    case kUniGreek: return SCRIPT_GREEK;
    case kUniCyrillic: return SCRIPT_CYRILLIC;
    default: return SCRIPT_NONE;
  }
}

bool IsScriptLanguageEnabled(const int* languages, SCRIPT_GROUP script) {
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (languages[language] && (LanguageRows()[language].script & script) != 0) return true;
  }
  return false;
}

// Whether the text layer states only Greek letters, or only Cyrillic ones, on a page read in no language of that
// script, and the recogniser read no letter of it: it knows none of them and reads the nearest shape of its own, an "e"
// or a "¢" for the epsilon that a mathematics font sets in a word ("ε-TeX"), which says nothing against the text
// layer's letter. A text layer whose letters are mostly of the script is left to the analysis: a font whose codes state
// Greek for Latin glyphs is what it mends.
bool LettersOfAScriptThePageIsNotReadIn(const CPage& page, CVoteRes& pdf, const ccodp& e) {
  if (e.pdf.length == 0 || e.rec.length == 0) return false;
  const auto script_of = [](char16_t unit) { return classifyUni(unit) & kUniScriptMask; };
  const auto letter_of = [&](char16_t unit, uint32_t script) {
    return (classifyUni(unit) & kUniLetter) != 0 && script_of(unit) == script;
  };
  const uint32_t script = script_of(e.pdf.view().front());
  const SCRIPT_GROUP group = LanguageScriptOf(script);
  const int* languages = page.GetEnabledLanguages();
  if (group == SCRIPT_NONE || !languages || IsScriptLanguageEnabled(languages, group)) return false;
  const auto stated = [&](char16_t unit) { return letter_of(unit, script); };
  if (!std::ranges::all_of(e.pdf.view(), stated) || std::ranges::any_of(e.rec.view(), stated)) return false;
  int letters = 0, of_script = 0;
  for (int i = 0; i < pdf.GetCount(); ++i) {
    for (const char16_t unit : pdf.GetObjText(i)) {
      if ((classifyUni(unit) & kUniLetter) == 0) continue;
      ++letters;
      of_script += script_of(unit) == script;
    }
  }
  return 2 * of_script < letters;
}

// Whether the text layer states only letters or marks of a script that the character table places nowhere, such as
// Devanagari, Armenian or Georgian, where the recogniser read none: it reads no letter of such a script, only the
// nearest shape of its own, which says nothing against the text layer's letter.
bool LettersOfAnUnreadScriptReadAsOthers(const ccodp& e) {
  const auto unread = [](char16_t unit) {
    return isscriptletter_uni(unit) && (classifyUni(unit) & kUniScriptMask) == 0;
  };
  return e.pdf.length > 0 && e.rec.length > 0 && std::ranges::all_of(e.pdf.view(), unread) &&
         std::ranges::none_of(e.rec.view(), unread);
}

// The angle brackets and the other brackets of mathematics, as TeX sets around the name of a syntax element
// ("<number>"), and the floor and ceiling brackets: the recogniser reads them as round or square brackets, as "<",
// or a floor's bare stem as "|".
bool IsMathematicalBracket(char16_t unit) {
  constexpr char16_t kFirstMiscellaneous = 0x27E6, kLastMiscellaneous = 0x27EF;
  constexpr char16_t kFirstFloorOrCeiling = 0x2308, kLastFloorOrCeiling = 0x230B;
  constexpr char16_t kFirstTechnical = 0x2329, kLastTechnical = 0x232A;
  constexpr char16_t kFirstMathematical = 0x2983, kLastMathematical = 0x2998;
  return (unit >= kFirstMiscellaneous && unit <= kLastMiscellaneous) ||
         (unit >= kFirstFloorOrCeiling && unit <= kLastFloorOrCeiling) ||
         (unit >= kFirstTechnical && unit <= kLastTechnical) ||
         (unit >= kFirstMathematical && unit <= kLastMathematical);
}

// The currency signs beyond Latin-1 other than the euro, such as the rouble, hryvnia, rupee or lira sign: a browser
// draws them from a fallback font of a glyph or two, and the recogniser reads the nearest letter ("P" for the rouble).
bool IsCurrencySignBeyondEuro(char16_t unit) {
  constexpr char16_t kFirstCurrencySign = 0x20A0, kLastCurrencySign = 0x20CF, kEuro = 0x20AC;
  return unit >= kFirstCurrencySign && unit <= kLastCurrencySign && unit != kEuro;
}

// A symbol that the recogniser knows none of: a mathematical one beyond ASCII, such as a root, a sum or a union, one
// of the boxes, check marks, stars and pictographs beyond Latin-1 (a form's ballot box is read as "O" or "C1"), or
// one of those currency signs.
bool IsUnreadSymbol(char16_t unit) {
  constexpr char16_t kLastAscii = 0x7F, kLastLatin1 = 0xFF;
  return (unit > kLastAscii && ismathsymbol_uni(unit)) || (unit > kLastLatin1 && isothersymbol_uni(unit)) ||
         IsMathematicalBracket(unit) || IsCurrencySignBeyondEuro(unit);
}

// Whether the text layer states only such symbols where the recogniser read none: it reads the nearest letter or
// sign of its own ("V" for a root), which says nothing against the symbol that the font's own Unicode map gives.
bool SymbolsReadAsOthers(const ccodp& e) {
  return e.pdf.length > 0 && e.rec.length > 0 && std::ranges::all_of(e.pdf.view(), IsUnreadSymbol) &&
         std::ranges::none_of(e.rec.view(), IsUnreadSymbol);
}

// Whether the text layer's one bracket beyond ASCII, an angle bracket or a white square one, was read as an ASCII
// bracket that opens or closes as it does: the recogniser knows only the plain brackets and reads the nearest of them.
bool BracketReadAsAPlainOne(const ccodp& e) {
  constexpr char16_t kLastAscii = 0x7F;
  if (e.pdf.length != 1 || e.rec.length != 1) return false;
  const char16_t stated = e.pdf.text[0], read = e.rec.text[0];
  return stated > kLastAscii && read <= kLastAscii && isbracket_uni(stated) && isbracket_uni(read) &&
         isopeningbracket_uni(stated) == isopeningbracket_uni(read);
}

// Whether the text layer's one small letter was read as its capital.
bool SmallLetterReadAsCapital(const ccodp& e) {
  return e.pdf.length == 1 && e.rec.length == 1 && AllUnits(e.pdf.view(), kUniLower) &&
         AllUnits(e.rec.view(), kUniUpper) && EqualIgnoringCase(e.pdf.view(), e.rec.view());
}

bool CapitalReadAsSmallLetter(const ccodp& e) {
  return e.pdf.length == 1 && e.rec.length == 1 && AllUnits(e.pdf.view(), kUniUpper) &&
         AllUnits(e.rec.view(), kUniLower) && EqualIgnoringCase(e.pdf.view(), e.rec.view());
}

// Whether a capital read as its own small letter is a small capital: the face draws that small letter with another
// code that gives it, so the code read as it draws a glyph of its own, which a face with small capitals has for each
// capital it sets small. A map that names capitals for a face's small letters leaves no code that gives the small
// letter, and a face draws each letter but once.
bool SmallCapitalBesideItsSmallLetter(ff& font, const ccodp& e) {
  if (!CapitalReadAsSmallLetter(e)) return false;
  return std::ranges::any_of(find_codes_by_rec_text(font.Table(kPairTable), e.rec), [&](const ccodp* other) {
    return other != &e && other->pdf.view() == e.rec.view() && other->code.view() != e.code.view();
  });
}

struct GroupChoice {
  codeconv& context;
  ff& font;

  bool Agrees(const ccodp& e) const { return codes_match_aligned(font, e.pdf, e.rec); }
  bool Accepted(const ccodp& e) const { return codes_equivalent(font, e.pdf.view(), e.rec.view()); }
  bool CodeAgrees(const ccodp& e) const { return codes_match_aligned(font, e.code, e.rec); }
  bool CodeAccepted(const ccodp& e) const { return codes_equivalent(font, e.code.view(), e.rec.view()); }
  bool Suspicious(const ccodp& e) const { return is_bad_code_pair(font, e); }
  bool Weak() const { return font.groups >= 5 && (font.nl * 15 > font.nsl * 100 || font.nw < 2 * font.nnaw); }
  bool Status(uint32_t status) const { return font.status == status; }
  bool Open() const { return IsOpenStatus(font.status); }

  bool SmallCapitals(const ccodp& e) const {
    if (!LettersOnly(e.uniclass)) return false;
    if (!SmallCapitalsFont(font)) return false;
    const std::u16string pdf = NormalizedCodeText(e.pdf.view(), font.Hkscs());
    const std::u16string_view rec = e.rec.view();
    if (rec.size() != pdf.size() || !AllUnits(rec, kUniUpper)) return false;
    if (!EqualIgnoringCase(rec, pdf) && !codes_differ_by_diacritic(font, pdf, rec, false)) return false;
    return e.code.view() != rec;
  }
};

// Whether the font's codes that the page draws more than once show its text layer wrong: the commonest reading of
// most of them, seen twice or more, is not what the text layer says. A font whose text the recogniser confirms, or
// whose every code the page draws once, as a table of the font's glyphs does, is not shown wrong.
bool RepeatedCodesContradictText(const GroupChoice& choice, const FontCodeTable& pairs) {
  int confirmed = 0, contradicted = 0;
  for (const ccodp_matrix_row& row : pairs.rows) {
    for (int g = 0; g < row.GroupCount(); ++g) {
      const ccodp& commonest = *GroupRecords(row, g)[0];
      if (commonest.n() < kRepeatedReading) continue;
      ++(choice.Agrees(commonest) || choice.Accepted(commonest) ? confirmed : contradicted);
    }
  }
  return contradicted > 0 && contradicted >= confirmed;
}

// Whether the text layer names a character that recognition could contradict: not a control or private-use unit, nor
// the replacement character.
bool StatesACharacter(const ccodp& e0) {
  return e0.pdf.length > 0 && !NamesNoCharacter(e0.pdf) && !Holds(e0.pdf, kReplacement) &&
         !std::ranges::all_of(e0.pdf.view(), IsPrivateUse);
}

// Whether the code's one reading is a single sight of a glyph whose text layer names a character: one look at a rare
// glyph, an accented capital or a symbol, says more of the recogniser than of the font, and the font's Unicode map is
// only overruled when the font's repeated codes show it wrong. Small capitals, ClearScan fonts and glyphs whose text
// names no character, a control or private-use unit, go by their own rules.
bool LoneReadingOfAStatedCharacter(std::span<const std::unique_ptr<ccodp>> group, const ccodp& e0) {
  const bool seenOnce = std::ranges::all_of(group, [](const auto& entry) { return entry->n() <= 1; });
  return seenOnce && StatesACharacter(e0) && (e0.flags & kPairSmallCapitals) == 0;
}

// Whether a font that the page draws a few times only, such as a mathematical italic that gives one letter of a
// name, has a code that the recogniser reads in more than one way, none of them the text layer's: its readings
// disagree with each other, which tells of a glyph it cannot read, not of a wrong Unicode map, and in so small a
// sample they are the whole of what the font's codes show.
bool DisagreeingReadingsOfASmallFont(const ff& font, std::span<const std::unique_ptr<ccodp>> group, const ccodp& e0,
                                     const GroupChoice& choice) {
  constexpr uint32_t kFewFontLetters = 6;
  const bool smallSample = font.status == kFontSmallSample || font.status == kFontLarge;
  if (!smallSample || font.nl >= kFewFontLetters || group.size() < 2) return false;
  const bool noneAgrees = std::ranges::none_of(
      group, [&](const auto& entry) { return entry->n() > 0 && (choice.Agrees(*entry) || choice.Accepted(*entry)); });
  return noneAgrees && StatesACharacter(e0) && (e0.flags & kPairSmallCapitals) == 0;
}

// A code's readings count once it is seen at least this many times.
constexpr int kLeastScatteredSightings = 3;

// Whether a reading is made of signs that are neither letters nor digits alone.
bool ReadsOnlySigns(std::u16string_view text) {
  const auto sign = [](char16_t unit) { return (classifyUni(unit) & (kUniLetter | kUniDigit)) == 0; };
  return !text.empty() && std::ranges::all_of(text, sign);
}

// A reading without the spaces that the recogniser set before or after it.
std::u16string_view WithoutSpaces(std::u16string_view text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

// Whether a reading shows the recogniser seeing no letter where the glyph stands: a space, several signs that are
// neither letters nor digits for the one glyph ("**" for a raised "t"), or one such sign ("*") beside other readings
// of the code. A sign that every sighting gives, spaces around it aside, is one reading given again and again, as
// a bracket of a font without a Unicode map, whose text layer names the letter of its code, is.
bool ReadsNothingOfTheGlyph(const ccodp& entry, std::span<const std::unique_ptr<ccodp>> group, int sightings) {
  const std::u16string_view text = entry.rec.view();
  if (text == u" ") return true;
  if (!ReadsOnlySigns(text)) return false;
  if (text.size() >= 2) return true;
  int sameSign = 0;
  for (const auto& other : group) sameSign += WithoutSpaces(other->rec.view()) == text ? other->n() : 0;
  return sameSign < sightings;
}

// Whether the recogniser gives no one reading of a code that the text layer states as one letter for most of its
// sightings: the same glyph at one size looks the same wherever the page draws it, and a wrong Unicode map shows as
// one wrong reading given again and again, while readings that scatter, or that see no letter at all, tell of a glyph
// that the recogniser cannot read, such as a raised "th" read as "*", "**", "*'", a space and "t", or a calligraphic
// "N" read as "7", "M" and "A".
bool ScatteredReadingsOfAStatedLetter(std::span<const std::unique_ptr<ccodp>> group, const ccodp& e0) {
  const auto oneLetter = [](const ccod& text) { return text.length == 1 && (classifyUni(text.text[0]) & kUniLetter); };
  if (!StatesACharacter(e0) || !oneLetter(e0.pdf) || (e0.flags & kPairSmallCapitals) != 0) return false;
  int sightings = 0, commonest = 0;
  for (const auto& entry : group) sightings += entry->n();
  for (const auto& entry : group) {
    if (!ReadsNothingOfTheGlyph(*entry, group, sightings)) commonest = std::max(commonest, entry->n());
  }
  return sightings >= kLeastScatteredSightings && 2 * commonest <= sightings;
}

// The font's codes that the page draws, and of them those whose commonest reading is not what the text layer says.
struct CodeReadings {
  int drawn = 0, contradicted = 0;
};
CodeReadings ReadingsOfCodes(const GroupChoice& choice, const FontCodeTable& pairs) {
  CodeReadings readings;
  for (const ccodp_matrix_row& row : pairs.rows) {
    for (int g = 0; g < row.GroupCount(); ++g) {
      const ccodp& commonest = *GroupRecords(row, g)[0];
      if (commonest.n() == 0) continue;
      ++readings.drawn;
      readings.contradicted += !choice.Agrees(commonest) && !choice.Accepted(commonest);
    }
  }
  return readings;
}

// Whether the code is the one glyph of the font that the recogniser reads as another single letter than the one its
// text layer names, in a font that draws no other code or that names its glyphs in its own encoding, without a
// Unicode map: the same picture gives the same misreading however often the page draws it, so its readings are one
// look at one glyph, not a sign of a wrong map, which would show in more than one code. A mathematical italic "x"
// after a program's name, read as "z" wherever it stands beside the font's other letters, is such a glyph.
bool OneGlyphReadAsAnotherLetter(const ff& font, const CodeReadings& readings, const ccodp& e0) {
  const auto oneLetter = [](const ccod& text) { return text.length == 1 && (classifyUni(text.text[0]) & kUniLetter); };
  const bool namesItsGlyphs = readings.drawn == 1 || (font.flags & kRowHasToUnicode) == 0;
  return readings.contradicted == 1 && namesItsGlyphs && StatesACharacter(e0) && oneLetter(e0.pdf) &&
         oneLetter(e0.rec) && e0.pdf.text[0] != e0.rec.text[0] && (e0.flags & kPairSmallCapitals) == 0;
}

// The alphabet of a letter among those whose words a language writes in one of them alone; 0 for other units.
uint32_t AlphabetOf(char16_t unit) {
  const uint32_t kind = classifyUni(unit);
  const uint32_t script = kind & kUniScriptMask;
  if ((kind & kUniLetter) == 0) return 0;
  return script == kUniLatin || script == kUniCyrillic || script == kUniGreek ? script : 0;
}

// The alphabet of a text whose units are all letters of one alphabet; 0 for any other text.
uint32_t AlphabetOf(std::u16string_view text) {
  if (text.empty()) return 0;
  const uint32_t alphabet = AlphabetOf(text.front());
  return std::ranges::all_of(text, [&](char16_t unit) { return AlphabetOf(unit) == alphabet; }) ? alphabet : 0;
}

}  // namespace

bool codeconv::ReadingMixesAlphabets(const ccodp& e0) {
  const uint32_t stated = AlphabetOf(e0.pdf.view());
  const uint32_t read = AlphabetOf(e0.rec.view());
  if (stated == 0 || read == 0 || stated == read || e0.occ.empty()) return false;
  // A letter of the word keeps the text layer's alphabet unless recognition reads its own code in the reading's too,
  // as it reads all the codes of a font whose Unicode map names one alphabet for the glyphs of another.
  const auto staysInStatedAlphabet = [&](int j) {
    if (AlphabetOf(Pdf().GetObjText(j)) != stated) return false;
    ff* owner = FontOf(j);
    if (!owner) return true;
    const ccod code = Code(j);
    const ccodp_matrix_row& row = owner->Table(kPairTable).RowOf(code);
    const int group = FindCodeGroup(row, code);
    return group < 0 || AlphabetOf(GroupRecords(row, group)[0]->rec.view()) != read;
  };
  const auto endsWord = [&](int j) {
    const CVoteObj& letter = Pdf()[j];
    return letter.EndsWord() || letter.EndsLine() || Pdf().GetObjText(j) == u" ";
  };
  size_t mixed = 0;
  for (const int i : e0.occ) {
    bool mixes = false;
    for (int j = i - 1; j >= 0 && !endsWord(j) && !mixes; --j) mixes = staysInStatedAlphabet(j);
    for (int j = i; j + 1 < PdfCount() && !endsWord(j) && !mixes; ++j) mixes = staysInStatedAlphabet(j + 1);
    mixed += mixes;
  }
  return 2 * mixed > e0.occ.size();
}

// Whether the word around object i of a result is one that the speller knows.
bool codeconv::SpelledWord(CVoteRes& res, CVSpellExpert& speller, int i, bool pdf) {
  int position = i;
  const int first = pdf ? pdf_word_bounds(res, &position, kPdfWordsPlain) : rec_word_bounds(res, &position);
  int end = std::min(position, res.GetCount());
  while (end > first && res.IsSingleSpace(end - 1)) --end;
  if (end <= first || i < first || i >= end) return false;
  const std::u16string_view text = res.GetRunText(first, end);
  if (text.size() > kLongestSpelledWord) return false;
  const std::u16string word = NormalizeForCheck(text);
  return speller.CheckHyphenWord(&res, first, word.data(), static_cast<int>(word.size()),
                                 HyphenOffset(res, first, end));
}

// Whether the reading of a letter's code makes words that the speller knows at many of its places, where the text
// layer's letter makes few: a font whose Unicode map names the wrong letter for a glyph ("houled" for "hauled"
// wherever its "a" stands). The marks of both sides count the letters outside every agreeing run as well as those of
// confirmed words, so on their own they do not tell which side spells the page's words.
bool codeconv::ReadingSpellsWordsTheTextDoesNot(const ccodp& e0) {
  if (!rec_ || !pdfSpeller_ || !recSpeller_ || e0.pdf.length != 1 || e0.rec.length != 1) return false;
  if ((classifyUni(e0.pdf.text[0]) & kUniLetter) == 0 || (classifyUni(e0.rec.text[0]) & kUniLetter) == 0) return false;
  // An accent says nothing here: a word list may hold a word without its accent ("naive" for "na\u00EFve").
  if (IsAccentedLetter(e0.pdf.text[0]) || IsAccentedLetter(e0.rec.text[0])) return false;
  int textWords = 0;
  int readWords = 0;
  for (size_t k = 0; k < std::min(e0.occ.size(), kPlacesSpellChecked); ++k) {
    const int i = e0.occ[k];
    const std::span<const int> partners = RecPartners(i);
    if (partners.empty()) continue;
    textWords += SpelledWord(Pdf(), *pdfSpeller_, i, true);
    readWords += SpelledWord(*rec_, *recSpeller_, partners.front(), false);
  }
  return readWords >= kWordsSpelledByReading && readWords > kReadingWordsOutnumber * textWords;
}

// Whether the text layer's digit is a lie of the font's Unicode map: its glyph code is the digit that recognition reads
// at every place, in a font whose codes of letters and digits are the characters they draw ("8" drawn, read and coded,
// its map saying "3"); the codes of spaces and signs often name other characters of the same meaning.
// Numbers spell no words, so the readings of digits have only the font's own codes to speak for them.
bool codeconv::DigitReadAsItsOwnCode(ff& font, const ccodp& e0) {
  if (e0.pdf.length != 1 || e0.rec.length != 1 || e0.code.view() != e0.rec.view()) return false;
  if (!IsAsciiDigit(e0.pdf.text[0]) || !IsAsciiDigit(e0.rec.text[0])) return false;
  if (e0.n() < kDigitPlacesRead || e0.rec.counter < e0.n()) return false;
  int codesStated = 0;
  int codesOther = 0;
  for (const ccodp_matrix_row& row : font.Table(kPairTable).rows) {
    for (const auto& record : row.codes.items) {
      if (record->code.length != 1 || record->pdf.length != 1) continue;
      if ((classifyUni(record->code.text[0]) & (kUniLetter | kUniDigit)) == 0) continue;
      (record->code.view() == record->pdf.view() ? codesStated : codesOther) += record->n();
    }
  }
  return codesStated >= kCodesStatedOutnumber * codesOther;
}

void codeconv::choose_substitutions() {
  for (int k = fonts_.size() - 1; k >= 0; --k) {
    ff& font = fonts_[k];
    const GroupChoice choice{*this, font};
    FontCodeTable& pairs = font.Table(kPairTable);
    const bool codesShownWrong = RepeatedCodesContradictText(choice, pairs);
    // Whether a reading that agrees with the text layer is a stray beside the code's own reading: seen a few times
    // where recognition reads the code otherwise many times over, in words that the speller knows where the text
    // layer's are not. A Unicode map that names the wrong letter for a glyph agrees now and then where the recogniser
    // misreads the glyph or the synchronisation pairs it with a neighbour, and that one agreement had kept the wrong
    // letter at every place of the code.
    const auto strayAgreement = [&](const ccodp& e0, const ccodp& candidate) {
      constexpr int kReadingsPerStray = 10;
      return candidate.n() * kReadingsPerStray <= e0.n() && choice.Agrees(candidate) &&
             ReadingSpellsWordsTheTextDoesNot(e0);
    };
    const CodeReadings readings = ReadingsOfCodes(choice, pairs);
    bool spaceReadingSeen = false;
    int spaceReadings = 0;
    for (const ccodp_matrix_row& row : pairs.rows) {
      for (int g = 0; g < row.GroupCount(); ++g) spaceReadings += GroupRecords(row, g)[0]->rec.view() == u" ";
    }
    for (int bucket = kRowsPerTable - 1; bucket >= 0; --bucket) {
      ccodp_matrix_row& row = pairs.rows[bucket];
      auto& items = row.codes.items;
      for (int g = row.GroupCount() - 1; g >= 0; --g) {
        const int lo = row.groups[g].first;
        const int hi = row.groups[g + 1].first;
        const auto moveInto = [&](ccodp& target) {
          for (int i = lo; i < hi; ++i) {
            if (items[i].get() == &target) continue;
            target.occ.insert(target.occ.end(), items[i]->occ.begin(), items[i]->occ.end());
            items[i]->occ.clear();
          }
        };
        if (IsFinalStatus(font.status)) {
          moveInto(*items[lo]);
          continue;
        }
        int total = 0;
        for (int i = lo; i < hi; ++i) total += items[i]->n();
        // Bars of stretched Arabic words: a code mostly seen with boxes unlike its readings' is a tatweel.
        ccodp_matrix_row& looseRow = font.Table(kLooseTable).RowOf(items[lo]->code);
        const int looseGroup = FindCodeGroup(looseRow, items[lo]->code);
        if (items[lo]->n() <= kRareCount && total <= kRareCount && looseGroup >= 0) {
          ccodp& loose = *GroupRecords(looseRow, looseGroup)[0];
          if (loose.n() > kKashidaRatio * total) {
            const CVoteObj& bar = Pdf()[loose.occ.front()];
            if (PageHasArabic() && bar.Width() * 50 > bar.Height() * 100 &&
                bar.Height() * 100 < bar.letter.textSize * 15) {
              loose.rec = KeepText(std::u16string(1, kTatweel));
              loose.decision = kTakeReading;
              for (int i = lo; i < hi; ++i) {
                loose.occ.insert(loose.occ.end(), items[i]->occ.begin(), items[i]->occ.end());
                items[i]->occ.clear();
              }
            }
            continue;
          }
        }
        // Readings of one ideograph and of a few ideographs that hold it are one reading.
        for (int a = lo; a < hi; ++a) {
          for (int b = lo; b < hi; ++b) {
            ccodp& one = *items[a];
            ccodp& more = *items[b];
            if (a == b || one.occ.empty() || more.occ.empty()) continue;
            if ((one.uniclass & kUniScriptMask & kUniCjk) == 0 || (more.uniclass & kUniScriptMask & kUniCjk) == 0)
              continue;
            if (one.rec.length != 1 || more.rec.length > 4 || more.rec.length <= 1 ||
                !Holds(more.rec, one.rec.text[0])) {
              continue;
            }
            one.occ.insert(one.occ.end(), more.occ.begin(), more.occ.end());
            more.occ.clear();
          }
        }
        uint32_t pdfMarks = items[lo]->pdf.counter;
        if (hi - lo >= 2 && choice.Open() && !choice.SmallCapitals(*items[lo])) {
          int c = lo;
          bool agrees = false, variant = false, codeAgrees = false, codeVariant = false;
          bool swappedSmallCapitals = false;
          bool walked = false;
          const ccodp& e0 = *items[lo];
          agrees = choice.Agrees(e0);
          variant = !agrees && choice.Accepted(e0);
          bool decided = (agrees || variant) && font.nr2uppr != font.nplwr;
          if (!decided && choice.Status(kFontIdentical)) {
            codeAgrees = choice.CodeAgrees(e0);
            codeVariant = !codeAgrees && choice.CodeAccepted(e0);
            decided = codeAgrees || codeVariant;
          }
          if (!decided) {
            walked = true;
            for (int i = lo + 1; i < hi; ++i) {
              const ccodp& candidate = *items[i];
              if (choice.SmallCapitals(candidate)) {
                std::swap(items[i], items[lo]);
                swappedSmallCapitals = true;
                break;
              }
              if (agrees || variant) continue;
              if (strayAgreement(e0, candidate)) continue;
              const bool a = choice.Agrees(candidate);
              const bool v = !a && choice.Accepted(candidate);
              const bool ca = !a && !v && choice.Status(kFontIdentical) && choice.CodeAgrees(candidate);
              const bool cv = !a && !v && !ca && choice.Status(kFontIdentical) && choice.CodeAccepted(candidate);
              if (a || v || ca || cv) {
                if (candidate.rec.length == 1 && e0.rec.length == 1 &&
                    MirrorOf(candidate.rec.text[0]) == e0.rec.text[0] && e0.rec.text[0] != 0) {
                  agrees = variant = codeAgrees = codeVariant = false;
                  break;
                }
                c = i;
                agrees = a, variant = v, codeAgrees = ca, codeVariant = cv;
                break;
              }
              if (std::abs(candidate.n() - items[c]->n()) < kNearCount && candidate.rec.length < items[c]->rec.length)
                c = i;
              if (candidate.code.view() == candidate.rec.view()) {
                c = i;
                break;
              }
            }
          }
          if (!swappedSmallCapitals) {
            if (walked && c == lo) {
              pdfMarks = items[lo]->pdf.counter;
              for (int j = hi - 1; j > lo; --j) {
                const ccodp& other = *items[j];
                pdfMarks += choice.Agrees(other)
                                ? static_cast<uint32_t>(std::ranges::count_if(
                                      other.occ,
                                      [&](int i) { return (Pdf()[i].letter.charInfo & CHARINFO_IN_DICTIONARY) != 0; }))
                                : other.pdf.counter;
                const ccodp& current = *items[c];
                if ((current.uniclass & kUniLetter) == 0 || (other.uniclass & kUniLetter) == 0) continue;
                const bool moreMarks = other.rec.counter > current.rec.counter;
                const bool asManyAndPlain =
                    other.rec.counter == current.rec.counter &&
                    (other.pdf.view() == other.rec.view() || codes_lookalike(other.pdf.view(), other.rec.view()) ||
                     (choice.Status(kFontIdentical) &&
                      (other.code.view() == other.rec.view() || codes_lookalike(other.code.view(), other.rec.view()))));
                const bool trusted = (clearScan_ && font.conflicts > 0) || !choice.Suspicious(other);
                if ((moreMarks || asManyAndPlain) && trusted) c = j;
              }
            }
            if (variant && !agrees) {
              for (int i = c + 1; i < hi; ++i) {
                if (choice.Agrees(*items[i])) {
                  c = i;
                  break;
                }
              }
            } else if (codeVariant && !codeAgrees) {
              for (int i = c + 1; i < hi; ++i) {
                if (choice.CodeAgrees(*items[i])) {
                  c = i;
                  break;
                }
              }
            }
            std::swap(items[c], items[lo]);
          }
        }
        ccodp& e0 = *items[lo];
        bool takeForSmallCapitals = false;
        if (choice.SmallCapitals(e0)) {
          e0.flags |= kPairSmallCapitals;
          const std::u16string pdf = NormalizedCodeText(e0.pdf.view(), font.Hkscs());
          if (!EqualIgnoringCase(pdf, e0.rec.view()) && e0.pdf.length == 1) {
            // A capital of the PDF's letter stands for its small capital.
            const CHR_CHAR_INFO* info = ChrUGetChrInfo(e0.pdf.text[0]);
            WCHAR capital = 0;
            const bool converted = info && !Failed(ChrConvInternal2Unicode(info->partner_code, &capital));
            e0.rec =
                KeepText(converted ? std::u16string(1, static_cast<char16_t>(capital)) : std::u16string(e0.pdf.view()));
          }
          takeForSmallCapitals = AllUnits(pdf, kUniLower);
        }
        uint32_t decision = kNoDecision;
        const bool agreesBeforeMove = choice.Agrees(e0);
        if (!Holds(e0.rec, kReplacement)) {
          bool euroWithToUnicode = e0.pdf.view() == u"\u20AC" && (font.flags & kRowHasToUnicode) != 0 &&
                                   std::ranges::any_of(e0.occ, [&](int i) {
                                     const auto partners = RecPartners(i);
                                     return !partners.empty() && (*rec_)[partners.front()].Module() == kModuleLumeq;
                                   });
          if (!euroWithToUnicode) {
            std::vector<ccodp*> group;
            for (int i = lo; i < hi; ++i) group.push_back(items[i].get());
            if (check_arabic_yeh_forms(font, group)) {
              for (int i = lo; i < hi; ++i) {
                if (items[i].get() == group.front()) std::swap(items[i], items[lo]);
              }
            }
          }
          ReadBulletAsSuch(*items[lo]);
          decision = DecideCode(font, *items[lo], agreesBeforeMove, takeForSmallCapitals, pdfMarks, spaceReadings,
                                spaceReadingSeen);
          const std::span<const std::unique_ptr<ccodp>> group{items.begin() + lo, items.begin() + hi};
          // A lone reading that the rules leave undecided would go to the word merge, which takes the recogniser's
          // word over the font's: the font's character stands for it as for one that they would substitute.
          // A text made of glyph numbers states no character that these tests could keep.
          const bool textStated = !TextMadeOfCodes(font);
          if (decision != kKeepPdfText && !clearScan_ && !codesShownWrong && textStated &&
              LoneReadingOfAStatedCharacter(group, *items[lo])) {
            decision = kKeepPdfText;
            ReleaseFromLargeFontMark(group);
          }
          if (decision == kTakeReading && !clearScan_ && textStated &&
              (DisagreeingReadingsOfASmallFont(font, group, *items[lo], choice) ||
               OneGlyphReadAsAnotherLetter(font, readings, *items[lo]) ||
               ScatteredReadingsOfAStatedLetter(group, *items[lo]) || ReadingMixesAlphabets(*items[lo]))) {
            decision = kKeepPdfText;
            ReleaseFromLargeFontMark(group);
          }
        }
        ccodp& chosen = *items[lo];
        chosen.decision = decision;
        moveInto(chosen);
        if (decision == kTakeReading) DumpSubstitution(*this, font, chosen);
      }
    }
    DumpCaseCounts(*this, font);
    DecideMarkGroups(font);
  }
  CloseSubstitutionDump(*this);
}

// A font of a few large letters leaves them to recognition in the word merge; letters whose code keeps the font's
// character against a lone reading or readings that disagree with each other go by that decision instead: a slide's
// large italic letter, seen once, was read as another.
void codeconv::ReleaseFromLargeFontMark(std::span<const std::unique_ptr<ccodp>> group) {
  for (const auto& entry : group) {
    for (const int i : entry->occ) Pdf()[i].letter.charInfo &= ~kInfoKeptFont;
  }
}

void codeconv::ReadBulletAsSuch(ccodp& e0) {
  constexpr std::u16string_view kBullet = u"\u2022";
  const bool unnamed =
      NamesNoCharacter(e0.pdf) || (e0.pdf.length > 0 && std::ranges::all_of(e0.pdf.view(), IsPrivateUse));
  // A bullet that the text layer names is read as such too where the page shows one: the recogniser takes the dot
  // for a letter ("e", "o"), which says nothing against the font's Unicode map.
  const bool named = e0.pdf.view() == kBullet;
  if (!(unnamed || named) || e0.rec.view() == kBullet || !shows_bullet(*this, e0)) return;
  e0.rec = KeepText(std::u16string(kBullet));
  // The decision goes by the class of the reading: the bullet is a sign, whatever letter recognition saw in the dot.
  e0.uniclass = RecognisedClass(e0.rec);
}

bool codeconv::NamedBulletReadAsOther(const ccodp& e0) {
  constexpr std::u16string_view kBullets = u"\u2022\u2219\u25CF";
  const bool bullet = e0.pdf.length == 1 && kBullets.find(e0.pdf.text[0]) != std::u16string_view::npos;
  return bullet && e0.rec.length > 0 && e0.rec.view() != e0.pdf.view() && shows_bullet(*this, e0);
}

bool codeconv::GlyphPairReadAsDoubleQuote(const ccodp& e0) {
  if (e0.pdf.length != 1 || e0.rec.length != 1 || !IsDoubleQuoteLike(e0.rec.text[0])) return false;
  const char16_t stated = e0.pdf.text[0];
  if (IsDoubleQuoteLike(stated) || e0.occ.empty()) return false;
  // Two single quotes side by side read as one double quote are the accepted variant of their own rule; a listing's
  // quoted space, "' '", is read so too, the narrow space between the quotes with them, and says nothing against the
  // quote's character either.
  if (DoubleQuoteOf(stated) != 0) return std::ranges::all_of(e0.occ, [&](int i) { return HasTwinAcrossSpace(i); });
  return std::ranges::all_of(e0.occ, [&](int i) { return HasTwinBeside(i); });
}

bool codeconv::HasTwinBeside(int i) {
  const auto twins = [&](int left, int right) {
    if (left < 0 || right >= PdfCount()) return false;
    const CVoteObj& first = Pdf()[left];
    const CVoteObj& second = Pdf()[right];
    if (first.EndsLine() || first.letter.fontFace != second.letter.fontFace) return false;
    if (Code(left).view() != Code(right).view()) return false;
    return second.Left() - first.Right() < std::max(first.Height(), second.Height());
  };
  return twins(i - 1, i) || twins(i, i + 1);
}

bool codeconv::HasTwinAcrossSpace(int i) {
  const auto twins = [&](int left, int right) {
    if (left < 0 || right >= PdfCount() || !IsSpaceObject(Pdf(), left + 1)) return false;
    const CVoteObj& first = Pdf()[left];
    const CVoteObj& second = Pdf()[right];
    if (first.EndsLine() || Pdf()[left + 1].EndsLine() || first.letter.fontFace != second.letter.fontFace) return false;
    if (Code(left).view() != Code(right).view()) return false;
    return second.Left() - first.Right() < std::max(first.Height(), second.Height());
  };
  return twins(i - 2, i) || twins(i, i + 2);
}

bool codeconv::LeaderDotsReadAsLetters(const ccodp& e0) {
  const bool letters_read = e0.rec.length > 0 && std::ranges::all_of(e0.rec.view(), [](char16_t unit) {
                              return (classifyUni(unit) & kUniLetter) != 0;
                            });
  if (e0.pdf.length != 1 || !letters_read || e0.occ.empty()) return false;
  const auto in_leaders = std::ranges::count_if(e0.occ, [&](int i) { return IsLeaderDot(Pdf(), i); });
  return 2 * static_cast<size_t>(in_leaders) > e0.occ.size();
}

uint32_t codeconv::DecideCode(ff& font, const ccodp& e0, bool agrees, bool smallCapitalsTake, uint32_t pdfMarks,
                              int spaceReadings, bool& spaceReadingSeen) {
  const GroupChoice choice{*this, font};
  const bool accepted = choice.Accepted(e0);
  const bool surrogate = IsSurrogatePdfText(e0.pdf);
  const bool codeDiffers = e0.code.view() != e0.rec.view();
  const bool open = choice.Open();
  const bool weak = choice.Weak();
  const auto keepWhenAgreeing = [&](uint32_t otherwise) { return agrees ? kKeepPdfText : otherwise; };
  // A small letter of a small-capitals font is the text that the page states; the recogniser's capital only shows
  // the glyph's shape. The letter stays, and takes the small-capital style where it is written.
  if ((e0.flags & kPairSmallCapitals) && smallCapitalsTake) return kKeepPdfText;
  // Where a stand-in face drew the font, recognition read the font's own map back: it overrules the map only where
  // that names no character.
  if (DrawnByStandIn(font) && StatesACharacter(e0)) return kKeepPdfText;
  // A text made of glyph numbers states nothing that a reading could contradict, whatever script its numbers fall in.
  // Where a number falls on the look-alike of the letter read, as "N" for the "n" or "0" for the "O", the two agree
  // by chance: only the letter itself is the reading.
  if (TextMadeOfCodes(font) && e0.rec.length > 0 && e0.pdf.view() != e0.rec.view()) return kTakeReading;
  if (clearScan_) {
    if (agrees) return kKeepPdfText;
    if (e0.n() == 1 && e0.rec.counter == 0) return accepted ? kNoDecision : kTakeReading;
    return kTakeReading;
  }
  if (e0.rec.view() == u" " && spaceReadings >= 2) {
    const bool first = !spaceReadingSeen;
    spaceReadingSeen = true;
    if (!first) return keepWhenAgreeing(kNoDecision);
  }
  if (agrees) return kKeepPdfText;
  if (CapitalStandsAtItsHeight(e0)) return kKeepPdfText;
  // On a page read in neither Hebrew nor Arabic the recogniser knows no letter of those scripts, on a page read in one
  // of them none of the other, on a page not read in Thai no Thai letter, reading in Arabic alone no Latin letter, and
  // in no language of Greek or Cyrillic letters none of those; it reads the nearest shape of its own: such a reading
  // says nothing against the text layer's letter.
  if (const CPage* page = Pdf().GetPage();
      page && ((!IsArabicPage(*page) && !IsHebrewPage(*page) && RightToLeftTextReadInAnotherScript(e0)) ||
               TextOfAnUnreadScript(*page, e0) || LatinOfAHebrewTextReadInArabic(*page, Pdf(), e0) ||
               LettersOfAScriptThePageIsNotReadIn(*page, Pdf(), e0))) {
    return kKeepPdfText;
  }
  if (LettersOfAnUnreadScriptReadAsOthers(e0) || SymbolsReadAsOthers(e0) || BracketReadAsAPlainOne(e0) ||
      LeaderDotsReadAsLetters(e0) || NamedBulletReadAsOther(e0) || GlyphPairReadAsDoubleQuote(e0)) {
    return kKeepPdfText;
  }
  // A PDF text of control units names no character: the glyph of a font without a Unicode table, such as a ligature
  // or a quote of a TeX font. Only recognition can give its letters, however well the font agrees elsewhere.
  if (NamesNoCharacter(e0.pdf) && e0.rec.length > 0) return kTakeReading;
  // A look-alike of the text layer's letter that makes the page's words where that letter does not is the glyph's own
  // letter: a map that names "j" for the glyph "i" spells "jn" and "tjde" at every place of the code.
  if (accepted && e0.n() >= kSeenOften && ReadingSpellsWordsTheTextDoesNot(e0)) return kTakeReading;
  // A small capital keeps the capital that the text layer names for it: the recogniser reads the small letter whose
  // shape it has.
  if (open && SmallCapitalBesideItsSmallLetter(font, e0)) return kKeepPdfText;
  bool toMirrorRule = false;
  if (codeDiffers && open && accepted) {
    const bool caseShiftLetter = e0.n() >= kSeenOften && e0.pdf.length == 1 && e0.rec.length == 1 &&
                                 kCaseShiftLetters.find(e0.pdf.text[0]) != std::u16string_view::npos &&
                                 e0.rec.text[0] == AsciiUpper(e0.pdf.text[0]);
    if (caseShiftLetter) {
      toMirrorRule = true;
    } else if (e0.n() >= kSeenOften && font.nr2lwr >= kCaseShiftsNeeded) {
      if (choice.Suspicious(e0)) return kNoDecision;
      if (e0.pdf.length == 1 && e0.rec.length == 1 && AsciiUpper(e0.pdf.text[0]) == AsciiUpper(e0.rec.text[0])) {
        if (e0.pdf.text[0] == u'l' && e0.rec.text[0] == u'L') {
          const auto partners = RecPartners(e0.occ.front());
          if (!partners.empty() && (*rec_)[partners.front()].Module() == kModuleTnd) return kKeepPdfText;
        }
        return kTakeReading;
      }
      return kKeepPdfText;
    } else {
      return kKeepPdfText;
    }
  }
  if ((codeDiffers || toMirrorRule) && !(clearScan_ && font.conflicts > 0) && choice.Suspicious(e0)) {
    return surrogate ? kKeepPdfText : kNoDecision;
  }
  // One ideograph read as another says little of the font's codes: the recogniser's readings of ideographs differ
  // with its language, and a browser's fonts may hold one glyph each, whose one reading is the whole sample.
  const bool undecided = font.status == kFontUndecided || font.status == kFontIdentical ||
                         font.status == kFontClearScan || font.status == kFontSmallSample;
  if (undecided && (e0.uniclass & kUniScriptMask & kUniCjk) != 0) {
    return Error(Pdf()[e0.occ.front()]) >= kUntrustedError ? kTakeReading : kNoDecision;
  }
  if (open) {
    if (font.nSpSr > 0 && (e0.uniclass & kUniLetter) && e0.pdf.length == 1 && e0.pdf.text[0] <= 0x7F &&
        e0.rec.length == 1 && e0.rec.text[0] > 0x7F) {
      return kTakeReading;
    }
    if (!EqualIgnoringCase(e0.pdf.view(), e0.rec.view()) && pdfMarks > 0 && font.nsl * 100 >= font.nl * 20 &&
        pdfMarks >= e0.rec.counter && !ReadingSpellsWordsTheTextDoesNot(e0) && !DigitReadAsItsOwnCode(font, e0)) {
      return kNoDecision;
    }
  }
  if (LettersOnly(e0.uniclass)) {
    if (surrogate) return kKeepPdfText;
    // A small letter read as its own capital, in a font whose readings do not show small capitals (those were
    // decided above), keeps its text: the recogniser reads a word of a larger face in capitals from its size alone.
    if (open && SmallLetterReadAsCapital(e0)) return kKeepPdfText;
    // A capital read as its own small letter keeps its text too where no other capital of the font is read so, as
    // the codes of a font that maps its capitals to small letters would be: the recogniser reads the case of a
    // known word, and TeX's name, its "E" lowered, comes out "TeX" where the page sets "TEX".
    if (open && CapitalReadAsSmallLetter(e0) && font.nr2lwr < kCaseShiftsNeeded) return kKeepPdfText;
    if (open && e0.rec.counter == 0 && e0.n() <= kFewObservations && !weak) return kNoDecision;
    return kTakeReading;
  }
  if (DigitsOnly(e0.uniclass)) {
    if (surrogate) return kKeepPdfText;
    if (!open || e0.n() > 1 || weak) return kTakeReading;
    return check_digit_confusion(*this, e0) < 0 ? kTakeReading : kNoDecision;
  }
  if (surrogate) return kKeepPdfText;
  if (!open) return kTakeReading;
  if (accepted) return kNoDecision;
  if (e0.n() > 1 || weak) return kTakeReading;
  if (e0.rec.length == 1) {
    if (const char16_t mirror = MirrorOf(e0.rec.text[0])) {
      if (e0.pdf.length == 1 && (e0.pdf.text[0] == mirror || MirrorOf(e0.pdf.text[0]) == 0)) return kTakeReading;
    }
  }
  return std::ranges::all_of(e0.pdf.view(), IsPrivateUse) ? kTakeReading : kNoDecision;
}

// Several PDF letters read as one: a base letter with its accent drawn apart, or two quotes for a double one.
void codeconv::DecideMarkGroups(ff& font) {
  for (ccodp_matrix_row& row : font.Table(kMarkTable).rows) {
    auto& items = row.codes.items;
    for (int g = 0; g < row.GroupCount(); ++g) {
      const int lo = row.groups[g].first;
      const int hi = row.groups[g + 1].first;
      ccodp& first = *items[lo];
      bool accept = font.status == kFontClearScan;
      if (font.status != kFontBadRec && font.status != kFontClearScan) {
        for (int i = lo; i < hi && !accept; ++i) {
          ccodp& e = *items[i];
          if (e.rec.length != 1 || e.rec.text[0] == kReplacement) continue;
          const char16_t reading = e.rec.text[0];
          if (!Holds(e.pdf, reading) && IsAccentedLetter(reading) && !SpellsOtherLetters(e.pdf, reading)) {
            accept = true;
          } else if (e.pdf.length == 2 && e.pdf.text[0] == e.pdf.text[1] && DoubleQuoteOf(e.pdf.text[0]) != 0 &&
                     IsDoubleQuoteLike(reading)) {
            e.rec = KeepText(std::u16string(1, DoubleQuoteOf(e.pdf.text[0])));
            accept = true;
          }
          break;
        }
        // A code of the one-to-one pairs that spells the whole joined code where it stands makes the pairs right.
        if (accept) {
          const ccodp_matrix_row& pairRow = font.Table(kPairTable).RowOf(first.code);
          for (const auto& pair : pairRow.codes.items) {
            if (!first.code.view().starts_with(pair->code.view()) || !accept) continue;
            for (const int i : pair->occ) {
              std::u16string spelt;
              for (int k = i; k < PdfCount() && spelt.size() < first.code.length; ++k) spelt += Code(k).view();
              if (spelt == first.code.view()) {
                accept = false;
                break;
              }
            }
          }
        }
      }
      if (accept) {
        for (int i = lo + 1; i < hi; ++i) {
          first.occ.insert(first.occ.end(), items[i]->occ.begin(), items[i]->occ.end());
          items[i]->occ.clear();
        }
        first.decision = kTakeReading;
        DumpMarkGroup(*this, font, first);
        continue;
      }
      for (int i = lo; i < hi; ++i) {
        for (const int position : items[i]->occ) {
          for (int k = position, spelt = 0; k < PdfCount() && spelt < items[i]->code.length; ++k) {
            add_code_pair(font.Table(kLooseTable), {}, Code(k), k, false, {}, false);
            spelt += std::max<int>(Code(k).length, 1);
          }
        }
        items[i]->occ.clear();
      }
    }
  }
}

void codeconv::merge_size_table() {
  for (int k = 0; k < fonts_.size(); ++k) {
    ff& font = fonts_[k];
    for (ccodp_matrix_row& row : font.Table(kPairTable).rows) {
      for (int g = 0; g < row.GroupCount(); ++g) {
        ccodp& first = *GroupRecords(row, g)[0];
        if (first.occ.empty()) continue;
        ccodp_matrix_row& loose = font.Table(kLooseTable).RowOf(first.code);
        for (auto& record : loose.codes.items) {
          if (CompareCodeStrings(record->code, first.code) != 0) continue;
          first.occ.insert(first.occ.end(), record->occ.begin(), record->occ.end());
          record->occ.clear();
        }
      }
    }
  }
}

// ---- Rewriting the PDF letters ----

namespace {

// The pair-table entry that decides a code: the first record of its group.
ccodp* DecidingEntry(ff& font, const ccod& code) {
  ccodp_matrix_row& row = font.Table(kPairTable).RowOf(code);
  const int g = FindCodeGroup(row, code);
  return g >= 0 ? GroupRecords(row, g)[0].get() : nullptr;
}

ccodp* LooseEntry(ff& font, const ccod& code) {
  ccodp_matrix_row& row = font.Table(kLooseTable).RowOf(code);
  for (auto& record : row.codes.items) {
    if (CompareCodeStrings(record->code, code) == 0 && !record->occ.empty()) return record.get();
  }
  return nullptr;
}

}  // namespace

void codeconv::WriteLetterText(int i, std::u16string_view text, int error) {
  CVoteObj& letter = Pdf()[i];
  if (!text.empty() && text != Pdf().GetObjText(i)) {
    Pdf().ChgObjStr(i, text.data(), static_cast<int>(text.size()));
    letter.mergeFlags |= kObjTextRewritten;
  }
  if (error >= 0) SetError(letter, error);
  if (!sts_UseDisplayOrder) SetRightToLeft(i, text.empty() ? Pdf().GetObjText(i) : text);
}

// Whether recognition read the PDF word that holds letter i as the PDF writes it: the recognised letters whose centres
// stand in the word's place, near the word's partners, spell the word. The code analysis pairs a PDF letter with the
// recognised letters that its box links it to, and the recogniser's boxes of joined or stretched Arabic letters can
// stand a letter or a space off the ink: a letter of a word that both read alike then seems to read as its neighbour.
// Stretching strokes count on neither side, as recognition reads a stretched word unstretched.
bool codeconv::ReadAsWritten(int i) {
  int end = i;
  const int first = pdf_word_bounds(Pdf(), &end, kPdfWordsPlain);
  if (first >= end || !rec_) return false;
  const auto unstretched = [](std::u16string_view text) {
    std::u16string plain;
    for (const char16_t unit : text) {
      if (unit != kTatweel) plain += unit;
    }
    return plain;
  };
  const std::u16string written = NormalizeForCheck(unstretched(Pdf().GetRunText(first, end)));
  if (written.empty()) return false;
  int left = Pdf()[first].Left(), right = Pdf()[first].Right(), top = Pdf()[first].Top(),
      bottom = Pdf()[first].Bottom();
  int lowest = rec_->GetCount(), highest = -1;
  for (int k = first; k < end; ++k) {
    const CVoteObj& letter = Pdf()[k];
    left = std::min(left, letter.Left()), right = std::max(right, letter.Right());
    top = std::min(top, letter.Top()), bottom = std::max(bottom, letter.Bottom());
    for (const int r : RecPartners(k)) lowest = std::min(lowest, r), highest = std::max(highest, r);
  }
  if (highest < 0) return false;
  const int reach = end - first + 1;
  std::u16string read;
  for (int r = std::max(0, lowest - reach); r < std::min(rec_->GetCount(), highest + reach + 1); ++r) {
    const CVoteObj& letter = (*rec_)[r];
    const int centre = letter.Left() + letter.Width() / 2;
    if (rec_->IsSingleSpace(r) || centre < left || centre >= right || letter.Bottom() <= top || letter.Top() >= bottom)
      continue;
    read += rec_->GetObjText(r);
  }
  return NormalizeForCheck(unstretched(read)) == written;
}

// Right-to-left text keeps its letters marked so; anything else clears the mark.
void codeconv::SetRightToLeft(int i, std::u16string_view text) {
  bool rightToLeft = false;
  bool decided = false;
  for (auto unit = text.rbegin(); unit != text.rend(); ++unit) {
    const uint32_t cls = classifyUni(*unit);
    if ((cls & (kUniLetter | kUniDigit)) == 0) continue;
    const uint32_t script = cls & kUniScriptMask;
    if (script == kUniHebrew || (script == kUniArabic && (cls & kUniDigit) == 0)) {
      if (!decided) rightToLeft = true;
      decided = true;
      continue;
    }
    rightToLeft = false;
    decided = true;
    break;
  }
  CVoteObj& letter = Pdf()[i];
  letter.letter.layout =
      static_cast<uint16_t>(rightToLeft ? letter.letter.layout | POS_RTL : letter.letter.layout & ~POS_RTL);
}

void codeconv::apply_substitutions() {
  const bool correcting = mode_.Has(CHG_WRONGCHARS);
  std::vector<bool> handled(static_cast<size_t>(PdfCount()), false);
  for (int i = PdfCount() - 1; i >= 0; --i) {
    if (handled[i] || !OpenDifference(Pdf()[i])) continue;
    ff* font = FontOf(i);
    if (!font) continue;
    const ccod code = Code(i);
    ccodp* entry = DecidingEntry(*font, code);
    const bool positioned = entry && std::ranges::find(entry->occ, i) != entry->occ.end();
    if (entry && positioned) {
      const int tall =
          static_cast<int>(std::ranges::count_if(entry->occ, [&](int k) { return Pdf()[k].Height() > kTallLetter; }));
      const std::u16string pdfText = WrittenCodeText(entry->pdf.view(), font->Hkscs());
      std::u16string text;
      int error = -1;
      bool write = false;
      if (IsFinalStatus(font->status)) {
        if (correcting) {
          write = true;
          text = pdfText;
          if (font->status == kFontStandard14 || entry->pdf.view() == entry->rec.view()) {
            error = kSureError;
          } else if (entry->code.view() == entry->rec.view()) {
            error = kNearError;
          } else if (NamesNoCharacter(entry->pdf)) {
            // A font whose codes stand as they are still names no character with a control unit, as the
            // ligatures and dashes of a TeX font without a Unicode map: such a glyph is left to recognition, but
            // a bullet that the page shows is one, whatever letter recognition saw in the dot.
            ReadBulletAsSuch(*entry);
            const bool bullet = entry->rec.view() == u"\u2022";
            text = bullet ? entry->rec.view() : pdfText;
            error = bullet ? kNearError : kUntrustedLetter;
          } else {
            error = Holds(entry->pdf, kReplacement) ? kUntrustedLetter : kLooseError;
          }
        }
      } else if (correcting && entry->decision == kKeepPdfText) {
        write = true;
        text = pdfText;
        error = kSureError;
      } else if (correcting && entry->decision == kTakeReading &&
                 (tall > 0 || clearScan_ || font->nSpSr > 0 || TextMadeOfCodes(*font) ||
                  (Error(Pdf()[i]) & kStrangeErrorBits) != 0)) {
        write = true;
        text = WrittenCodeText(entry->rec.view(), font->Hkscs());
        error =
            (entry->flags & kPairSmallCapitals) || entry->code.view() == entry->rec.view() ? kSureError : kNearError;
      } else if (font->status == kFontIdentical) {
        const GroupChoice choice{*this, *font};
        if (!codes_equivalent(*font, entry->rec.view(), entry->pdf.view())) {
          if (entry->rec.view() == entry->pdf.view() || codes_lookalike(entry->rec.view(), entry->pdf.view())) {
            write = true;
            text = pdfText;
            error = kSureError;
          } else if (!codes_equivalent(*font, entry->code.view(), entry->pdf.view()) && IsText(entry->code.view()) &&
                     (entry->code.view() == entry->rec.view() || choice.CodeAccepted(*entry))) {
            // The glyph code takes the place of the PDF's text only where recognition reads it: the codes of a
            // subset font number its glyphs, and a kana that a Chinese reading misreads would become a "$".
            write = true;
            text = WrittenCodeText(entry->code.view(), font->Hkscs());
            error = entry->code.view() == entry->rec.view() ? kSureError : kNearError;
          }
        }
      } else if (font->status == kFontUndecided && correcting && Error(Pdf()[i]) < kUntrustedError) {
        write = true;
        text = pdfText;
        error = kLooseError;
      }
      for (const int k : entry->occ) {
        if (k < 0 || k >= PdfCount() || handled[k]) continue;
        handled[k] = true;
        CVoteObj& letter = Pdf()[k];
        // A code takes its reading from all the places where it stands; where recognition read the letter's word as
        // the PDF writes it, or read there only the letter beside it, the letter is right as it stands. A letter that
        // keeps its text, with no decision on its code, keeps it in the written form all the same: a presentation
        // form amid the nominal letters of its word is no letter of it ("الحﺰمة" for "الحزمة").
        if (write && !(entry->decision == kTakeReading && (ReadAsWritten(k) || ReadsNeighbour(k)))) {
          WriteLetterText(k, text, error);
        } else if (const std::u16string written = WrittenCodeText(Pdf().GetObjText(k), font->Hkscs());
                   written != Pdf().GetObjText(k)) {
          WriteLetterText(k, written, -1);
        }
        CloseDifference(letter);
        if (rec_) {
          for (const int p : RecPartners(k)) {
            if (rec_->GetObjText(p) == entry->rec.view()) ClearRecDoubt(p);
          }
        }
        if (write && (entry->flags & kPairSmallCapitals) && KeepsSmallCapital(entry->decision)) {
          letter.letter.style |= kSmallCapitalStyle;
        }
        if (write && ((entry->flags & kPairCarriedMark) ||
                      ((entry->flags & kPairSmallCapitals) && entry->decision == kTakeReading)))
          letter.letter.charInfo |= CHARINFO_PDF_SMALLCAPS;
      }
      continue;
    }
    if (ccodp* loose = font->status != kFontIdentical ? LooseEntry(*font, code) : nullptr) {
      // A glyph number states no character: the letter is left to what recognition reads in its place, as one that
      // names the replacement character is.
      const int error = TextMadeOfCodes(*font) || Holds(loose->pdf, kReplacement) || Holds(PdfText(i), kReplacement)
                            ? kUntrustedLetter
                            : kLooseError;
      // The letter itself is one of the code's places even where the entry's list left it out: had it been passed
      // over with the others handled, it would keep its text unnormalised, as a presentation form amid the nominal
      // letters of its word, and its difference open.
      std::vector<int> places = loose->occ;
      if (std::ranges::find(places, i) == places.end()) places.push_back(i);
      for (const int k : places) {
        if (k < 0 || k >= PdfCount() || handled[k]) continue;
        handled[k] = true;
        const std::u16string normal = WrittenCodeText(Pdf().GetObjText(k), font->Hkscs());
        WriteLetterText(k, normal, error);
        CloseDifference(Pdf()[k]);
      }
      continue;
    }
    handled[i] = true;
    CVoteObj& letter = Pdf()[i];
    const std::u16string_view own = Pdf().GetObjText(i);
    if ((letter.mergeFlags & (kObjOnlyPdfBadRec | kObjOnlyPdfSureFont)) || GoodWord(letter) || !AgreementSeen(i)) {
      if (correcting) WriteLetterText(i, WrittenCodeText(own, font->Hkscs()), -1);
    } else if ((mode_.Has(SET_REJECTCHARS) || correcting) && Error(letter) >= kUntrustedError) {
      RejectOrConfirm(i, *font);
    } else if (correcting && (Error(letter) & kConvertedErrorBits) != 0) {
      ConvertOneByteCode(i, *font);
    }
    CloseDifference(letter);
  }
}

// How high the ink of a text layer's capital that the recogniser read as its own small letter stands, at every place
// where one recognised letter partners it: as high as a capital above the PDF letter's base line (and, for a small
// letter that would hang below the line, sitting on it), or no higher than a small letter. Only small letters whose
// body stays at the x-height tell the two apart; a small letter with an ascender stands as high as its capital.
InkCase codeconv::InkCaseOfCapitalRead(const ccodp& e0) {
  if (!rec_ || !CapitalReadAsSmallLetter(e0)) return InkCase::kUnknown;
  const char16_t read = e0.rec.text[0];
  const bool descending = kDescendingSmallLetters.find(read) != std::u16string_view::npos;
  if (!descending && kShortSmallLetters.find(read) == std::u16string_view::npos) return InkCase::kUnknown;
  int capital = 0, small = 0;
  for (const int i : e0.occ) {
    const std::span<const int> partners = RecPartners(i);
    if (partners.size() != 1) continue;
    const LETTER& stated = Pdf()[i].letter;
    const LETTER& ink = (*rec_)[partners.front()].letter;
    const double em = stated.textSize * kEmPerTextSize;
    if (em <= 0) return InkCase::kUnknown;
    const bool tall = stated.baseLine - ink.top >= kLeastCapitalHeight * em;
    const bool onTheLine = !descending || ink.top + ink.height - stated.baseLine <= kBaseLineSlack * em;
    ++(tall && onTheLine ? capital : small);
  }
  if (capital > 0 && small == 0) return InkCase::kCapital;
  if (small > 0 && capital == 0) return InkCase::kSmall;
  return InkCase::kUnknown;
}

// Whether the text layer's capital, read as its own small letter, stands on the page as high as a capital: the glyph is
// the capital that the text layer names, and the recogniser read its case from the line's size alone, as beside the
// larger ideographs of a name ("JIN" read "JIn").
bool codeconv::CapitalStandsAtItsHeight(const ccodp& e0) { return InkCaseOfCapitalRead(e0) == InkCase::kCapital; }

// An untrusted letter: confirmed by its partners, or rejected.
void codeconv::RejectOrConfirm(int i, ff& font) {
  CVoteObj& letter = Pdf()[i];
  const std::u16string own(Pdf().GetObjText(i));
  std::u16string recognised;
  bool oneToOne = rec_ != nullptr;
  if (rec_) {
    for (const int p : RecPartners(i)) {
      recognised += rec_->GetObjText(p);
      oneToOne = oneToOne && PdfPartners(p).size() == 1;
    }
    oneToOne = oneToOne && !RecPartners(i).empty();
  }
  const std::u16string normal = NormalizedCodeText(own, font.Hkscs());
  if (oneToOne && recognised == own) {
    SetError(letter, kSureError);
  } else if (!recognised.empty() && normal == recognised) {
    WriteLetterText(i, WrittenCodeText(own, font.Hkscs()), kSureError);
  } else if (!recognised.empty() && own.size() + recognised.size() <= kLongestAligned &&
             std::ranges::count(AlignStrings(own, recognised, {}).a, kEditEqual) > 0) {
    WriteLetterText(i, WrittenCodeText(own, font.Hkscs()), kNearError);
  } else {
    if (mode_.Has(SET_REJECTCHARS)) {
      const char16_t rejected = kReplacement;
      Pdf().ChgObjStr(i, &rejected, 1);
      letter.mergeFlags |= kObjTextRewritten;
      letter.letter.fontFace = 0;
    }
    SetError(letter, kUntrustedLetter);
  }
}

// A one-byte code that the PDF could not map, read through the page's code page.
void codeconv::ConvertOneByteCode(int i, ff& font) {
  CVoteObj& letter = Pdf()[i];
  const ccod code = Code(i);
  const std::u16string_view own = Pdf().GetObjText(i);
  if (!own.empty() && std::ranges::all_of(own, IsPrivateUse) && code.length > 0) {
    WriteLetterText(i, code.view(), -1);
    return;
  }
  if (code.length == 1 &&
      ((code.text[0] >= 32 && code.text[0] <= 126) || (code.text[0] >= 160 && code.text[0] <= 255))) {
    WCHAR unicode = 0;
    if (!Failed(ChrConvCP2Unicode(codePage_, static_cast<uint8_t>(code.text[0]), &unicode)) && unicode >= 0x20) {
      WriteLetterText(
          i, WrittenCodeText(std::u16string_view(reinterpret_cast<const char16_t*>(&unicode), 1), font.Hkscs()),
          kNearError);
      return;
    }
  }
  if (mode_.Has(SET_REJECTCHARS)) {
    const char16_t rejected = kReplacement;
    Pdf().ChgObjStr(i, &rejected, 1);
    letter.mergeFlags |= kObjTextRewritten;
    letter.letter.fontFace = 0;
  }
  SetError(letter, kUntrustedLetter);
}

}  // namespace velmora
