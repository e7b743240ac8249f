/*
 * Picks the recognition engine for a zone and tells which languages the installed modules can
 * read. OcrGetZoneEngine settles the zone's engine and filling method, then turns to the default
 * engine, the page's script or the preference lists of EnginesFor. Presence is asked by module
 * slot, so SlotOf links engine numbers to modules. The language checks walk a table of groups
 * whose members share a module. The engine enumeration keeps its position between calls:
 * OcrGetFirstEngine sets it and OcrGetNextEngine moves it on.
 */
#include "engine/engine_choice.h"

#include <velmora/characters.h>

#include <algorithm>
#include <array>
#include <initializer_list>

#include "core/library_state.h"
#include "core/settings/keys/recognition.h"
#include "engine/module_store.h"
#include "engine/zoning_services.h"
#include "page/characters/page_scripts.h"
#include "support/log.h"
#include "text/languages/language_table.h"

namespace velmora {

INT_THRESHOLD langdetect_hebrew("_langdetect_hebrew", 0);
INT_THRESHOLD langdetect_thai("_langdetect_thai", 0);

namespace {

// One past the last engine number, so it cannot clash with a real engine; SlotOf answers INFO_API
// for it.
constexpr RECOGNITIONMODULE kNoEngine = RM_SIZE;

// The Cyrillic languages but Russian, which the third engine of the three-way vote does not read.
constexpr LANGUAGES kTwoWayLanguages[] = {LANG_SRB, LANG_MAC, LANG_MOL, LANG_BUL,
                                          LANG_BEL, LANG_UKR, LANG_CHE, LANG_KAB};

bool IsPresent(RECOGNITIONMODULE engine) { return IsModuleAvailable(SlotOf(engine)); }
RECOGNITIONMODULE DefaultEngine() { return sts_OcrMgrDefaultRecognitionModule.As<RECOGNITIONMODULE>(); }

// Both tests are needed: SlotOf gives INFO_API for numbers outside its table, so presence alone
// does not show that the engine reads `method`.
bool IsDefaultEngineFit(FILLINGMETHOD method) {
  return std::ranges::count(EnginesFor(method), DefaultEngine()) && IsPresent(DefaultEngine());
}

RECOGNITIONMODULE FirstPresent(std::span<const RECOGNITIONMODULE> engines, RECOGNITIONMODULE otherwise = kNoEngine) {
  const auto found = std::ranges::find_if(engines, IsPresent);
  return found == engines.end() ? otherwise : *found;
}

// Whether the host has enabled characters that only the more flexible engines can be told of.
bool HasSpecialCharacterSet() {
  WCHAR text[2] = {};
  // Only the first character is looked at, to tell an empty string from a filled one.
  ChrGetLanguagesplus(text, sizeof text);
  if (text[0]) return true;
  CHR_FILTER filter = FILTER_ALL;
  ChrGetEnachrs(&filter);
  // FILTER_DIGIT, FILTER_ALPHA and FILTER_ALL count as ordinary and other filters as special;
  // FILTER_NUMBERS alone leaves the answer to the text fetched below.
  if (filter != FILTER_NUMBERS) return filter != FILTER_DIGIT && filter != FILTER_ALPHA && filter != FILTER_ALL;
  ChrGetEnabledplus(text, sizeof text);
  return text[0] != 0;
}

RECOGNITIONMODULE PlainTextEngine(const CPage& page) {
  enum : unsigned { kTindral = 1, kVrb = 2, kZem = 4, kZelto = 8 };
  // Indexed by the sum of the bits above. Tindral, Vrb and Zem make 1 + 2 + 4 = 7, the three-way
  // vote; Tindral and Zelto make 1 + 8 = 9, the two-way one.
  static constexpr RECOGNITIONMODULE kByPresence[16] = {
      kNoEngine,       RM_PLIXFONT_TND,    RM_PLIXFONT_VRB, RM_PLIXFONT_TND,     //
      RM_PLIXFONT_ZEM, RM_PLIXFONT_ZEM,    RM_PLIXFONT_VRB, RM_PLIXFONT_ULTO3W,  //
      RM_PLIXFONT_ZLT, RM_PLIXFONT_ULTO2W, RM_PLIXFONT_ZLT, RM_PLIXFONT_ULTO2W,  //
      RM_PLIXFONT_ZLT, RM_PLIXFONT_ULTO3W, RM_PLIXFONT_ZLT, RM_PLIXFONT_ULTO3W};
  const auto bit = [](KRECMODULES slot, unsigned value) { return IsModuleAvailable(slot) ? value : 0; };
  const unsigned present = bit(INFO_TND, kTindral) | bit(INFO_VRB, kVrb) | bit(INFO_ZEM, kZem) | bit(INFO_WYST, kZelto);

  const RECOGNITIONMODULE best = kByPresence[present];
  // For single engines, special characters leave only Zem and Zelto to choose from: 5 is masked to
  // 4 and stays RM_PLIXFONT_ZEM, but 3 is masked to 0 and turns RM_PLIXFONT_TND into kNoEngine.
  if (best != RM_PLIXFONT_ULTO2W && best != RM_PLIXFONT_ULTO3W) {
    return HasSpecialCharacterSet() ? kByPresence[present & (kZem | kZelto)] : best;
  }
  // Every table entry that holds a vote has the Tindral bit in its index, so that module is known
  // to be present here.
  if (is_PreferFast_fastest()) return RM_PLIXFONT_TND;
  const bool two_way = std::ranges::any_of(kTwoWayLanguages, [&](LANGUAGES l) { return IsLanguageEnabled(page, l); });
  // The three-way vote needs sts_PreferAccurateEngine and none of the two-way languages enabled on
  // the page.
  return two_way || !sts_PreferAccurateEngine ? RM_PLIXFONT_ULTO2W : best;
}

RECOGNITIONMODULE AutomaticEngine(const CPage& page) {
  // The page's script comes before the settings: CJK, Thai and Hebrew pages ignore the default
  // engine, and Arabic ones heed it only when it is RM_ASIAN and present.
  if (GetPageAsianKind(page) == AsianKind::kCjk) return RM_ASIAN;
  if (IsThaiOrHebrewPage(page)) return RM_YOD;
  if (IsArabicPage(page)) return DefaultEngine() == RM_ASIAN && IsPresent(RM_ASIAN) ? RM_ASIAN : RM_ARABIC;
  return IsDefaultEngineFit(FM_PLIXFONT) ? DefaultEngine() : PlainTextEngine(page);
}

// Keeps the automatic choice if it can read dots, else takes RM_DOT or RM_PLIXFONT_VRB, whichever
// is present first. With neither, the automatic choice stands, so RM_PLIXFONT_TND may still be
// returned.
RECOGNITIONMODULE DotMatrixEngine(const CPage& page) {
  const RECOGNITIONMODULE engine = AutomaticEngine(page);
  const bool reads_dots =
      engine == RM_YOD || engine == RM_PLIXFONT_ULTO2W || engine == RM_PLIXFONT_ULTO3W || engine == RM_ASIAN;
  return reads_dots ? engine : FirstPresent(EnginesFor(FM_DRAFTDOT9), engine);
}

// The languages that one module reads, in the order in which they are checked. The Latin group is every language
// from English to Zulu.
struct ModuleGroup {
  // A view only; the arrays below have static storage and so outlive the table.
  std::span<const LANGUAGES> members;
  KRECMODULES module;
};
constexpr LANGUAGES kThai[] = {LANG_THA}, kHebrew[] = {LANG_HEB}, kVietnamese[] = {LANG_VIE}, kArabic[] = {LANG_ARA};
constexpr LANGUAGES kCjk[] = {LANG_JPN, LANG_KRN, LANG_CHS, LANG_CHT};
// Each index holds the language of the same number, hence the size of LANG_ZUL + 1.
constexpr auto kLatin = [] {
  std::array<LANGUAGES, LANG_ZUL + 1> latin{};
  for (int language = LANG_ENG; language <= LANG_ZUL; ++language) latin[language] = static_cast<LANGUAGES>(language);
  return latin;
}();
constexpr ModuleGroup kModuleGroups[] = {{kThai, INFO_YOD},   {kHebrew, INFO_YOD}, {kVietnamese, INFO_ZEM},
                                         {kArabic, INFO_ARA}, {kCjk, INFO_ASN},    {kLatin, INFO_TND}};

// Checks each group that the languages concern against its module. With `readable`, every language whose module is
// missing is cleared there and the check goes on; without, the first missing module ends it. `single` ends it at the
// first language whose module is there.
bool CheckLanguageGroups(const LANG_ENA languages, LANG_ENA readable, bool single) {
  Trace(LogModule::kRecognition, "IsLangSetValid");
  // The caller may pass one array as both; it is then edited in place, which is harmless because a
  // language is cleared only after it was tested.
  if (readable && readable != languages) std::copy_n(languages, LANG_SIZE, readable);
  bool valid = true;
  for (size_t group = 0; group < std::size(kModuleGroups); ++group) {
    const KRECMODULES module = kModuleGroups[group].module;
    for (const LANGUAGES language : kModuleGroups[group].members) {
      if (!languages[language]) continue;
      // A module that is installed but failed to start counts as missing too.
      if (ModuleInfoOf(module).InitError != REC_OK) {
        Trace(LogModule::kRecognition, "%i/%i: Module %d Missing!", static_cast<int>(group), language, module);
        if (!readable) return false;
        readable[language] = 0;
        valid = false;
        continue;
      }
      Trace(LogModule::kRecognition, "%i/%i: Module %d OK", static_cast<int>(group), language, module);
      if (single) return true;
      // The rest of the group shares this module, so one success settles them all. With English
      // and Japanese enabled and only INFO_ASN missing, `readable` loses Japanese, keeps English,
      // and the result is false.
      break;
    }
  }
  // Languages in none of the groups are never tested, so a set made only of them is valid.
  return valid;
}

// The library-wide position of the engine enumeration: only one runs at a time.
struct EngineEnumeration {
  FILLINGMETHOD method = FM_DEFAULT;
  size_t next = 0;
};
EngineEnumeration engine_enumeration;

// The languages whose pages are turned by the shapes of their letters.
template <class IsEnabled>
bool AnyToldByShape(IsEnabled enabled) {
  // Takes a predicate so that both the settings and a page can be asked. Hebrew and Thai count
  // only while their tunables, 0 by default, are set.
  return std::ranges::any_of(std::initializer_list<LANGUAGES>{LANG_JPN, LANG_CHS, LANG_CHT, LANG_KRN, LANG_ARA},
                             enabled) ||
         (langdetect_hebrew && enabled(LANG_HEB)) || (langdetect_thai && enabled(LANG_THA));
}

}  // namespace

// The lists are static, so the returned span stays valid. Their order decides which engine
// FirstPresent takes; a method without a list, such as FM_DEFAULT or FM_AUTO_HAND, gets an empty
// span.
std::span<const RECOGNITIONMODULE> EnginesFor(FILLINGMETHOD method) {
  using List = RECOGNITIONMODULE[];
  static constexpr List kPrint = {RM_PLIXFONT_ULTO3W,
                                  RM_PLIXFONT_ULTO2W,
                                  RM_PLIXFONT_ZEM,
                                  RM_PLIXFONT_TND,
                                  RM_PLIXFONT_VRB,
                                  RM_PLIXFONT_ZLT,
                                  RM_YOD,
                                  RM_DOT,
                                  RM_MAT,
                                  RM_ASIAN,
                                  RM_ARABIC};
  static constexpr List kOcrFonts = {RM_PLIXFONT_ZEM,    RM_PLIXFONT_VRB,    RM_MAT,         RM_YOD,
                                     RM_PLIXFONT_ULTO3W, RM_PLIXFONT_ULTO2W, RM_PLIXFONT_TND};
  static constexpr List kDot9 = {RM_DOT, RM_PLIXFONT_VRB};
  static constexpr List kDot24 = {RM_PLIXFONT_VRB, RM_PLIXFONT_ZEM};
  // OcrGetZoneEngine takes the first two by position, so the engine that reads only on request
  // must stay behind them.
  static constexpr List kBarcodes = {RM_BAR, RM_RESERVED_P, RM_BAR_ASPOSE};
  static constexpr List kMarks = {RM_OMR};
  static constexpr List kHandprint = {RM_YOD, RM_HNR};
  static constexpr List kBraille = {RM_BRA};
  static constexpr List kCheques = {RM_MAT, RM_YOD};
  static constexpr List kDigits = {RM_MAT};
  static constexpr List kAsian = {RM_ASIAN, RM_ARABIC};
  switch (method) {
    case FM_PLIXFONT: return kPrint;
    case FM_OCRA:
    case FM_OCRB: return kOcrFonts;
    case FM_DRAFTDOT9: return kDot9;
    case FM_DRAFDOT24: return kDot24;
    case FM_BARCODE:
    case FM_BARCODE2D: return kBarcodes;
    case FM_OMR: return kMarks;
    case FM_HANDPRINT: return kHandprint;
    case FM_BRAILLE: return kBraille;
    case FM_MICR:
    case FM_CMC7: return kCheques;
    case FM_DOTDIGIT:
    case FM_DASHDIGIT: return kDigits;
    case FM_ASIAN: return kAsian;
    default: return {};
  }
}

std::vector<FILLINGMETHOD> OcrGetFMs(RECOGNITIONMODULE engine) {
  if (engine == RM_AUTO) return {sts_OcrMgrDefaultFillingMethod.As<FILLINGMETHOD>()};
  const OModule* wrapper = ModuleStore().WrapperOf(engine);
  if (!wrapper) return {};
  return {wrapper->GetFMs().begin(), wrapper->GetFMs().end()};
}

KRECMODULES SlotOf(RECOGNITIONMODULE engine) {
  // Indexed by engine number, so the order must follow RECOGNITIONMODULE. An engine added to the
  // enumeration without an entry here would compile and silently get the slot numbered 0.
  static constexpr KRECMODULES kSlots[RM_SIZE] = {
      INFO_API, INFO_VRB,        INFO_ZEM,    INFO_DOT, INFO_BAR,    INFO_OMR, INFO_HNR,  INFO_YOD, INFO_API,
      INFO_MAT, INFO_RESERVED_P, INFO_ULTO2W, INFO_TND, INFO_ULTO3W, INFO_ASN, INFO_WYST, INFO_ASP, INFO_ARA};
  return engine >= 0 && engine < RM_SIZE ? kSlots[engine] : INFO_API;
}

RECOGNITIONMODULE OcrGetZoneEngine(const CPage& page, const ZONE& zone) {
  if (zone.type == ZT_GRAPHIC || zone.type == ZT_LEFTTEXT || zone.type == ZT_RIGHTTEXT) return kNoEngine;
  // An engine set on the zone wins over everything below, without a check that it is present.
  if (zone.rm != RM_AUTO) return zone.rm;

  // The setting may itself be FM_DEFAULT, which is why the switch still handles that value.
  const FILLINGMETHOD method = zone.fm == FM_DEFAULT ? sts_OcrMgrDefaultFillingMethod.As<FILLINGMETHOD>() : zone.fm;
  switch (method) {
    case FM_DEFAULT:
    case FM_PLIXFONT:
    case FM_DRAFDOT24:
    case FM_AUTO_HAND: return AutomaticEngine(page);
    case FM_DRAFTDOT9: return DotMatrixEngine(page);
    case FM_BARCODE:
    case FM_BARCODE2D:  // the last of their engines reads only on request
      // The default engine is matched against the whole list, so RM_BAR_ASPOSE is used when the
      // settings name it, but never as a fallback.
      return IsDefaultEngineFit(method) ? DefaultEngine() : FirstPresent(EnginesFor(method).first(2));
    default: return IsDefaultEngineFit(method) ? DefaultEngine() : FirstPresent(EnginesFor(method));
  }
}

bool IsLangSetValid(const LANG_ENA languages, LANG_ENA readable) {
  if (languages) return CheckLanguageGroups(languages, readable, false);
  LANG_ENA current = {};
  ChrGetLanguages(current);
  return CheckLanguageGroups(current, readable, false);
}

bool IsLangSetValid(LANGUAGES language) {
  LANG_ENA one = {};
  // Numbers outside the array pass as valid, and must be turned away before they are used as an
  // index.
  if (language < 0 || language >= LANG_SIZE) return true;
  one[language] = 1;
  return CheckLanguageGroups(one, nullptr, true);
}

bool OcrManageLanguages(LANGUAGES language) { return IsLangSetValid(language); }

RECOGNITIONMODULE OcrGetFirstEngine(FILLINGMETHOD method) {
  engine_enumeration = {method, 0};
  return OcrGetNextEngine();
}

RECOGNITIONMODULE OcrGetNextEngine() {
  const std::span<const RECOGNITIONMODULE> engines = EnginesFor(engine_enumeration.method);
  // The position stops at the end of the list, so further calls keep returning kNoEngine until
  // OcrGetFirstEngine starts anew.
  return engine_enumeration.next < engines.size() ? engines[engine_enumeration.next++] : kNoEngine;
}

bool is_PreferFast_fastest() { return sts_PreferFastEngine && sts_EmbeddedEngine; }

bool IsLatinLanguageEnabled(const LANG_ENA languages) {
  for (int language = 0; language < LANG_SIZE; ++language) {
    // & binds tighter than &&, so this tests the script bit of an enabled language.
    if (languages[language] && LanguageRows()[language].script & SCRIPT_LATIN) return true;
  }
  return false;
}

bool IsNonLatinLanguageSet() {
  LANG_ENA languages = {};
  ChrGetLanguages(languages);
  const auto enabled = [&](LANGUAGES language) { return languages[language] != 0; };
  // Russian is named apart because kTwoWayLanguages leaves it out.
  return AnyToldByShape(enabled) || enabled(LANG_GRE) || enabled(LANG_RUS) ||
         std::ranges::any_of(kTwoWayLanguages, enabled);
}

// Arabic counts here as well, through AnyToldByShape; the page's own languages are asked, not the
// settings.
bool IsAsianPageForPreprocess(const CPage& page) {
  return AnyToldByShape([&](LANGUAGES language) { return IsLanguageEnabled(page, language); });
}

}  // namespace velmora
