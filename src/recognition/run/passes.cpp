/*
 * Collects the engine numbers stored in the OCR zones into a set and runs those engines one after
 * another in the order of a fixed table. Each pass fills a letter store of its own, and the stores
 * are merged into the caller's letters once the loop has ended, by success or by error. The full
 * reading then takes its statistics from the merged letters. The trial reading goes past the
 * selection, straight to one engine, and can be run as a job under a time limit.
 */
#include "recognition/run/passes.h"

#include <array>
#include <bitset>
#include <memory>

#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "engine/engine_choice.h"
#include "engine/module_store.h"
#include "engine/worker.h"
#include "engine/wrappers/core.h"
#include "engine/wrappers/tindral.h"
#include "engine/zoning_services.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "recognition/dumps.h"
#include "recognition/results.h"
#include "support/settings/collection.h"

namespace velmora {

INT_THRESHOLD ocrpurerec_calls_zem("ocrpurerec_calls_zem", 0);

namespace {

LetterDump asian_dump("_save_lcsA", "_save_txtA");

struct Pass {
  RECOGNITIONMODULE engine;
  const char* name;
};
// The order here is the order of the passes, and the error of an earlier one keeps the later ones
// from running. A selected engine without an entry is not run.
constexpr Pass kPasses[] = {{RM_PLIXFONT_ULTO3W, "Ulto3W"},
                            {RM_PLIXFONT_ULTO2W, "Ulto2W"},
                            {RM_PLIXFONT_TND, "Tindral"},
                            {RM_PLIXFONT_ZLT, "Zelto"},
                            {RM_PLIXFONT_ZEM, "Core"},
                            {RM_BAR, "Bar"},
                            {RM_OMR, "OMR"},
                            {RM_YOD, "ICR2"},
                            {RM_ASIAN, "Asian"},
                            {RM_ARABIC, "Arabic"}};

std::bitset<RM_SIZE> SelectEngines(const CPage& page) {
  std::bitset<RM_SIZE> selected;
  for (const auto& zone : page.OCRZones()) {
    const bool is_read = zone->type != ZT_GRAPHIC && zone->type != ZT_LEFTTEXT && zone->type != ZT_RIGHTTEXT;
    // The range test must come before set(), since std::bitset::set throws for a position outside
    // the set.
    if (is_read && zone->fm != FM_NO_OCR && zone->rm >= 0 && zone->rm < RM_SIZE) selected.set(zone->rm);
  }
  // A combined engine reads the zones of those that it contains.
  if (selected[RM_PLIXFONT_ULTO3W] || selected[RM_PLIXFONT_ULTO2W]) selected.reset(RM_PLIXFONT_ZLT);
  // Zones that name Ulto3W, Ulto2W and Zelto thus lead to a single pass, by Ulto3W.
  if (selected[RM_PLIXFONT_ULTO3W]) selected.reset(RM_PLIXFONT_ULTO2W);
  return selected;
}

RECERR WithEngine(OModule* engine, FunctionRef<RECERR(RMTRADEOFF)> read) {
  if (!engine || !IsModuleAvailable(engine->Slot())) return API_MODULEMISSING_ERR;
  const int64_t start = RecGetTime();
  const ModuleUse use(*engine);
  // Added before the result is looked at, so the time of a start that failed counts too.
  sts_TimesRecInit += static_cast<int>(RecGetTime() - start);
  if (!use) return use.Result();
  const SessionRecord* session = SessionData(RmGetSID());
  engine->SetCallback(ThreadProgress, session ? session->progress_context : nullptr);
  return read(RecognitionTradeOff());
}

}  // namespace

RECERR OcrPasses(CPage& page, CLetterCont& letters) {
  const std::bitset<RM_SIZE> selected = SelectEngines(page);
  if (selected.none()) return NO_TXT_WARN;

  // Indexed by engine number, with a place for each value below RM_SIZE, so the merge needs no
  // note of which passes ran.
  std::array<CLetterCont, RM_SIZE> stores;
  RECERR result = REC_OK;
  for (const Pass& pass : kPasses) {
    if (!selected[pass.engine]) continue;
    Trace(LogModule::kRecognition, "selected: %d", pass.engine);
    CLetterCont& store = stores[pass.engine];
    OModule* engine = ModuleStore().WrapperOf(pass.engine);
    const RECERR read =
        WithEngine(engine, [&](RMTRADEOFF trade_off) { return engine->Recognize(page, store, trade_off); });
    result = Combined(result, SetError(read));
    if (Failed(read)) {
      LogError(LogModule::kApi, "%s recognition error", pass.name);
      // Leaves the loop, not the function: the merge below still takes the letters of the earlier
      // passes and what this one had stored.
      break;
    }
    if (pass.engine == RM_ASIAN || pass.engine == RM_ARABIC) asian_dump.Write(page, store);
  }
  letters.MoveFromAndMerge(stores);
  return result;
}

RECERR _OcrRecognize(CPage& page, STATISTIC& statistics, CLetterCont& letters) {
  const int64_t start = RecGetTime();
  RECERR result = Contained("_OcrRecognize", [&] {
    const RECERR read = OcrPasses(page, letters);
    page.RepaireOCRSpcTop(&letters);
    return read;
  });
  // A reading that was finished early counts as an abort if it brought no letters; with letters
  // the code stays as it is.
  if (result == API_FINISHED_ERR && letters.Empty()) result = API_USERABORT_ERR;

  // The counts are assigned, not added, so a caller that sums several readings must pass a fresh
  // STATISTIC to each.
  statistics.iChrNumber = letters.Count();
  statistics.iWordNumber = statistics.iChrRejected = 0;
  for (LETTER& letter : letters) {
    if (const CZone* zone = page.OCRZone(letter.zone)) SetFillingMethodId(letter, zone->fm);
    statistics.iWordNumber += EndsWord(letter);
    statistics.iChrRejected += IsRejected(letter);
  }
  statistics.iRecognitionTime = static_cast<int>(RecGetTime() - start);
  return SetError(result);
}

RECERR _OcrPureRecognizeTnd(CPage& page, CLetterCont& letters) {
  if (!IsModuleAvailable(INFO_TND)) return SetError(API_MODULEMISSING_ERR);
  if (ocrpurerec_calls_zem) {
    OCore& core = ModuleStore().Core();
    return SetError(WithEngine(&core, [&](RMTRADEOFF trade_off) { return core.Recognize(page, letters, trade_off); }));
  }
  OTindral& tindral = ModuleStore().Tindral();
  return SetError(
      WithEngine(&tindral, [&](RMTRADEOFF trade_off) { return tindral.PureRecognize(page, letters, trade_off); }));
}

RECERR OcrPureRecognizeTnd(CPage& page, CLetterCont& letters) {
  // The job shares ownership of this store, because after a hard time-out it may still be writing
  // there when this function has returned. For the same reason the letters are not taken over in
  // that case.
  const auto read = std::make_shared<CLetterCont>();
  const RECERR result =
      RunOcrJob(JobKind::kTindralOnly, page, [&page, read] { return _OcrPureRecognizeTnd(page, *read); });
  if (result != API_HARDTIMEOUT_ERR) letters.MoveFrom(*read);
  return result;
}

}  // namespace velmora
