#include "recognition/langdetect/spell_detection.h"

#include <velmora/characters.h>
#include <velmora/errors.h>
#include <velmora/spell_check.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "core/library_state.h"
#include "core/log_scope.h"
#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "imagefile/saving.h"
#include "page/characters/page_characters.h"
#include "page/characters/page_languages.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/zone.h"
#include "recognition/combined/combined_engines.h"
#include "recognition/dumps.h"
#include "recognition/langdetect/pdf_text_scripts.h"
#include "recognition/run/passes.h"
#include "recognition/run/zone_setup.h"
#include "spell/spell_settings.h"
#include "support/settings/collection.h"
#include "text/characters/character_table.h"
#include "text/characters/classify.h"
#include "text/languages/language_table.h"
#include "vote/vote.h"

namespace velmora {
namespace {

DumpSwitch save_txtLD("_save_txtLD");
DumpSwitch save_zoneLD("_save_zoneLD");
DumpSwitch save_tiffLD("_save_tiffLD");

// Enough text to stop reading further zones.
constexpr int kEnoughWords = 15;
constexpr int kEnoughDictionaryWords = 8;
// A language must bear out at least this share of the dictionary words.
constexpr int kDictionaryWordShare = 5;
constexpr int kLongestWord = 64;
constexpr int kFewestLetters = 3;

// A language whose dictionaries accept fewer than this share of the words counted (one in so many) is not surely the
// page's: the words of a Latin-script language that no dictionary knows, read with the English data, are taken by the
// dictionaries of others now and then ("Brasov", "scolar"), and far more often by none; those of Vietnamese, short
// syllables, by the English dictionary one time in three. The pages of a dictionary's language, read so, give it
// three words in five or more.
constexpr int kWordShareOfTheAnswer = 2;
// The fewest letters with the marks of its alphabet that a language's data must read surely in the trial zones to be
// answered for a page that the dictionaries do not bear out, and the doubt from which a letter is not read surely.
constexpr int kFewestMarkedLettersOfTheAnswer = 8;
constexpr int kLeastDoubtOfALetter = 20;
constexpr char16_t kFirstNonAsciiLetter = 0x80;
// Enough letters read in trial zones to tell the languages by their marks.
constexpr int kEnoughLettersOfAMarksTrial = 400;

using LanguageFlags = std::array<bool, LANG_SIZE>;

// "Basic" dictionaries are small; only these languages have nothing better.
constexpr std::array kBasicDictionaryLanguages = {LANG_SWE, LANG_SPA, LANG_TUR, LANG_ESP, LANG_BRA};
constexpr std::string_view kBasicPrefix = "Basic";

// How a letter store is cut into words: recognised text by phrases, a text layer by words.
enum class UnitKind { kPhrase, kWord };

// A check handle released at the end of its scope.
class CheckHandle {
 public:
  CheckHandle() = default;
  ~CheckHandle() {
    if (handle_) ChkFreeCheckHandle(handle_);
  }
  CheckHandle(const CheckHandle&) = delete;
  CheckHandle& operator=(const CheckHandle&) = delete;
  HCHK* Out() { return &handle_; }
  HCHK Get() const { return handle_; }

 private:
  HCHK handle_ = nullptr;
};

int FirstEnabledOfScript(const LANG_ENA enabled, SCRIPT_GROUP group) {
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (enabled[language] == 1 && LanguageRows()[language].script == group) return language;
  }
  return LANG_NO;
}

bool WantsDictionary(const DICTDESC& description, const LANG_ENA enabled) {
  const int language = description.language;
  if (description.kind != CHK_DICT_LANGUAGE || !IsLanguage(language) || !enabled[language]) return false;
  if (language == LANG_GRE || language == LANG_RUS) return false;
  const bool basic = std::string_view(description.description).starts_with(kBasicPrefix);
  return !basic || std::ranges::find(kBasicDictionaryLanguages, language) != kBasicDictionaryLanguages.end();
}

// The number of dictionaries added, or the failure of the enumeration; `with_dictionary` flags their languages.
RECERR CollectDictionaries(HCHK handle, const LANG_ENA enabled, int* added, LanguageFlags& with_dictionary) {
  *added = 0;
  DICTDESC description{};
  for (RECERR result = ChkGetFirstLangDict(&description, nullptr); result != CHK_NOMORE_WARN;
       result = ChkGetNextLangDict(&description)) {
    if (result != REC_OK) return result;
    if (!WantsDictionary(description, enabled)) continue;
    RETURN_IF_FAILED(ChkAddDict(handle, description.self));
    with_dictionary[description.language] = true;
    ++*added;
  }
  return REC_OK;
}

// The language scripts of a word's letters, as SCRIPT_GROUP bits.
int ScriptsOfWord(std::u16string_view word) {
  int scripts = 0;
  for (const char16_t character : word) {
    const uint32_t kind = classifyUni(character);
    if (!(kind & kUniLetter)) continue;
    switch (kind & kUniScriptMask) {
      case kUniLatin: scripts |= SCRIPT_LATIN; break;
      case kUniCyrillic: scripts |= SCRIPT_CYRILLIC; break;
      case kUniGreek: scripts |= SCRIPT_GREEK; break;
      case kUniCjk:
      case kUniKana:
      case kUniHangul:
      case kUniThai: scripts |= SCRIPT_ASIAN; break;
      case kUniHebrew:
      case kUniArabic: scripts |= SCRIPT_RIGHT_TO_LEFT; break;
      default: break;
    }
  }
  return scripts;
}

// Whether a dictionary's acceptance speaks for its language: a dictionary that folds the letters of other scripts
// away (some turn every Latin letter into a digit) accepts words that its language cannot write.
bool WritesWord(int language, int word_scripts) {
  const int script = LanguageRows()[language].script;
  return word_scripts == 0 || script == SCRIPT_NONE || script == SCRIPT_COMMON || (script & word_scripts) != 0;
}

void CountWord(std::u16string_view word, HCHK handle, WordCounts& counts) {
  const std::u16string terminated(word);
  std::array<int, LANG_SIZE> matching{};
  if (ChkMatchingLangs(handle, reinterpret_cast<const WCHAR*>(terminated.c_str()), 1, matching.data()) != REC_OK) {
    return;
  }
  const int scripts = ScriptsOfWord(word);
  bool any = false;
  for (int language = 0; language < LANG_SIZE; ++language) {
    const bool accepted = matching[language] != 0 && WritesWord(language, scripts);
    counts.accepted[language] += accepted;
    any = any || accepted;
  }
  ++counts.words;
  counts.dictionary_words += any;
}

void CountWords(const CLetterCont& letters, UnitKind kind, HCHK handle, WordCounts& counts) {
  for (int position = 0; position < letters.Count();) {
    int end = position;
    const int start = kind == UnitKind::kPhrase ? getPhraseBounds(&end, &letters) : getWordBounds(&end, &letters);
    position = std::max(end, position) + 1;
    if (end <= start || end - start >= kLongestWord) continue;
    std::u16string word;
    for (int i = start; i < end; ++i) word.push_back(letters[i].code);
    if (IsCountableWord(word)) CountWord(word, handle, counts);
  }
}

// The OCR zones that are worth a trial reading, in the order in which they are tried: the second largest first, so
// that a page-wide heading or picture caption is not all that is read.
std::vector<int> TrialOrder(const CPage& page) {
  std::vector<std::pair<int64_t, int>> zones;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone* zone = page.OCRZone(i);
    if (zone->type != ZT_FLOW && zone->type != ZT_TABLE && zone->type != ZT_AUTO) continue;
    const int64_t area = int64_t{zone->rect.right - zone->rect.left} * (zone->rect.bottom - zone->rect.top);
    zones.emplace_back(area, i);
  }
  std::ranges::stable_sort(zones, std::ranges::greater{}, &std::pair<int64_t, int>::first);
  if (zones.size() >= 2) std::swap(zones[0], zones[1]);
  std::vector<int> order;
  for (const auto& zone : zones) order.push_back(zone.second);
  return order;
}

struct ZoneEngine {
  RECOGNITIONMODULE module;
  FILLINGMETHOD method;
};

void SetZoneEngine(CPage& page, int zone, ZoneEngine engine) {
  page.SetOCRZoneRM_Silent(zone, engine.module);
  page.SetOCRZoneFM(zone, engine.method);
}

constexpr ZoneEngine kNoEngine = {RM_SIZE, FM_NO_OCR};

void PrepareTrialLanguages(CPage& page) {
  std::array<int, LANG_SIZE> languages{};
  if (ocrpurerec_calls_zem) {
    languages = LanguagesOfSettings();
    sts_ocrTradeoff = TO_FAST;
  } else {
    languages[LANG_ENG] = 1;
  }
  ChrPageSetLanguages(page, languages.data(), LanguageLevel::kRecognition, REC_OK);
  SetUpZones(page);
  SetUpZoneCharSets(page);
}

// Reads the zones one by one until there are enough words; NO_TXT_WARN when there were too few.
RECERR TestRecAndCheck(CPage& page, HCHK handle, WordCounts& counts) {
  const RecLogScope scope(LogModule::kRecognition, "TestRecAndCheck", "pPage=%p, ...", &page);
  if (!page.GetImage(II_OCR) && page.GetImage(II_BW)) page.Attach(II_OCR, page.GetImage(II_BW));
  TemporaryCollection collection;
  if (page.OCRZoneCount() == 0) return ZONE_NOTFOUND_WARN;
  scope.Trace("ozc: %d", page.OCRZoneCount());

  sts_SpellEnabled = false;
  collection.SilenceProgress();
  PrepareTrialLanguages(page);
  if (const std::string name = save_tiffLD.FileFor(page); !name.empty()) {
    SaveImageFile(name, FF_TIFG4, page.GetImage(II_BW));
  }

  std::vector<ZoneEngine> kept;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    kept.push_back({page.OCRZone(i)->rm, page.OCRZone(i)->fm});
    SetZoneEngine(page, i, kNoEngine);
  }
  const ZoneEngine trial = {ocrpurerec_calls_zem ? RM_PLIXFONT_ZEM : RM_PLIXFONT_TND, FM_PLIXFONT};
  CLetterCont collected;
  RECERR code = REC_OK;
  const std::vector<int> order = TrialOrder(page);
  for (size_t place = 0; place < order.size(); ++place) {
    scope.Trace("interestedZoneOrderNum: %d", static_cast<int>(place));
    SetZoneEngine(page, order[place], trial);
    if (const std::string name = save_zoneLD.FileFor(page); !name.empty()) OCRZoneSaveZones(page, name.c_str());
    CLetterCont letters;
    {
      const TimedStep timed(sts_TimesLangDetectSpellRec);
      code = OcrPureRecognizeTnd(page, letters);
    }
    show_page("LangDetect Rec", &page, &letters, 0);
    SetZoneEngine(page, order[place], kNoEngine);
    scope.Trace("RunRec returned: %d", static_cast<int>(code));
    if (code != REC_OK && code != NO_TXT_WARN) break;
    CountWords(letters, UnitKind::kPhrase, handle, counts);
    scope.Trace("wordcount: %d, dictwordcount: %d", counts.words, counts.dictionary_words);
    if (!save_txtLD.FileFor(page).empty()) collected.MoveFromAndMerge(letters);
    if (counts.words >= kEnoughWords && counts.dictionary_words >= kEnoughDictionaryWords) break;
  }
  for (int i = 0; i < std::ssize(kept); ++i) SetZoneEngine(page, i, kept[i]);
  if (const std::string name = save_txtLD.FileFor(page); !name.empty()) collected.WriteText(name);
  if ((code == REC_OK || code == NO_TXT_WARN) && counts.words < kEnoughWords) return NO_TXT_WARN;
  return code == NO_TXT_WARN ? REC_OK : code;
}

// Whether a Latin-script language's alphabet adds letters with marks to the script's basic set.
bool HasMarkedLetters(int language) {
  const LANGUAGE_INFO& row = LanguageRows()[language];
  return row.script == SCRIPT_LATIN && row.letters && row.letters[0] != 0;
}

// The enabled Latin-script languages that no dictionary speaks for and whose alphabets have letters with marks: the
// languages that a marked reading can tell apart.
std::vector<int> LanguagesOfMarksAlone(const LANG_ENA enabled, const LanguageFlags& with_dictionary) {
  std::vector<int> languages;
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (enabled[language] == 1 && !with_dictionary[language] && HasMarkedLetters(language)) {
      languages.push_back(language);
    }
  }
  return languages;
}

// The lower-case letters that a language adds to the Latin basic set.
std::u16string MarkedLettersOf(int language) {
  std::u16string letters;
  const LANGUAGE_INFO& row = LanguageRows()[language];
  for (const CHR_CODE* code = row.letters; code && *code; ++code) letters.push_back(ChrUToLower(I2U(*code)));
  return letters;
}

// How much a language's reading of the trial zones speaks for it: the letters with the marks of its alphabet that
// its data read surely, scaled by how sure it was of all its letters. Data that does not know a page's marks reads
// look-alikes of its own for them ("ô" for "ö"), some surely, and stumbles on the rest.
double MarksScore(const CLetterCont& letters, int language) {
  const std::u16string alphabet = MarkedLettersOf(language);
  int sure = 0, read = 0, doubt = 0;
  for (int i = 0; i < letters.Count(); ++i) {
    const char16_t code = ChrUToLower(letters[i].code);
    if (!ChrUIsAlpha(code)) continue;
    const int grade = letters[i].uncertainty & UNC_GRADE_MASK;
    ++read;
    doubt += grade;
    sure += code >= kFirstNonAsciiLetter && grade < kLeastDoubtOfALetter && alphabet.find(code) != std::u16string::npos;
  }
  if (sure < kFewestMarkedLettersOfTheAnswer) return 0;
  constexpr double kMostDoubt = UNC_GRADE_MASK;
  return sure * (1.0 - static_cast<double>(doubt) / (static_cast<double>(read) * kMostDoubt));
}

// The languages whose recogniser's data is missing, found on the first reading that asks for them: there is nothing
// to learn from asking again.
std::array<std::atomic<bool>, LANG_SIZE> data_missing{};

// Reads the trial zones that `zones` names, together, with one language's data; a missing data is remembered.
RECERR ReadZonesIn(CPage& page, int language, std::span<const int> zones, CLetterCont& letters) {
  std::array<int, LANG_SIZE> selection{};
  selection[language] = 1;
  ChrPageSetLanguages(page, selection.data(), LanguageLevel::kRecognition, REC_OK);
  SetUpZones(page);
  SetUpZoneCharSets(page);
  for (const int zone : zones) SetZoneEngine(page, zone, {RM_PLIXFONT_TND, FM_PLIXFONT});
  RECERR code = REC_OK;
  {
    const TimedStep timed(sts_TimesLangDetectSpellRec);
    code = OcrPureRecognizeTnd(page, letters);
  }
  for (const int zone : zones) SetZoneEngine(page, zone, kNoEngine);
  if (code == API_MODULEMISSING_ERR) data_missing[language] = true;
  return code == NO_TXT_WARN ? REC_OK : code;
}

// Reads trial zones with each language's data and answers the language whose reading speaks the most for it (the
// first in table order of those that speak as much), -1 when none read enough letters with its marks surely. The zones
// are those of the trial order that the first language with data reads enough letters in.
int LanguageByMarks(CPage& page, const std::vector<int>& languages) {
  const RecLogScope scope(LogModule::kRecognition, "LanguageByMarks", "pPage=%p, ...", &page);
  const std::vector<int> order = TrialOrder(page);
  if (order.empty()) return LANG_NO;
  TemporaryCollection collection;
  sts_SpellEnabled = false;
  collection.SilenceProgress();
  std::vector<ZoneEngine> kept;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    kept.push_back({page.OCRZone(i)->rm, page.OCRZone(i)->fm});
    SetZoneEngine(page, i, kNoEngine);
  }
  std::vector<int> zones;
  int best = LANG_NO;
  double best_score = 0;
  for (const int language : languages) {
    if (data_missing[language]) continue;
    CLetterCont letters;
    if (zones.empty()) {
      // The first language with data picks the zones, reading them one by one.
      for (const int zone : order) {
        CLetterCont read;
        if (ReadZonesIn(page, language, std::span(&zone, 1), read) != REC_OK) break;
        zones.push_back(zone);
        letters.MoveFromAndMerge(read);
        if (letters.Count() >= kEnoughLettersOfAMarksTrial) break;
      }
      if (zones.empty()) continue;
    } else if (ReadZonesIn(page, language, zones, letters) != REC_OK) {
      continue;
    }
    const double score = MarksScore(letters, language);
    scope.Trace("language %d: %.1f", language, score);
    if (score > best_score) {
      best = language;
      best_score = score;
    }
  }
  for (int i = 0; i < std::ssize(kept); ++i) SetZoneEngine(page, i, kept[i]);
  scope.Trace("*lang: %d", best);
  return best;
}

RECERR CountTextLayer(CPage& page, HCHK handle, WordCounts& counts) {
  const TemporaryCollection collection;
  const CLetterCont* letters = page.GetPdfLetters();
  if (letters) CountWords(*letters, UnitKind::kWord, handle, counts);
  if (const std::string name = save_txtLD.FileFor(page); !name.empty() && letters) letters->WriteText(name);
  return counts.words >= kEnoughWords ? REC_OK : NO_TXT_WARN;
}

}  // namespace

bool IsCountableWord(std::u16string_view word) {
  if (word.empty() || word.size() >= kLongestWord) return false;
  if (ChrUIsDigit(word.front()) || ChrUIsDigit(word.back())) return false;
  int letters = 0, run_starts = 0, run_ends = 0;
  bool previous_alpha = false;
  for (const char16_t character : word) {
    const bool alpha = ChrUIsAlpha(character);
    letters += alpha;
    run_starts += alpha && !previous_alpha;
    run_ends += !alpha && previous_alpha;
    previous_alpha = alpha;
  }
  return letters >= kFewestLetters && run_starts <= 1 && run_ends <= 1;
}

void DecideLanguageByCounts(const WordCounts& counts, const LANG_ENA enabled, int* language, int* second_language) {
  *language = *second_language = LANG_NO;
  int leader = LANG_NO, runner_up = LANG_NO;
  for (int candidate = 0; candidate < LANG_SIZE; ++candidate) {
    if (!enabled[candidate]) continue;
    if (leader == LANG_NO) {
      leader = runner_up = candidate;
    } else if (counts.accepted[candidate] > counts.accepted[leader]) {
      if (counts.accepted[leader] > counts.accepted[runner_up]) runner_up = leader;
      leader = candidate;
    }
  }
  if (leader == LANG_NO) return;
  if (runner_up == leader) runner_up = LANG_NO;
  const int threshold = counts.dictionary_words / kDictionaryWordShare;
  if (counts.accepted[leader] < threshold) return;
  *language = leader;
  if (runner_up != LANG_NO && counts.accepted[runner_up] >= threshold) *second_language = runner_up;
}

RECERR DetectLanguageUsingSpell(CPage& page, int* language, int* second_language, const PdfTextScriptStats& stats) {
  RecLogScope scope(LogModule::kRecognition, "DetectLanguageUsingSpell", "hPage=%p, lang=%p, lang2=%p, map=%p", &page,
                    language, second_language, &stats);
  if (!LibraryStarted()) return API_NOTINIT_ERR;
  if (!language || !second_language) return API_PARAMETER_ERR;
  const std::array<int, LANG_SIZE> enabled = LanguagesOfSettings();
  scope.Trace("*lang: %d", *language);

  switch (*language) {
    case LANG_JPN:
    case LANG_CHS:
    case LANG_CHT:
    case LANG_KRN:
    case LANG_ARA:
    case LANG_HEB:
    case LANG_GRE: return REC_OK;
    case LANG_RUS:
      if (!enabled[LANG_RUS]) *language = FirstEnabledOfScript(enabled.data(), SCRIPT_CYRILLIC);
      *second_language = LANG_NO;
      return REC_OK;
    default: scope.Trace("Not Asian, Not RUS"); break;
  }

  const bool text_layer = page.isTextualPdf();
  if (text_layer) {
    scope.Trace("Textual PDF");
    // Only Vietnamese writes these marks; the shortcut would be wrong for a selection without it.
    if (stats.vietnamese_marks > 0 && enabled[LANG_VIE]) {
      *language = LANG_VIE;
      *second_language = LANG_NO;
      return REC_OK;
    }
  }

  CheckHandle handle;
  int added = 0;
  LanguageFlags with_dictionary{};
  RECERR result = ChkAttachDicts(nullptr, 0, handle.Out());
  if (result == REC_OK) result = CollectDictionaries(handle.Get(), enabled.data(), &added, with_dictionary);
  if (result != REC_OK) {
    *language = *second_language = LANG_NO;
    scope.Trace("CollectDicts failed");
    scope.SetResult(result);
    return result;
  }
  if (added == 0) {
    *language = FirstEnabledOfScript(enabled.data(), SCRIPT_LATIN);
    *second_language = LANG_NO;
    scope.Trace("dictnum is 0, *lang: %d", *language);
    return REC_OK;
  }
  scope.Trace("dictnum is %d", added);

  WordCounts counts;
  const RECERR stage =
      text_layer ? CountTextLayer(page, handle.Get(), counts) : TestRecAndCheck(page, handle.Get(), counts);
  scope.Trace("...Check returned: %d", static_cast<int>(stage));
  if (stage != REC_OK) {
    *language = *second_language = LANG_NO;
    const bool too_little = stage == ZONE_NOTFOUND_WARN || stage == NO_TXT_WARN;
    scope.SetResult(too_little ? REC_OK : stage);
    return too_little ? REC_OK : stage;
  }
  {
    const TimedStep timed(sts_TimesLangDetectSpellChk);
    DecideLanguageByCounts(counts, enabled.data(), language, second_language);
  }
  // A page whose words the dictionaries hardly know may be in a language that has none: its marks tell which. The
  // dictionaries' answer stands among them, so that a page of its own whose marked words its dictionary missed in
  // the English reading keeps it.
  const bool borne_out = *language != LANG_NO && counts.accepted[*language] * kWordShareOfTheAnswer >= counts.words;
  if (!text_layer && !borne_out) {
    std::vector<int> marked = LanguagesOfMarksAlone(enabled.data(), with_dictionary);
    if (!marked.empty()) {
      if (*language != LANG_NO && HasMarkedLetters(*language)) {
        marked.insert(std::ranges::lower_bound(marked, *language), *language);
      }
      if (const int by_marks = LanguageByMarks(page, marked); by_marks != LANG_NO && by_marks != *language) {
        *language = by_marks;
        *second_language = LANG_NO;
      }
    }
  }
  scope.Trace("*lang: %d, *lang2: %d", *language, *second_language);
  return REC_OK;
}

}  // namespace velmora
