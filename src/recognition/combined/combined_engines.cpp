/*
 * Reads a page with several recognition engines in turn, files each reading in a slot of a result
 * set, and votes the best two or three into the final letters. A mask chosen up front says which
 * passes run; each takes its result from a debug file or the page if it can, and otherwise runs
 * its engine. StorePassResult files the outcome and decides whether the next pass may start. Zone
 * settings are rewritten for each engine, and a guard object puts them back. The two-way engine
 * reads through the three-way one with a flag, so both share this path.
 */
#include "recognition/combined/combined_engines.h"

#include <memory>
#include <string>

#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "core/tunables/dump_name.h"
#include "engine/engine_times.h"
#include "engine/module_store.h"
#include "engine/worker.h"
#include "engine/wrappers/core.h"
#include "engine/wrappers/tindral.h"
#include "engine/wrappers/zelto.h"
#include "layout/filling/filling_method.h"
#include "page/letters/letter_file.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "recognition/combined/pass_choice.h"
#include "recognition/dumps.h"
#include "support/critical_section.h"
#include "support/log.h"
#include "support/system.h"
#include "vote/vote.h"

namespace velmora {

namespace {

constexpr int kCombinedVersion = 2210;
// A recognition module that no engine takes: zones that are not to be read get it for the passes.
constexpr RECOGNITIONMODULE kNoEngineModule = static_cast<RECOGNITIONMODULE>(18);
// The filling method of a page that has not been examined yet.
constexpr FILLINGMETHOD kUnexaminedMethod = static_cast<FILLINGMETHOD>(19);

// The single pass that a textual PDF page kept from its last reading fills that pass's slot, when still empty.
void TakeKeptLetters(UltoResultSet& set, CPage& page) {
  KeptPassLetters& kept = PageKeptLetters(page);
  // Letters kept from any other pass stay on the page as they are.
  if (kept.letters.Empty() || (kept.pass != kPassOrlet && kept.pass != kPassTindral)) return;
  const int slot = kept.pass == kPassOrlet ? UltoResultSet::kOrlet : UltoResultSet::kTindral;
  // Letters already in the slot win, which is why __Recognize takes the stored letters first. The
  // kept ones are released in either case, so a later reading cannot pick them up again.
  if (!set.Holds(slot)) {
    auto letters = std::make_unique<CLetterCont>();
    letters->MoveFromAndMerge(kept.letters);
    set.Set(slot, std::move(letters));
  }
  kept.letters.Free();
  kept.pass = kPassNone;
}

INT_THRESHOLD wyst_show_page(
    "wyst_show_page", 0, nullptr,
    "bits:All,Purify,tt,ct,mt,Patterns,ImgPreprocess,LangDetect,LineRemoval,PDF,Legacy,UserZones,"
    "Decomp,Blocking,Combined,Zones,ZoneLocate,AsianDecomp,AsianRec,Orlet,Tindral,Zelto,Sumbrak,"
    "Tarnel2,Tarnel3,Recognize,Final,OcrRecognize");
// How the page viewer shows the pages that wyst_show_page hands it.
INT_THRESHOLD wyst_show_def("wyst_show_def", 2, nullptr, "bits:Fade,Chars,Zones,Boxes");
// "Purify" is the second name in the bit list above, hence 1 << 1.
constexpr int kShowPurify = 2;

constexpr unsigned kNameCapacity = 1024;
// When one of these names is set, LoadPass fills the matching slot from that file and the engine
// or vote is not run.
ARRAY_THRESHOLD load_lcs1T("_load_lcs1T", nullptr, kNameCapacity);
ARRAY_THRESHOLD load_lcs1Z("_load_lcs1Z", nullptr, kNameCapacity);
ARRAY_THRESHOLD load_lcs2("_load_lcs2", nullptr, kNameCapacity);
ARRAY_THRESHOLD load_lcs3("_load_lcs3", nullptr, kNameCapacity);
ARRAY_THRESHOLD load_lcs1O("_load_lcs1O", nullptr, kNameCapacity);

// The dumps of the filed results, by slot.
LetterDump dump_orlet("_save_lcs1O", "_save_txt1O");
LetterDump dump_tindral("_save_lcs1T", "_save_txt1T");
LetterDump dump_zelto("_save_lcs1Z", "_save_txt1Z");
LetterDump dump_sumbrak("_save_lcs2", "_save_txt2");
LetterDump dump_final("_save_lcs3", "_save_txt3");
LetterDump dump_prevote("_save_lcs1OT", "_save_txt1OT");

// May be null, so the caller checks before writing. The final slot has no case of its own and
// falls to the default.
LetterDump* DumpOf(int slot) {
  switch (slot) {
    case UltoResultSet::kOrlet: return nullptr;  // never filed through a pass
    case UltoResultSet::kTindral: return &dump_tindral;
    case UltoResultSet::kZelto: return &dump_zelto;
    case UltoResultSet::kSumbrak: return &dump_sumbrak;
    case UltoResultSet::kPreVote: return &dump_prevote;
    default: return &dump_final;
  }
}

// The zones' engines and filling methods, put back when the passes are over.
class ZoneEngines {
 public:
  explicit ZoneEngines(CPage& page) : page_(page) {
    for (int i = 0; i < page.OCRZoneCount(); ++i) {
      CZone* zone = page.OCRZone(i);
      // Saved before the next statement changes the filling method, so the destructor restores the
      // caller's values.
      saved_.push_back({zone->rm, zone->fm});
      // Zones meant for another engine are switched off here; Assign recognises them by this
      // filling method in every pass.
      if (zone->rm != RM_PLIXFONT_ULTO2W && zone->rm != RM_PLIXFONT_ULTO3W && zone->rm != RM_PLIXFONT_ZLT)
        zone->fm = FM_NO_OCR;
    }
  }
  ~ZoneEngines() {
    // The shorter length guards against a zone count that changed during the passes.
    const int n = std::min(page_.OCRZoneCount(), static_cast<int>(saved_.size()));
    for (int i = 0; i < n; ++i) {
      page_.OCRZone(i)->rm = saved_[static_cast<size_t>(i)].first;
      page_.OCRZone(i)->fm = saved_[static_cast<size_t>(i)].second;
    }
  }
  // A copy would restore the zones a second time, at the wrong moment.
  ZoneEngines(const ZoneEngines&) = delete;
  ZoneEngines& operator=(const ZoneEngines&) = delete;

  // Gives every zone that is read the engine of the coming pass.
  void Assign(RECOGNITIONMODULE engine) {
    for (int i = 0; i < page_.OCRZoneCount(); ++i) {
      CZone* zone = page_.OCRZone(i);
      // Graphic zones keep their engine through all the passes.
      if (zone->type == ZT_GRAPHIC) continue;
      zone->rm = zone->fm == FM_NO_OCR ? kNoEngineModule : engine;
    }
  }

 private:
  CPage& page_;
  std::vector<std::pair<RECOGNITIONMODULE, FILLINGMETHOD>> saved_;
};

// Results that end the whole reading. Any other failure costs only the one pass, and the engines
// after it may still deliver.
bool Stops(RECERR result) {
  return result == API_USERABORT_ERR || result == API_FINISHED_ERR || result == API_TIMEOUT_ERR;
}

// The first error of a pass, with the name or value that its engine gave, such as the package of a language
// whose recogniser data is not installed.
struct PassFailure {
  // REC_OK means that nothing has failed yet; StorePassResult fills this once and leaves later
  // failures out.
  RECERR code = REC_OK;
  std::string info;
  SourcePlace place = SourcePlace::Here();
};

// Files a pass result; false ends the passes. A request to stop, or a time-out, becomes the running result.
bool StorePassResult(const char* label, RECERR result, UltoResultSet& set, int slot,
                     std::unique_ptr<CLetterCont> letters, CPage& page, RECERR& running, PassFailure& failure) {
  PurifyLettersNull(label, &page, letters.get());
  if (slot <= UltoResultSet::kSumbrak && letters) DropTallOnes(page, *letters);
  // Noted now because the letters are moved into the set below and the pointer is null afterwards.
  const bool empty = !letters || letters->Empty();
  if (result == REC_OK) {
    if (LetterDump* dump = DumpOf(slot); dump && letters) dump->Write(page, *letters);
    set.Set(slot, std::move(letters));
  } else {
    if (Failed(result) && failure.code == REC_OK) {
      // The thread's record describes this failure only if its last code is the same; otherwise
      // the label has to serve as the information. It is read before SetError files the code again
      // under the label.
      const ErrorRecord& record = ThreadError();
      const bool recorded = record.last == result;
      failure = {result, recorded ? record.info : std::string(label), recorded ? record.place : SourcePlace::Here()};
    }
    SetError(result, label);
    if (Stops(result)) {
      running = result;
      return false;
    }
  }
  // An empty reading counts as a failure too, unless the page is already flagged as recognised. If
  // NoteEngineFailure returns true, the passes end, but running stays as it was and the readings
  // gathered so far can still be used.
  if ((result != REC_OK || (empty && !page.GetMoreFlag(MoreFlag::kRecognised))) && NoteEngineFailure(label))
    return false;
  show_page(label, &page, set.Get(slot), slot);
  return true;
}

// True when the slot's result is there already: read from the tunable's file, or taken from the page.
bool LoadPass(UltoResultSet& set, int slot, const ARRAY_THRESHOLD& tunable, CPage& page) {
  if (!tunable.empty()) {
    // Cleared first, so an unreadable file does not leave the page's own letters posing as the
    // loaded ones. True is returned even then, and the engine is not run.
    set.Set(slot, nullptr);
    auto letters = std::make_unique<CLetterCont>();
    const std::string name =
        ExpandDebugFileName(tunable.text(), page.GetPathName() ? page.GetPathName() : "scanned", page.GetPage());
    if (Failed(OcrReadLcs(*letters, name))) {
      LogError(LogModule::kRecognition, "lcs: cannot read %s", name.c_str());
    } else {
      set.Set(slot, std::move(letters));
    }
    return true;
  }
  return set.Holds(slot);
}

// A vote under the library's vote lock; an exception gives API_EXCEPTION_ERR.
template <class Vote>
RECERR Voted(Vote vote) {
  try {
    // The lock lives inside the try block, so an exception releases it before the handler logs.
    const SectionLock lock(Section::kVoting);
    return vote();
  } catch (...) {
    LogError(LogModule::kRecognition, "OUlto3W::__Recognize exception");
    return API_EXCEPTION_ERR;
  }
}

// The cast is unchecked: the store must hold an OUlto3W under this number.
OUlto3W& ThreeWay() { return static_cast<OUlto3W&>(*ModuleStore().WrapperAt(INFO_ULTO3W)); }

}  // namespace

void show_page(const char* label, const CPage* page, const CLetterCont* letters, int index) {
  // With no bit set this costs one test. The pointers are only printed, so a null page or null
  // letters do no harm here.
  if (!wyst_show_page) return;
  Trace(LogModule::kRecognition, "show_page(%s, page=%p, letcont=%p, ind=%i, callback=%p, params=%p)", label,
        static_cast<const void*>(page), static_cast<const void*>(letters), index, nullptr, nullptr);
}

void PurifyLettersNull(const char* label, const CPage* page, const CLetterCont* letters) {
  // Tests its own bit; show_page then finds the tunable non-zero and writes the line. A null label
  // leaves just the prefix.
  if (!(wyst_show_page & kShowPurify)) return;
  const std::string purify = std::string("Purify ") + (label ? label : "");
  show_page(purify.c_str(), page, letters, 0);
}

// Removes a vertical ruling line that was read as one more character after a number, as when a
// table border follows "25" and gives "251". It needs both a suspicious shape and a ruling line at
// that spot.
void DropTallOnes(const CPage& page, CLetterCont& letters) {
  if (!sts_OcrMgrPostProcFL1) return;
  // True while the letter before i is a digit that does not end its word, so a "1" that opens a
  // new word is not suspected.
  bool afterDigit = false;
  for (int i = 0; i < letters.Count();) {
    const LETTER& letter = letters[i];
    const bool tall = afterDigit && i > 0 &&
                      (letter.code == u')' || letter.code == u'1' || letter.code == u'}' || letter.code == u'j');
    bool onRule = false;
    if (tall && EndsWord(letter)) {
      const LETTER& previous = letters[i - 1];
      // After a digit 20 wide and 30 high, a letter must be at least 61 high and at most 17 wide
      // to qualify.
      if (letter.height > 2 * previous.height && letter.width + 2 < previous.width) {
        const int middle = letter.top + letter.height / 2;
        for (int k = 0; k < page.LineCount() && !onRule; ++k) {
          const RLINE* line = page.Line(k);
          if ((line->flags & (RL_HORIZONTAL | RL_VERTICAL)) != RL_VERTICAL) continue;
          // The line must run through the letter's columns and cross its middle row. Its y values
          // may come in either order, hence the minimum and maximum.
          onRule = line->x1 >= letter.left && line->x1 <= letter.left + letter.width &&
                   std::min(line->y1, line->y2) <= middle && std::max(line->y1, line->y2) >= middle;
        }
      }
    }
    if (onRule) {
      Trace(LogModule::kRecognition, "Dropping large 1");
      letters.DeleteLetter(i);
      // The deleted letter carried the end of the word, which now passes to the digit before it.
      SetLayout(letters[i - 1], POS_WORD_END);
      // The index stays put because the next letter has moved into it. That letter starts a new
      // word, so it does not follow a digit.
      afterDigit = false;
      continue;
    }
    afterDigit = letter.code >= u'0' && letter.code <= u'9' && !EndsWord(letter);
    ++i;
  }
}

// ---- The three-way engine ----

RECERR OCombinedEngine::Unuse() {
  try {
    const std::lock_guard lock(lock_);
    // A resident engine stays loaded, and a second call finds the handle at 0 and does nothing, so
    // the vote is shut down once for each period of use.
    if (!resident_ && handle_ != 0) {
      handle_ = 0;
      const SectionLock vote(Section::kVoting);
      _VoteQuit();
    }
  } catch (...) {
  }
  return REC_OK;
}

OUlto3W::OUlto3W() : OCombinedEngine("Ulto3W_Velmora.dll", INFO_ULTO3W, {FM_PLIXFONT}) {}

// Needs all three engines and stops at the first that cannot be used. The lock is held throughout,
// so two threads cannot both take the step from unused to used.
RECERR OUlto3W::Use() {
  try {
    const std::lock_guard lock(lock_);
    CModuleStore& store = ModuleStore();
    for (OModule* engine : {static_cast<OModule*>(&store.Tindral()), static_cast<OModule*>(&store.Zelto()),
                            static_cast<OModule*>(&store.Core())})
      if (engine->Use() != REC_OK) return API_MODULEMISSING_ERR;
    // The handle is just a flag, 0 or 1, which Unuse clears again.
    if (handle_ == 0) {
      handle_ = 1;
      SetInfo(kCombinedVersion, REC_OK);
    }
    SetInfo(kNoVersion, REC_OK);
    return REC_OK;
  } catch (...) {
    return SetError(API_EXCEPTION_ERR, "OUlto3W::Use");
  }
}

RECERR OUlto3W::PreInit() {
  OModule* twoWay = ModuleStore().WrapperAt(INFO_ULTO2W);
  // This engine counts as present when the two-way one does. The question is asked before the lock
  // is taken, so this engine's lock is not held while others probe their modules.
  const bool present = twoWay && twoWay->PreInit() == REC_OK;
  const std::lock_guard lock(lock_);
  SetInfo(present ? kCombinedVersion : 0, present ? REC_OK : API_MODULEMISSING_ERR);
  return present ? REC_OK : API_MODULEMISSING_ERR;
}

RECERR OUlto3W::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  return i_Recognize(page, letters, trade_off, true);
}

// The flag picks both the set of passes and the time statistic; everything else is common to the
// two engines.
RECERR OUlto3W::i_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off, bool three_way) {
  Trace(LogModule::kRecognition, "i_Recognize");
  const int64_t start = RecGetTime();
  RECERR result = REC_OK;
  {
    // The inner block ends the guard's life before the time is added. __Recognize sets up a second
    // guard, which finds the same zones to read because this one leaves their engines unchanged.
    const ZoneEngines zones(page);
    result = __Recognize(page, letters, trade_off, three_way);
  }
  (three_way ? sts_TimesRecUlto3W : sts_TimesRecUlto2W) += static_cast<int>(RecGetTime() - start);
  return result;
}

// Selects the passes, runs them in a fixed order of Tindral, pre-vote, Zelto, Sumbrak and final
// vote, then hands over the vote or, without one, the best single reading. Problems gather in
// running and failure, which are weighed only at the end.
RECERR OUlto3W::__Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off, bool three_way) {
  // Only an exception recorded while this page is read counts, not one that an earlier call left behind.
  const unsigned errors_before = ThreadError().serial;
  RECERR running = REC_OK;
  int keptPass = 0;
  const int mask = SelectUltoPasses(&keptPass, &page, trade_off, three_way);
  const int order = SelectUltoOrder(page);
  Trace(LogModule::kRecognition, "Act: %x, %x, %d", mask, order, three_way ? 1 : 0);
  FILLINGMETHOD mode = FM_PLIXFONT;
  if (mask & kPassSumbrak) {
    Trace(LogModule::kRecognition, "SUMBRAK enabled");
    if (sts_OcrMgrDetectFillingMethod) {
      // Detection runs only for a page not yet examined; otherwise the stored method is used.
      if (page.GetDetectedFM() == kUnexaminedMethod) {
        Trace(LogModule::kRecognition, "DotTypeDetection");
        int confidence = 0;
        // The result becomes the running one, but go is still true below, so a failed detection
        // does not keep the engines from reading.
        running = DotTypeDetection(page, &mode, &confidence);
        Trace(LogModule::kRecognition, "DotTypeDetection: %x", running);
        // Of the possible methods, only FM_DRAFDOT24 makes a difference further down, in the call
        // of the Sumbrak pass.
        if (mode == FM_DEFAULT) mode = FM_PLIXFONT;
      } else {
        mode = page.GetDetectedFM();
      }
    }
  }
  CModuleStore& store = ModuleStore();
  const Callback callback = GetCallback();
  ZoneEngines zones(page);
  UltoResultSet set;
  set.Init(&page, order);
  set.RankEnabled(mask);
  // Stored letters come before the kept ones, since TakeKeptLetters fills a slot only if it is
  // empty.
  set.TakeStoredLetters(page);
  TakeKeptLetters(set, page);
  void* check = page.GetHCHK();
  // The host hears each engine's reading as the next recognition step.
  int& step = ThreadPassCounter();
  step = 0;

  PassFailure failure;
  bool go = true;
  if (go && (mask & kPassTindral)) {
    // The same pattern serves each engine: a result that is already there is just shown, and
    // otherwise the zones are assigned and the engine runs.
    if (!LoadPass(set, UltoResultSet::kTindral, load_lcs1T, page)) {
      Trace(LogModule::kRecognition, "Tindral selected");
      zones.Assign(RM_PLIXFONT_TND);
      store.Tindral().SetCallback(callback.function, callback.context);
      auto read = std::make_unique<CLetterCont>();
      const RECERR pass = store.Tindral().PureRecognize(page, *read, TO_ACCURATE);
      go = StorePassResult("Tindral", pass, set, UltoResultSet::kTindral, std::move(read), page, running, failure);
    } else {
      show_page("Tindral", &page, set.Get(UltoResultSet::kTindral), UltoResultSet::kTindral);
    }
    ++step;
  }
  // An early vote, possible only when both slots hold letters. Its result gets a slot of its own
  // and can compete in the rankings after it.
  if (go && (mask & kPassPreVote) && set.Holds(UltoResultSet::kOrlet) && set.Holds(UltoResultSet::kTindral)) {
    // Ranks what the set holds at this point, and each PickBest then gives the next best slot.
    // Every pass that picks ranks afresh, because slots may have been filled since.
    set.RankPresent();
    const int first = set.PickBest();
    const int second = set.PickBest();
    auto voted = std::make_unique<CLetterCont>();
    const RECERR pass = Voted([&] { return VoteUltoA(voted.get(), &page, check, set.Get(first), set.Get(second)); });
    go = StorePassResult("Tarnel2OT", pass, set, UltoResultSet::kPreVote, std::move(voted), page, running, failure);
  }
  if (go && (mask & kPassZelto)) {
    if (!LoadPass(set, UltoResultSet::kZelto, load_lcs1Z, page)) {
      zones.Assign(RM_PLIXFONT_ZLT);
      store.Zelto().SetCallback(callback.function, callback.context);
      set.RankPresent();
      // Negative when nothing has been read yet; Zelto then works without a reference.
      const int reference = set.PickBest();
      auto read = std::make_unique<CLetterCont>();
      const RECERR pass = store.Zelto().PureRecognize(page, *read, 0, reference >= 0 ? set.Get(reference) : nullptr);
      go = StorePassResult("Zelto", pass, set, UltoResultSet::kZelto, std::move(read), page, running, failure);
      ++step;
    } else {
      show_page("Zelto", &page, set.Get(UltoResultSet::kZelto), UltoResultSet::kZelto);
    }
  }
  if (go && (mask & kPassSumbrak)) {
    if (!LoadPass(set, UltoResultSet::kSumbrak, load_lcs2, page)) {
      const int64_t start = RecGetTime();
      zones.Assign(RM_PLIXFONT_ZEM);
      const CLetterCont* first = nullptr;
      const CLetterCont* second = nullptr;
      // Unless the mask forbids it, the engine gets the best earlier reading to work with, and a
      // second one only if the mask asks for both. Either may be null.
      if (!(mask & kPassNoSV)) {
        set.RankPresent();
        const int best = set.PickBest();
        first = best >= 0 ? set.Get(best) : nullptr;
        if (mask & kPassPreTarnelBoth) {
          const int next = set.PickBest();
          second = next >= 0 ? set.Get(next) : nullptr;
        }
      }
      store.Core().SetCallback(callback.function, callback.context);
      auto read = std::make_unique<CLetterCont>();
      // The engine is told that it reads as a second pass in place of the trade-off, which it reads whole
      // otherwise.
      const RMTRADEOFF second_pass = mask & kPassPass2 ? kCoreSecondPass : TO_ACCURATE;
      const RECERR pass = store.Core().RecognizeInstance(page, *read, second_pass, mode == FM_DRAFDOT24, first, second);
      ReportTime(Info_RecShapeTime, RecGetTime() - start);
      go = StorePassResult("Sumbrak", pass, set, UltoResultSet::kSumbrak, std::move(read), page, running, failure);
    } else {
      show_page("Sumbrak", &page, set.Get(UltoResultSet::kSumbrak), UltoResultSet::kSumbrak);
    }
    ++step;
  }
  // Three readings go to VoteUltoB and two to VoteUltoA, even if three were asked for. With fewer
  // there is no vote, and the best single reading is taken below.
  if (go && (mask & (kPassTarnel | kPassTarnel3))) {
    set.RankPresent();
    const int a = set.PickBest();
    const int b = set.PickBest();
    const int c = (mask & kPassTarnel3) ? set.PickBest() : -1;
    if (a >= 0 && b >= 0 && c >= 0) {
      if (!LoadPass(set, UltoResultSet::kFinal, load_lcs3, page)) {
        const int64_t start = RecGetTime();
        auto voted = std::make_unique<CLetterCont>();
        const RECERR pass =
            Voted([&] { return VoteUltoB(voted.get(), &page, check, set.Get(a), set.Get(b), set.Get(c)); });
        sts_TimesRecTarnel += static_cast<int>(RecGetTime() - start);
        // The answer is ignored because no pass follows; a stop or a time-out still arrives
        // through running.
        StorePassResult("Tarnel3", pass, set, UltoResultSet::kFinal, std::move(voted), page, running, failure);
      } else {
        show_page("Tarnel3", &page, set.Get(UltoResultSet::kFinal), UltoResultSet::kFinal);
      }
    } else if (a >= 0 && b >= 0) {
      if (!LoadPass(set, UltoResultSet::kFinal, load_lcs3, page)) {
        const int64_t start = RecGetTime();
        auto voted = std::make_unique<CLetterCont>();
        const RECERR pass = Voted([&] { return VoteUltoA(voted.get(), &page, check, set.Get(a), set.Get(b)); });
        sts_TimesRecTarnel += static_cast<int>(RecGetTime() - start);
        StorePassResult("Tarnel2", pass, set, UltoResultSet::kFinal, std::move(voted), page, running, failure);
      } else {
        show_page("Tarnel2", &page, set.Get(UltoResultSet::kFinal), UltoResultSet::kFinal);
      }
    }
  }

  // After an abort by the user no letters are handed over, not even finished ones. The guard still
  // restores the zones. A time-out does not leave here, so what was read by then is delivered.
  if (running == API_USERABORT_ERR) return running;
  int final = UltoResultSet::kFinal;
  // No vote took place or it failed. If only Zelto delivered, for example, its reading becomes the
  // result; if nothing did, final is negative.
  if (!set.Holds(final)) {
    set.RankPresent();
    set.Set(UltoResultSet::kFinal, nullptr);
    final = set.PickBest();
  }
  if (final >= 0 && set.Holds(final)) {
    const ErrorRecord& record = ThreadError();
    // The serial number tells a new record from an old one. Both codes are compared because a
    // later error may have covered the exception.
    const bool exception_recorded =
        record.serial != errors_before && (record.last == API_EXCEPTION_ERR || record.latest == API_EXCEPTION_ERR);
    // Letters exist although something threw, so the caller gets a warning in place of success or
    // of the exception's code. Other failures keep their own code.
    if ((!Failed(running) || running == API_EXCEPTION_ERR) && (running == API_EXCEPTION_ERR || exception_recorded))
      running = SetError(API_ERRORSHAPPENED_WARN);
    std::unique_ptr<CLetterCont> result = set.Take(final);
    PurifyLettersNull("Ulto3", &page, result.get());
    // Copied before the move below empties the result. Without this the page would keep no letters
    // for its next reading.
    if (!Failed(running) && keptPass != kPassNone) {
      KeptPassLetters& kept = PageKeptLetters(page);
      kept.letters.CopyFrom(*result);
      kept.pass = keptPass;
    }
    letters.MoveFromAndMerge(*result);
  } else if (!Failed(running) && failure.code != REC_OK) {
    // Without any letters, the page would read as blank although an engine could not read it.
    running = SetError(failure.code, failure.info, failure.place);
  }
  set.Clear();
  return running;
}

// ---- The two-way engine ----

OUlto2W::OUlto2W() : OCombinedEngine("Ulto2W_Velmora.dll", INFO_ULTO2W, {FM_PLIXFONT}) {}

RECERR OUlto2W::Use() {
  try {
    const std::lock_guard lock(lock_);
    (void)ThreeWay().Use();  // what the two-way engine lacks shows as letters that a pass cannot give
    if (handle_ == 0) handle_ = 1;
    SetInfo(kCombinedVersion, REC_OK);
    return REC_OK;
  } catch (...) {
    return SetError(API_EXCEPTION_ERR, "OUlto2W::Use");
  }
}

// Tries every engine even after a failure, so the trace names each one that is missing.
RECERR OUlto2W::PreInit() {
  CModuleStore& store = ModuleStore();
  int present = 0;
  const struct {
    OModule* engine;
    const char* format;
  } engines[] = {{&store.Tindral(), "TND::PreInit error: %d"},
                 {&store.Zelto(), "ZLT::PreInit error: %d"},
                 {&store.Core(), "ZEM::PreInit error: %d"}};
  for (const auto& [engine, format] : engines) {
    const RECERR code = engine->PreInit();
    if (code == REC_OK) {
      ++present;
    } else {
      Trace(LogModule::kRecognition, format, static_cast<int>(code));
    }
  }
  // Any two of the three will do, since a vote needs two readings. The three-way PreInit relies on
  // this answer as well.
  const bool enough = present >= 2;
  const std::lock_guard lock(lock_);
  SetInfo(enough ? kCombinedVersion : 0, enough ? REC_OK : API_MODULEMISSING_ERR);
  return enough ? REC_OK : API_MODULEMISSING_ERR;
}

RECERR OUlto2W::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  Trace(LogModule::kRecognition, "OUlto2W::_Recognize");
  OUlto3W& threeWay = ThreeWay();
  const Callback callback = GetCallback();
  // The passes run inside the other object and ask that one for its callback, so the host's
  // callback has to be handed on first.
  threeWay.SetCallback(callback.function, callback.context);
  return threeWay.i_Recognize(page, letters, trade_off, false);
}

}  // namespace velmora
