/*
 * Runs the Core engine over a page in up to two passes, one for plain print and one for 24-pin dot
 * matrix. The wrapper keeps the faxed, text size and proportional parameters under lock_: they
 * start as the module's own defaults, read from the first copy started, and the setters change
 * them. Each recognition writes the whole configuration to the copy that it borrows, then shows
 * the engine only the zones of the current pass. Training calls go to the first copy by entry
 * name.
 */
#include "engine/wrappers/core.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/settings/keys/recognition.h"
#include "engine/engine_copy.h"
#include "engine/engine_times.h"
#include "engine/spell_settings.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/log.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

// The whole list goes to each copy, including names that nothing below calls directly, such as
// CoreStartLearn.
const std::initializer_list<const char*> kEntries = {"CoreGetVer",
                                                     "CoreInit",
                                                     "CoreQuit",
                                                     "CoreSetLanguage",
                                                     "CoreSetFaxed",
                                                     "CoreGetFaxed",
                                                     "CoreLoadTree",
                                                     "CoreGetTree",
                                                     "CoreSaveTree",
                                                     "CoreEmptyTree",
                                                     "CoreGetTreeInfo",
                                                     "CoreSetSureText",
                                                     "CoreGetSureText",
                                                     "CoreSetMethode",
                                                     "CoreGetMethode",
                                                     "CoreSetTextSizes",
                                                     "CoreGetTextSizes",
                                                     "CoreSetDot24",
                                                     "CoreSetProportional",
                                                     "CoreGetProportional",
                                                     "CoreSetTextTopWindow",
                                                     "CoreGetTextTopWindow",
                                                     "CoreGetWarning",
                                                     "CoreSetHCHK",
                                                     "CoreStartLearn",
                                                     "CoreLinkShape",
                                                     "CoreDoLearn",
                                                     "CoreCheckLearn",
                                                     "CoreSetCallback",
                                                     "CoreRecognize",
                                                     "CoreCanComposeInternal",
                                                     "CoreComposeInternal",
                                                     "CoreDecomposeInternal",
                                                     "CoreInternalLength",
                                                     "CoreSetActualImage",
                                                     "CoreNextARTChar",
                                                     "CoreGetARTChar",
                                                     "CoreGetARTCharBitmap",
                                                     "CoreSetARTChar",
                                                     "CoreDelARTChar",
                                                     "CoreAllocMem",
                                                     "CoreReAllocMem",
                                                     "CoreFreeMem",
                                                     "CoreLockMem",
                                                     "CoreUnlockMem",
                                                     "CoreGetusedMem",
                                                     "CorePutLetters",
                                                     "CoreApplyTraining"};

// The numbers go to CoreSetMethode as they are, 1 for fast, 2 for balanced and 3 for accurate, so
// the order must stay.
enum Method { kFastMethod = 1, kBalancedMethod, kAccurateMethod };

bool IsPlainPrint(const CZone& zone) {
  return zone.rm == RM_PLIXFONT_ZEM && (zone.fm == FM_PLIXFONT || zone.fm == FM_OCRA || zone.fm == FM_OCRB);
}

// No zone can satisfy both this and IsPlainPrint, as their filling methods differ, so a zone is
// read in one pass at most. A zone that satisfies neither is a picture in both passes.
bool IsDot24Print(const CZone& zone) { return zone.rm == RM_PLIXFONT_ZEM && zone.fm == FM_DRAFDOT24; }

// The engine reads all text zones as plain print, so for a pass it is shown the others as pictures.
RECERR RunPass(const ModuleCopy& copy, CPage& page, bool (*selects)(const CZone&), CLetterCont& letters,
               RMTRADEOFF trade_off) {
  std::vector<std::pair<ZONETYPE, FILLINGMETHOD>> saved;
  for (const auto& zone : page.OCRZones()) saved.emplace_back(zone->type, zone->fm);
  // Set up after the saving and before the first change, so the page is restored even if the
  // engine call throws. Zones are matched by index, so the pass must not remove or reorder them.
  const ScopeExit restore([&] {
    for (int i = 0; i < std::ssize(saved); ++i) std::tie(page.OCRZone(i)->type, page.OCRZone(i)->fm) = saved[i];
  });
  for (const auto& zone : page.OCRZones()) {
    if (selects(*zone)) {
      // Selected zones are all shown as FM_PLIXFONT, the dot-matrix ones too; what tells the
      // passes apart for the engine is the CoreSetDot24 mode that the caller sets.
      zone->fm = FM_PLIXFONT;
    } else {
      zone->type = ZT_GRAPHIC;
    }
  }
  // Both passes of a recognition are given the same `letters`.
  return ENTRY_OF(copy, CoreRecognize)(&page, &letters, trade_off);
}

}  // namespace

std::unique_ptr<ModuleCopy> OCore::StartCopy(Module module) {
  auto copy = std::make_unique<EngineCopy>(std::move(module), kEntries);
  copy->Started(ENTRY_OF(*copy, CoreInit)(nullptr, nullptr), "CoreQuit");
  uint16_t version = 0;
  ENTRY_OF(*copy, CoreGetVer)(&version);
  copy->version = version;
  // The exchange answers false only for the first copy after construction or Quit, so the defaults
  // are read once. Reading them again for a later copy would overwrite values set in the meantime.
  if (const std::lock_guard lock(lock_); !std::exchange(defaults_read_, true)) {
    ENTRY_OF(*copy, CoreGetFaxed)(&parameters_.faxed);
    ENTRY_OF(*copy, CoreGetTextSizes)(&parameters_.text_size_low, &parameters_.text_size_high);
    ENTRY_OF(*copy, CoreGetProportional)(&parameters_.proportional);
  }
  ENTRY_OF(*copy, CoreSetTextTopWindow)(true);
  return copy;
}

void OCore::Quit() {
  const std::lock_guard lock(lock_);
  OLoadedModule::Quit();
  // Goes together with clearing the flag below: with the flag left set, the next load would skip
  // reading the defaults and work with these empty values.
  parameters_ = {};
  defaults_read_ = false;
}

RECERR OCore::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  return RecognizeInstance(page, letters, trade_off, false, nullptr, nullptr);
}

// Writes every setting again for each recognition. The OcrSet functions reach only the first copy,
// so another copy learns of a changed value here.
void OCore::Configure(const ModuleCopy& copy, const CPage& page, RMTRADEOFF trade_off) const {
  // One copy taken under the lock, so a setter running at the same time cannot pair an old low
  // text size with a new high one.
  const Parameters parameters = GetParameters();
  // TO_BALANCED gives 2; a trade-off that is neither fast nor balanced gives 3.
  const Method method = trade_off == TO_FAST       ? kFastMethod
                        : trade_off == TO_BALANCED ? kBalancedMethod
                                                   : kAccurateMethod;
  ENTRY_OF(copy, CoreSetFaxed)(parameters.faxed);
  ENTRY_OF(copy, CoreSetSureText)(sts_bSureText);
  ENTRY_OF(copy, CoreSetTextSizes)(parameters.text_size_low, parameters.text_size_high);
  ENTRY_OF(copy, CoreSetProportional)(parameters.proportional);
  ENTRY_OF(copy, CoreLoadTree)(sts_OcrMgrTrainingFileName.Get().c_str());
  ENTRY_OF(copy, CoreSetLanguage)(page.GetEnabledLanguages());
  ENTRY_OF(copy, CoreSetMethode)(method, sts_SpellEnabled, sts_SpellLang);
  ENTRY_OF(copy, CoreSetHCHK)(page.GetHCHK());
  ENTRY_OF(copy, CoreSetCallback)(GetCallback().function, GetCallback().context);
}

RECERR OCore::RecognizeInstance(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off, bool dot24,
                                const CLetterCont* first_reference, const CLetterCont* second_reference) {
  // Answered before a copy is borrowed or the timer started.
  if (page.OCRZoneCount() == 0) return ZONE_NOTFOUND_ERR;
  const TimedStep timed(sts_TimesRecCore);
  return RecognizeWithCopy("OCore::__Recognize", [&](ModuleCopy& copy) {
    const auto has = [&](auto selects) {
      return std::ranges::any_of(page.OCRZones(), [&](const auto& zone) { return selects(*zone); });
    };
    // The caller's dot24 holds only while Configure runs. It does not choose the passes: those
    // follow from the page's zones, and each runs in its own mode.
    ENTRY_OF(copy, CoreSetDot24)(dot24);
    Configure(copy, page, trade_off);
    ENTRY_OF(copy, CoreSetDot24)(false);
    // Null is put here and again after the plain pass, so the reference letters are in place for
    // that pass alone, and none are carried into the dot-matrix pass.
    ENTRY_OF(copy, CorePutLetters)(nullptr);

    // Stays REC_OK when the page has zones but none for either pass; the engine is then not run,
    // and `letters` is left as it came.
    RECERR result = REC_OK;
    if (has(IsPlainPrint)) {
      // Either reference may be null and is then skipped; when both are there, the first is put
      // first.
      for (const CLetterCont* reference : {first_reference, second_reference}) {
        if (reference) ENTRY_OF(copy, CorePutLetters)(reference);
      }
      result = RunPass(copy, page, IsPlainPrint, letters, trade_off);
      ENTRY_OF(copy, CorePutLetters)(nullptr);
      if (result != REC_OK) Trace(LogModule::kRecognition, "Core recognition error (plix)");
    }
    // Plain zones without text are no reason to leave the dot-matrix zones unread.
    if ((result == REC_OK || result == NO_TXT_WARN) && has(IsDot24Print)) {
      ENTRY_OF(copy, CoreSetDot24)(true);
      // Replaces the answer of the plain pass: if that gave NO_TXT_WARN and this pass gives
      // REC_OK, the page answers REC_OK.
      result = RunPass(copy, page, IsDot24Print, letters, trade_off);
      // Turned off whatever the pass answered, so the copy goes back in plain mode.
      ENTRY_OF(copy, CoreSetDot24)(false);
      if (result != REC_OK) Trace(LogModule::kRecognition, "Core recognition error (dot24): %i", result);
    }
    return result;
  });
}

// Returns the values and not a reference, so the caller can use them after the lock is released.
OCore::Parameters OCore::GetParameters() const {
  const std::lock_guard lock(lock_);
  return parameters_;
}

// Stores the value and, if the module is loaded, also sets it on the first copy at once; other
// copies receive it in Configure. Without a loaded module only the stored value changes, and the
// answer is REC_OK.
RECERR OCore::OcrSetZemFaxed(int faxed) {
  const std::lock_guard lock(lock_);
  parameters_.faxed = faxed;
  return IsLoaded() ? ENTRY_OF(*FirstCopy(), CoreSetFaxed)(faxed) : REC_OK;
}

RECERR OCore::OcrSetTextSizes(int low, int high) {
  const std::lock_guard lock(lock_);
  // Both limits change under one lock, which is what lets GetParameters return a matching pair.
  parameters_.text_size_low = low;
  parameters_.text_size_high = high;
  return IsLoaded() ? ENTRY_OF(*FirstCopy(), CoreSetTextSizes)(low, high) : REC_OK;
}

RECERR OCore::OcrSetProporcText(int proportional) {
  const std::lock_guard lock(lock_);
  parameters_.proportional = proportional;
  // The answer is that of the first copy; the value is stored even if the module refuses it.
  return IsLoaded() ? ENTRY_OF(*FirstCopy(), CoreSetProportional)(proportional) : REC_OK;
}

RECERR OCore::Train(const char* entry, const TrainingArguments& arguments) {
  // The shared pointer keeps the copy alive until the training call returns. It is null when there
  // is no first copy, which gives API_NOTAVAILABLE_ERR.
  const std::shared_ptr<ModuleCopy> copy = FirstCopy();
  // All training entries are called with the one signature CoreTrainingEntry, and std::apply
  // spreads the tuple over its parameters, so `entry` must name a function of that form.
  return copy ? std::apply(EntryOf<CoreTrainingEntry>(*copy, entry), arguments) : API_NOTAVAILABLE_ERR;
}

}  // namespace velmora
