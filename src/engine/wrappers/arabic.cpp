/*
 * Reads Arabic zones by joining several engines. The Asian module reads the Arabic text; when the
 * settings and the page allow it, the Tindral engine first reads the Latin words, and its letters
 * go to the Asian module in the parameter block. The letters that come back then pass through
 * letter fixes, the merge, spacing rules, the speck filter and the spelling fix, in that order.
 * The small predicates decide from the settings which of this happens. Use attaches the English
 * check handle, a Latin run lends it to the page, and Unuse frees it.
 */
#include "engine/wrappers/arabic.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/library_state.h"
#include "core/settings/keys/recognition.h"
#include "core/tunables/array_tunable.h"
#include "core/tunables/tunable.h"
#include "engine/arabic/display_order.h"
#include "engine/arabic/fix_context.h"
#include "engine/arabic/known_words.h"
#include "engine/arabic/letter_fixes.h"
#include "engine/arabic/spacing_rules.h"
#include "engine/arabic/specks.h"
#include "engine/arabic/word_fixes.h"
#include "engine/module_store.h"
#include "engine/wrappers/asian.h"
#include "engine/wrappers/tindral.h"
#include "engine/wrappers/zelto.h"
#include "page/letters/letter_file.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "spell/spell.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"
#include "text/characters/character_state.h"

namespace velmora {

// The master switch of the Arabic improvements; zone location reads it too.
INT_THRESHOLD arabic_Zelto("arabic_Zelto", 1);
CIntSetting sts_ArabicEnableEnglish("Kernel.OcrMgr.Arabic.EnableEnglish", 0, 1);
CIntSetting sts_ArabicEnableFixBySpell("Kernel.OcrMgr.Arabic.EnableFixBySpell", 0, 1);
const ArabicMergePort* arabic_merge_port = nullptr;

namespace {

constexpr unsigned kLongestFileName = 1024;
// Names a letter file for diagnosis. While the text is empty, _Recognize reads no file and leaves
// the block's kLoadedLetters word null.
ARRAY_THRESHOLD load_lcs1OT("_load_lcs1OT", nullptr, kLongestFileName);

constexpr char kEnglishDictionary[] = "Basic English";
// A module value that no engine takes, so that the Latin engine leaves such a zone alone.
constexpr auto kNoEngine = static_cast<RECOGNITIONMODULE>(18);
// English with Arabic: the Latin engine then knows the Arabic digits and punctuation too.
constexpr LANGUAGES kLatinRunLanguages[] = {LANG_ENG, LANG_ARA};

// What the Latin run changes on the page, put back when it ends.
class LatinRunPage {
 public:
  LatinRunPage(CPage& page, HCHK english) : page_(page) {
    for (const auto& zone : page.OCRZones()) {
      // Saved before the graphic zones are skipped, so that engines_ has one entry for each zone
      // and the destructor can match them by position.
      engines_.push_back({zone->rm, zone->fm});
      if (zone->type == ZT_GRAPHIC) continue;
      // An RM_ARABIC zone filled with FM_PLIXFONT goes to RM_PLIXFONT_TND; one with FM_NO_OCR, or
      // a text zone of another engine, gets kNoEngine.
      zone->rm = zone->rm == RM_ARABIC && zone->fm != FM_NO_OCR ? RM_PLIXFONT_TND : kNoEngine;
    }
    if (PAGELANGINFO* info = page.GetLangInfo()) {
      languages_ = std::pair(info->languages, info->language_mode);
      // Cleared first, or the page's other languages would stay enabled beside English and Arabic
      // during the Latin run.
      info->languages.fill(0);
      for (const LANGUAGES language : kLatinRunLanguages) info->languages[language] = 1;
      info->language_mode = LanguageLevel::kRecognition;
    }
    // The pair keeps the page's own handle first, for the destructor. A null `english` leaves the
    // page's handle in place, and check_handle_ empty.
    if (english) check_handle_ = std::pair(page.ReplaceHCHK(english), english);
  }

  // Puts back only what was changed: an empty optional means that the page had no language record,
  // or that its check handle was left alone. Engines go back by position, so the run must keep the
  // order of the zones; the bound only covers zones added at the end.
  ~LatinRunPage() {
    if (check_handle_) page_.ReplaceHCHK(check_handle_->first);
    if (PAGELANGINFO* info = page_.GetLangInfo(); info && languages_) {
      std::tie(info->languages, info->language_mode) = *languages_;
    }
    size_t index = 0;
    for (const auto& zone : page_.OCRZones()) {
      if (index < engines_.size()) std::tie(zone->rm, zone->fm) = engines_[index++];
    }
  }
  LatinRunPage(const LatinRunPage&) = delete;
  LatinRunPage& operator=(const LatinRunPage&) = delete;

 private:
  CPage& page_;
  std::vector<std::pair<RECOGNITIONMODULE, FILLINGMETHOD>> engines_;
  std::optional<std::pair<std::array<int, LANG_SIZE>, LanguageLevel>> languages_;
  std::optional<std::pair<HCHK, HCHK>> check_handle_;
};

// No page means any page, and counts as enabled, since Use asks before there is one. A page
// without a language table counts as not enabled.
bool ArabicEnabled(const CPage* page) {
  const int* enabled = page ? page->GetEnabledLanguages() : nullptr;
  return !page || (enabled && enabled[LANG_ARA]);
}

}  // namespace

bool ArabicImprovementsPossible(const CPage* page, RECOGNITIONMODULE module) {
  return module == RM_ARABIC && ArabicEnabled(page) && arabic_Zelto != 0;
}

// LATIN_AUTO counts as yes here, as only LATIN_NO turns the Latin run off.
bool ArabicImprovementsNeedClumps(const CPage* page) {
  return ArabicEnabled(page) && arabic_Zelto != 0 && RecognitionTradeOff() == TO_ACCURATE && sts_PreferAccurateEngine &&
         sts_ImproveLatinforArabic.Get() != LATIN_NO;
}

// Wider than the need for clumps: with LATIN_AUTO and a balanced trade-off, the parse is needed
// unless the fast engine is preferred, while the clumps are not.
bool ArabicImprovementsNeedPParse(const CPage* page) {
  const bool improving = sts_ImproveLatinforArabic.Get() != LATIN_NO || sts_ImproveArabic || sts_ArabicFindDoubleDot;
  return ArabicEnabled(page) && arabic_Zelto != 0 && RecognitionTradeOff() != TO_FAST && !sts_PreferFastEngine &&
         improving;
}

bool WillArabicImproveLatinRun(const CPage* page, RECOGNITIONMODULE module) {
  return module == RM_ARABIC && ArabicImprovementsNeedClumps(page);
}

OArabic::OArabic() : OModule("rtlrec.dll", INFO_ARA, {FM_PLIXFONT}) {}

// This wrapper reads through the Asian module, so that module's state is the answer.
bool OArabic::IsLoaded() const { return ModuleStore().Asian().IsLoaded(); }

// Tries all three engines even after one has failed, so that the trace names each one missing. A
// single failure is enough to report the Arabic module itself as missing.
RECERR OArabic::PreInit() {
  CModuleStore& store = ModuleStore();
  const std::pair<OModule*, const char*> needed[] = {{&store.Asian(), "Asian::PreInit error: %d"},
                                                     {&store.Tindral(), "TND::PreInit error: %d"},
                                                     {&store.Zelto(), "ZLT::PreInit error: %d"}};
  bool all_there = true;
  for (const auto& [wrapper, message] : needed) {
    const RECERR result = wrapper->PreInit();
    if (result != REC_OK) Trace(LogModule::kRecognition, message, result), all_there = false;
  }
  SetInfo(all_there ? kLibraryVersion : 0, all_there ? REC_OK : API_MODULEMISSING_ERR);
  return all_there ? REC_OK : SetError(API_MODULEMISSING_ERR, FileName());
}

RECERR OArabic::Use() try {
  const std::lock_guard lock(lock_);
  Trace(LogModule::kRecognition, "OArabic::Use(void)");
  CModuleStore& store = ModuleStore();
  // No page is known yet, so the null page asks whether the settings allow a Latin run at all.
  // Only then are Tindral and Zelto needed, and a failure of either ends the call before the Asian
  // module is taken into use.
  if (WillArabicImproveLatinRun(nullptr, RM_ARABIC) &&
      (store.Tindral().Use() != REC_OK || store.Zelto().Use() != REC_OK)) {
    return SetError(API_MODULEMISSING_ERR, FileName());
  }
  const RECERR result = store.Asian().Use();
  int version = kLibraryVersion;
  if (!started_) {
    started_ = true;
    if (Failed(result)) version = kNoVersion, started_ = false;
  }
  // The answer is dropped on purpose: a missing English dictionary does not stop Arabic from being
  // read. Later calls return at once when the handle is already there.
  if (result == REC_OK) AttachEnglishDict();
  SetInfo(version, result);
  return result;
} catch (...) {
  SetInfo(kNoVersion, API_EXCEPTION_ERR);
  return SetError(API_EXCEPTION_ERR, FileName());
}

// A resident or already stopped wrapper answers REC_OK and keeps its handle. If freeing the handle
// fails, english_ stays set, and the next AttachEnglishDict takes it as it is.
RECERR OArabic::Unuse() {
  const std::lock_guard lock(lock_);
  Trace(LogModule::kRecognition, "OArabic::Unuse");
  if (resident_ || !started_) return REC_OK;
  started_ = false;
  if (!english_) return REC_OK;
  const RECERR result = ChkFreeCheckHandle(english_);
  if (result == REC_OK) english_ = nullptr;
  return result;
}

// The Latin engine checks its words against English alone, whatever the page's languages.
RECERR OArabic::AttachEnglishDict() {
  if (english_) return REC_OK;
  HCHK handle = nullptr;
  // Makes a check handle with no dictionaries in it; the walk below adds the one that is wanted.
  RETURN_IF_FAILED(ChkAttachDicts(nullptr, 0, &handle));
  DICTDESC description{};
  size_t count = 0;
  for (RECERR walk = ChkGetFirstLangDict(&description, &count); walk == REC_OK;
       walk = ChkGetNextLangDict(&description)) {
    // The string_view compares the text, not the pointers. The kind must match as well, so a
    // dictionary of another kind with the same description is passed over.
    if (std::string_view(description.description) == kEnglishDictionary && description.kind == kDictNone) {
      ChkAddDict(handle, description.self);
      english_ = handle;
      return REC_OK;
    }
  }
  // Without that dictionary the Latin engine keeps the page's own check handle.
  ChkFreeCheckHandle(handle);
  // english_ is still null, so the next Use searches again.
  return CHK_NOMORE_WARN;
}

RECERR OArabic::RecognizeLatinRuns(CPage& page, CLetterCont& latin, RMTRADEOFF trade_off) {
  OTindral& tindral = ModuleStore().Tindral();
  // Checked before LatinRunPage touches the page, so a missing engine leaves nothing to undo.
  if (tindral.GetVersion() < 1) return SetError(API_MODULEMISSING_ERR, "OcrMgr/OArabic");
  // Must live until PureRecognize has returned: its destructor gives the page back its zones'
  // engines, its languages and its check handle, on failure too.
  const LatinRunPage changed(page, english_);
  const Callback callback = GetCallback();
  // Progress of the Latin run is thus reported through the callback that was set on this wrapper.
  tindral.SetCallback(callback.function, callback.context);
  return tindral.PureRecognize(page, latin, trade_off);
}

RECERR OArabic::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  Trace(LogModule::kRecognition, "OArabic::_Recognize");
  OAsian& asian = ModuleStore().Asian();
  // The settings alone are not enough: the page must also carry its ZeltoPageData record, or the
  // Asian module reads it alone.
  const bool latin_run = WillArabicImproveLatinRun(&page, RM_ARABIC) && page.FindRecord<ZeltoPageData>();
  // Each recognition has its block of its own, so that pages read side by side do not share it.
  AsianRecParams parameters;
  // Declared here because the block keeps only a pointer to it, which must stay valid through the
  // Asian run. The same holds for `latin` below.
  CLetterCont loaded;
  if (!load_lcs1OT.empty() && OcrReadLcs(loaded, std::string(load_lcs1OT.text())) == REC_OK) {
    parameters.SetLetters(AsianRecParams::kLoadedLetters, &loaded);
  }

  CLetterCont latin;
  RECERR result = REC_OK;
  if (!latin_run) {
    result = asian.PureRecognize(page, letters, parameters);
  } else {
    const RECERR latin_result = RecognizeLatinRuns(page, latin, trade_off);
    parameters.SetLetters(AsianRecParams::kLatinLetters, &latin);
    // A failed or empty Latin run is no error for the page. The Asian module then reads it without
    // the two settings made in the other branch.
    if (Failed(latin_result) || latin.Count() == 0) {
      result = asian.PureRecognize(page, letters, parameters);
    } else {
      const TemporaryCollection display_order;
      sts_UseDisplayOrder = true;
      sts_ArabicEnableEnglish = -1;
      result = asian.PureRecognize(page, letters, parameters);
    }
  }
  parameters.SetLetters(AsianRecParams::kShownLetters, &letters);

  // Codes that Failed lets through, such as warnings, go on to the fixes, and become REC_OK once a
  // stage below has run.
  if (Failed(result)) return result;
  const bool improve_arabic = arabic_Zelto != 0 && sts_ImproveArabic;
  if (improve_arabic || latin_run) {
    // The letter rules, the merge and the spacing rules measure a letter against its neighbour to the right.
    const DisplayOrderScope display_order(letters);
    AraFixContext context = MakeFixContext(page, letters);
    const ArabicLexicon lexicon(page);
    if (improve_arabic) {
      // Taken before the fixes, since KeepKnownWords needs the letters as they were read to set
      // against the fixed ones.
      const LetterSnapshot read = TakeSnapshot(letters);
      FixArabicLetters(context);
      KeepKnownWords(lexicon, read, letters);
    }
    if (latin_run && arabic_merge_port) arabic_merge_port->MergeArabicLatinRuns(page, latin, letters);
    if (improve_arabic) {
      // A second snapshot, taken after the merge: the first one lacks the letter fixes and the
      // merged Latin words, and would mix them up with changes of spacing.
      const LetterSnapshot spaced = TakeSnapshot(letters);
      RETURN_IF_FAILED(FixArabicByRules(context));
      KeepKnownWordSpaces(lexicon, spaced, letters);
    }
    result = REC_OK;
  }
  if (improve_arabic) DropSpecksReadAsLetters(letters);
  // Depends on its own setting alone, so it runs even when arabic_Zelto is 0.
  if (sts_ArabicEnableFixBySpell != 0) {
    FixWordsBySpell(page, letters);
    result = REC_OK;
  }
  return result;
}

}  // namespace velmora
