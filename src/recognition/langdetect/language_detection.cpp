/*
 * Detects the script of a page, up to two languages and the direction of its text.
 * DetectPageLanguage takes the script from glyph shapes or a PDF text layer, or from the flags of
 * an earlier detection, and from level 2 on refines it by spelling. When that gives no answer it
 * falls back on the languages remembered for the caller's settings collection, a store that
 * threads share under a lock. The entry points that work by shape alone use neither spelling nor
 * that memory. InstallLanguageDetection makes the full detection reachable through a port.
 */
#include "recognition/langdetect/language_detection.h"

#include <velmora/errors.h>

#include <mutex>

#include "core/library_state.h"
#include "core/settings/keys/language.h"
#include "core/settings/keys/times.h"
#include "engine/engine_choice.h"
#include "page/characters/page_languages.h"
#include "page/page.h"
#include "page/page_ref.h"
#include "page/ports.h"
#include "recognition/langdetect/pdf_text_scripts.h"
#include "recognition/langdetect/shape_pass.h"
#include "recognition/langdetect/spell_detection.h"
#include "support/error.h"
#include "support/settings/collection.h"
#include "text/languages/language_table.h"

namespace velmora {

// DetectPageLanguage leaves its latest outcome in these four: the two languages, whether they were
// inherited from an earlier page, and the direction, which is set only by a first detection.
INT_THRESHOLD info_rotation_detected_lang("_Info_rotation_detected_lang", 0);
INT_THRESHOLD info_rotation_detected_lang2("_Info_rotation_detected_lang2", 0);
INT_THRESHOLD info_rotation_detected_inherited("_Info_rotation_detected_inherited", 0);
INT_THRESHOLD info_rotation_detected_dir("_Info_rotation_detected_dir", 0);

namespace {

// One past the last language, and not LANG_NO: a caller has to test for it before using the result
// as an index.
constexpr int kNoLanguageInGroup = LANG_SIZE;

// What an earlier page of a settings collection was found to be written in. Kept per collection, so that the pages
// of one job do not take the languages of another's; a copy of a collection starts with what its source knew.
struct RememberedLanguages {
  int language = LANG_ENG;
  int second_language = LANG_NO;
  int latin_language = LANG_ENG;  // of the last page whose shapes were Latin
  int latin_second_language = LANG_NO;
};
constinit SessionSlot<RememberedLanguages, OnCopy::kInherit> remembered_languages;
// Pages of one collection may be detected on several threads at once.
std::mutex remembered_lock;

// Returns a copy made under the lock, so that the caller can go on without holding it. A
// collection with nothing stored gives the defaults, English and no second language.
RememberedLanguages RememberedOf(int sid) {
  const std::scoped_lock lock(remembered_lock);
  const RememberedLanguages* data = remembered_languages.In(sid);
  return data ? *data : RememberedLanguages{};
}

void Remember(int sid, int language, int second_language, bool latin_page) {
  const std::scoped_lock lock(remembered_lock);
  RememberedLanguages* data = remembered_languages.In(sid);
  if (!data) return;
  data->language = language;
  data->second_language = second_language;
  // Other scripts leave the Latin pair alone: after a French page and then a Russian one,
  // `language` is Russian and `latin_language` is still French.
  if (latin_page) {
    data->latin_language = language;
    data->latin_second_language = second_language;
  }
}

int ScriptMaskOf(const LANG_ENA candidates) {
  int mask = 0;
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (candidates[language]) mask |= LanguageRows()[language].script;
  }
  return mask;
}

int FirstEnabled(const LANG_ENA enabled) {
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (enabled[language] == 1) return language;
  }
  return LANG_NO;
}

// The remembered pair, with what has been disabled since replaced.
void CheckedRememberedPair(const RememberedLanguages& remembered, bool latin_page, const LANG_ENA enabled,
                           int* language, int* second_language) {
  *language = latin_page ? remembered.latin_language : remembered.language;
  *second_language = latin_page ? remembered.latin_second_language : remembered.second_language;
  // A disabled first language takes its partner with it, and a replacement is looked for among the
  // enabled ones. If only the second is disabled, the first stays.
  if (!IsLanguage(*language) || !enabled[*language]) {
    *second_language = LANG_NO;
    if (latin_page) {
      const int first = GetFirstEnabledLangFromScript(enabled, SCRIPT_LATIN);
      *language = first == kNoLanguageInGroup ? LANG_NO : first;
    } else {
      *language = FirstEnabled(enabled);
      // Table order may put another Cyrillic language first; Russian is preferred when it is
      // enabled.
      if (IsLanguage(*language) && LanguageRows()[*language].script == SCRIPT_CYRILLIC && enabled[LANG_RUS]) {
        *language = LANG_RUS;
      }
    }
  } else if (*second_language != LANG_NO && (!IsLanguage(*second_language) || !enabled[*second_language])) {
    *second_language = LANG_NO;
  }
}

// The script that an earlier detection left in the page's language flags.
void ScriptOfPageFlags(const CPage& page, int* shape, int* second_shape) {
  *shape = *second_shape = LANG_NO;
  const int* flags = page.GetEnabledLanguages();
  if (!flags) return;
  // LANG_ENG stands for the Latin script as a whole here, whichever Latin language is enabled.
  if (IsLatinLanguageEnabled(flags)) {
    *shape = LANG_ENG;
  } else {
    // The order decides when several flags are set, as the loop stops at the first.
    for (const int language : {LANG_GRE, LANG_RUS, LANG_ARA, LANG_HEB, LANG_THA, LANG_JPN, LANG_KRN, LANG_CHS}) {
      if (flags[language]) {
        *shape = language;
        break;
      }
    }
  }
  // Traditional Chinese becomes the first answer only when there is no other. Flags for both
  // variants give LANG_CHS with LANG_CHT second; the traditional flag alone gives LANG_CHT and no
  // second.
  if (flags[LANG_CHT]) (*shape == LANG_NO ? *shape : *second_shape) = LANG_CHT;
}

// The first enabled Asian candidate, which stands for an undecided Asian answer where a language is needed.
int FirstAsianCandidate(const LANG_ENA enabled) {
  for (const int language : {LANG_CHS, LANG_CHT, LANG_JPN, LANG_KRN}) {
    if (enabled[language]) return language;
  }
  return LANG_NO;
}

// Writes the language selection back at the end of its scope, so that the shape detection inside
// cannot leave it changed.
struct LanguageSelectionGuard {
  LanguageSelectionGuard() : saved(LanguagesOfSettings()) {}
  ~LanguageSelectionGuard() { sts_Languages = std::span<const int>(saved); }
  std::array<int, LANG_SIZE> saved;
};

// Collects the statistics of the text layer and gives the page its flag back on every way out,
// early returns included. It has to live as long as `stats` is in use.
class PdfStatsScope {
 public:
  explicit PdfStatsScope(CPage& page) : page_(page) { CollectPdfTextScriptStats(stats, page); }
  ~PdfStatsScope() { RestorePdfPreprocFlag(stats, page_); }
  PdfStatsScope(const PdfStatsScope&) = delete;
  PdfStatsScope& operator=(const PdfStatsScope&) = delete;
  PdfTextScriptStats stats;

 private:
  CPage& page_;
};

// The first detection of a page: its glyphs, or its text layer and, when that does not decide, its glyphs.
RECERR DetectScriptFirstTime(CPage& page, int& level, std::unique_ptr<CPage>& detection_page, PdfStatsScope& pdf,
                             int* shape, int* second_shape, IMG_ROTATE* direction, RECERR& status) {
  RECERR shape_code = REC_OK;
  // A second round follows only when the text layer of a textual PDF was undecided. The flag set
  // at the end makes that round look at the image.
  for (;;) {
    if (level > 0 && !page.isTextualPdf()) {
      // Without a detection page the shapes are still tried, but the status now says default and
      // the level rises to 2. `level` is a reference, so the caller sees the change.
      if (Failed(MakeShapeDetectPage(page, level, DetectImage::kCleanCopy, detection_page))) {
        status = LANGDET_DEFAULT_WARN;
        level = 2;
      }
    }
    // Level 0 asks for no detection; the caller then uses the page's flags.
    if (level < 1) return shape_code;
    std::array<int, LANG_SIZE> candidates = LanguagesOfSettings();
    if (!langdetect_hebrew) candidates[LANG_HEB] = 0;
    {
      const LanguageSelectionGuard selection;
      shape_code = DetectScriptByShape(page, shape, second_shape, direction, detection_page.get(), candidates.data(),
                                       ScriptMaskOf(candidates.data()), false, pdf.stats);
    }
    if (shape_code != CHR_MULTIPLELANGUAGES_WARN || !page.isTextualPdf()) return shape_code;
    // The text layer did not decide: look at the image instead, and give the layer back afterwards.
    pdf.stats.text_layer_switched_off = true;
    // Must be read before the flag is set below, or the page's former state would be lost.
    pdf.stats.former_ignore_flag = page.GetPreprocFlags(Preproc::kIgnorePdfText) != 0;
    page.SetPreprocFlags(Preproc::kIgnorePdfText, Preproc::kIgnorePdfText);
  }
}

}  // namespace

// Goes by table order and counts an entry only when it is exactly 1.
int GetFirstEnabledLangFromScript(const LANG_ENA enabled, SCRIPT_GROUP group) {
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (enabled[language] == 1 && LanguageRows()[language].script == group) return language;
  }
  return kNoLanguageInGroup;
}

int GetPrevDetectedLang() { return RememberedOf(RmGetSID()).language; }

void GetPrevDetectedLangs(bool latin_page, int* language, int* second_language) {
  const std::array<int, LANG_SIZE> enabled = LanguagesOfSettings();
  CheckedRememberedPair(RememberedOf(RmGetSID()), latin_page, enabled.data(), language, second_language);
}

RECERR DetectPageLanguage(CPage& page, int level, DetectedLanguage& detected) {
  // Taken before the temporary collection opens, because the memory belongs to the caller's
  // collection and has to outlast this call.
  const int caller_sid = RmGetSID();
  const TemporaryCollection collection;
  const TimedStep timed(sts_TimesLangDetect);
  if (!LibraryStarted()) return API_NOTINIT_ERR;

  const PAGELANGINFO* info = page.GetLangInfo();
  // 0 means that the page has not been through a detection yet.
  const int level_done = info ? static_cast<int>(info->language_mode) : 0;
  RECERR status = page.GetLanguageStatus();
  PdfStatsScope pdf(page);

  int shape = LANG_NO, second_shape = LANG_NO, answer = LANG_NO, second_answer = LANG_NO;
  RECERR shape_code = REC_OK;
  IMG_ROTATE direction = ROT_AUTO;
  std::unique_ptr<CPage> detection_page;
  bool use_page_flags = false;

  // An earlier detection already left the script in the page's flags, so the shapes are not
  // examined again. The detection page made here serves the spelling pass. If it cannot be made,
  // `shape` stays LANG_NO and the remembered languages answer.
  if (level_done > 0) {
    if (level > 0 && !page.isTextualPdf() &&
        Failed(shape_code = MakeShapeDetectPage(page, level, DetectImage::kMapped, detection_page))) {
      level = 2;
    } else {
      shape_code = REC_OK;
      use_page_flags = true;
    }
  } else {
    shape_code = DetectScriptFirstTime(page, level, detection_page, pdf, &shape, &second_shape, &direction, status);
    // Tested after the call, which may have raised the level.
    if (level < 1) {
      use_page_flags = true;
    } else {
      info_rotation_detected_dir = direction;
      answer = shape;
      second_answer = second_shape;
    }
  }
  if (use_page_flags) {
    // Flags that came from a default are no finding; `shape` then stays LANG_NO, which leads to
    // the remembered languages.
    if (status != LANGDET_DEFAULT_WARN) ScriptOfPageFlags(page, &shape, &second_shape);
    answer = shape;
    second_answer = second_shape;
  }

  // Spelling needs a known script and is skipped when an earlier detection already reached level
  // 2. A page done at level 1 and now asked for at level 2 takes its script from the flags and
  // comes through here.
  if (shape != LANG_NO && level_done <= 1 && level >= 2 && shape_code == REC_OK) {
    if (!LibraryStarted()) return API_NOTINIT_ERR;
    const TimedStep spell_timed(sts_TimesLangDetectSpell);
    // A textual PDF is read from the page itself, and so is a page for which no detection page
    // exists.
    CPage& read = page.isTextualPdf() || !detection_page ? page : *detection_page;
    DetectLanguageUsingSpell(read, &answer, &second_answer, pdf.stats);
    // Only answers that passed through spelling are remembered. A shape of LANG_ENG marks the page
    // as Latin, so its pair is also kept as the Latin one.
    if (answer != LANG_NO) Remember(caller_sid, answer, second_answer, shape == LANG_ENG);
  }

  info_rotation_detected_lang = answer;
  info_rotation_detected_lang2 = second_answer;
  info_rotation_detected_inherited = 0;
  detected.level = level;
  detected.direction = direction;
  RECERR result = REC_OK;
  const std::array<int, LANG_SIZE> enabled = LanguagesOfSettings();
  // Both are needed: a script whose language stayed open also falls back on the remembered pair,
  // and the result then warns that it is a default.
  if (shape != LANG_NO && answer != LANG_NO) {
    detected.language = answer;
    detected.second_language = second_answer;
  } else {
    CheckedRememberedPair(RememberedOf(caller_sid), shape != LANG_NO, enabled.data(), &detected.language,
                          &detected.second_language);
    if (shape == LANG_NO) detected.level = 2;
    info_rotation_detected_inherited = 1;
    result = LANGDET_DEFAULT_WARN;
  }
  // The undecided-Asian answer is no language; the caller indexes a table of languages with it.
  if (detected.language == kUndecidedAsian) detected.language = FirstAsianCandidate(enabled.data());
  // Ends the chain of fallbacks: the first language is now valid as an index, while the second may
  // still be LANG_NO. An undecided Asian answer with no Asian language enabled becomes English
  // here.
  if (!IsLanguage(detected.language)) detected.language = LANG_ENG;
  if (!IsLanguage(detected.second_language)) detected.second_language = LANG_NO;
  return result;
}

RECERR DetectPageLanguage(HPAGE handle, int level, int* language, int* second_language, IMG_ROTATE* direction,
                          int* level_reached) {
  if (!LibraryStarted()) return API_NOTINIT_ERR;
  const CPageRef page(handle);
  if (!page) return SetError(PAGE_HANDLE_ERR);
  DetectedLanguage detected;
  const RECERR result = DetectPageLanguage(*page, level, detected);
  // A default warning passes and its languages are written; after a failure the outputs keep their
  // values. Null outputs are skipped.
  if (Failed(result)) return result;
  if (language) *language = detected.language;
  if (second_language) *second_language = detected.second_language;
  if (direction) *direction = detected.direction;
  if (level_reached) *level_reached = detected.level;
  return result;
}

// Unlike the overload that takes a handle, this one writes through `language` without a test, so
// it must not be null. If the detection page cannot be made, the second language and the direction
// stay as the caller set them.
RECERR DetectPageLanguageByShape(CPage& page, int* language, int* second_language, IMG_ROTATE* direction,
                                 const LANG_ENA candidates, bool decision_flag) {
  const TemporaryCollection collection;
  const TimedStep timed(sts_TimesLangDetect);
  if (!LibraryStarted()) return API_NOTINIT_ERR;
  const PdfStatsScope pdf(page);
  *language = LANG_NO;
  std::unique_ptr<CPage> detection_page;
  const RECERR made = MakeShapeDetectPage(page, 1, DetectImage::kCleanCopy, detection_page);
  if (Failed(made)) return made;
  return DetectScriptByShape(page, language, second_language, direction, detection_page.get(), candidates,
                             ScriptMaskOf(candidates), decision_flag, pdf.stats);
}

RECERR DetectPageAsianScript(CPage& page, int* language, IMG_ROTATE* direction) {
  std::array<int, LANG_SIZE> candidates = LanguagesOfSettings();
  // English is added whatever the settings say, so that a page in Latin script has an answer of
  // its own.
  candidates[LANG_ENG] = 1;
  // Has to read the Traditional entry before the next line clears it. Chinese is represented by
  // LANG_CHS alone: settings with Japanese and Traditional Chinese give the candidates English,
  // Japanese and Simplified Chinese.
  if (candidates[LANG_JPN] || candidates[LANG_KRN] || candidates[LANG_CHT]) candidates[LANG_CHS] = 1;
  candidates[LANG_CHT] = 0;
  int second_language = LANG_NO;
  return DetectPageLanguageByShape(page, language, &second_language, direction, candidates.data(), true);
}

// The candidates are fixed and do not depend on the enabled languages.
RECERR OcrSuggestAsianLanguage(CPage& page, LANGUAGES* language) {
  std::array<int, LANG_SIZE> candidates{};
  for (const int candidate : {LANG_ENG, LANG_JPN, LANG_CHS, LANG_CHT, LANG_KRN}) candidates[candidate] = 1;
  int found = LANG_NO, second = LANG_NO;
  IMG_ROTATE direction = ROT_AUTO;
  RETURN_IF_FAILED(DetectPageLanguageByShape(page, &found, &second, &direction, candidates.data(), false));
  *language = IsLanguage(found) ? static_cast<LANGUAGES>(found) : LANG_AUTO;
  // Shapes that fit both variants give a warning, yet `language` still holds the one that was
  // named first.
  const bool either_chinese = (found == LANG_CHS && second == LANG_CHT) || (found == LANG_CHT && second == LANG_CHS);
  return either_chinese ? LANGDET_DEFAULT_WARN : REC_OK;
}

namespace {

// Adapts the detection to the port. The level in `result` is both the request and the level
// reached, and a failure leaves `result` as it came.
class PageLanguageDetection final : public LanguageDetectionPort {
  RECERR DetectPageLanguage(CPage& page, Result& result) const override {
    DetectedLanguage detected;
    // Needs the qualified name, because the member function hides the one of the namespace.
    const RECERR status = velmora::DetectPageLanguage(page, result.level, detected);
    if (Failed(status)) return status;
    result.first = static_cast<LANGUAGES>(detected.language);
    result.second = static_cast<LANGUAGES>(detected.second_language);
    result.orientation = detected.direction;
    result.level = detected.level;
    return status;
  }
};

}  // namespace

void InstallLanguageDetection() {
  // Static, because the port keeps a pointer to it after this function has returned.
  static constexpr PageLanguageDetection detection;
  InstalledPagePorts().language_detection = &detection;
}

}  // namespace velmora
