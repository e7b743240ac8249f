#include "recognition/run/zone_run.h"

#include <velmora/zoning.h>

#include <memory>
#include <optional>

#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "engine/worker.h"
#include "engine/zoning_services.h"
#include "image/image.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/combined/pass_choice.h"
#include "recognition/dumps.h"
#include "recognition/post/post_process.h"
#include "recognition/results.h"
#include "recognition/run/cell_split.h"
#include "recognition/run/passes.h"
#include "recognition/run/zone_setup.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

INT_THRESHOLD stop_at_beginning_postproc("_stop_at_beginning_postproc", 0);

// Marks a page that has been post-processed, which uses up the Zelto engine's zoning data.
struct PostProcessed {};

RECERR MakeOcrImage(CPage& page) {
  const TimedStep timed(sts_TimesRecognizeParseZones);
  return page.CreateOCRImg() ? REC_OK : LastError();
}

// On the fast road a textual PDF page that is to keep its text layer is read by no engine: the post-processing takes
// its text from the layer, over the black-and-white image as it stands.
bool KeepsTextLayerAlone(const CPage& page) {
  const bool fast = RecognitionTradeOff() == TO_FAST || PdfTradeOff() == TO_FAST;
  return fast && sts_PdfRecMode == kPdfAlwaysGetText && page.isTextualPdf();
}

RECERR ShowBlackAndWhiteAsOcrImage(CPage& page) {
  CImage* black_and_white = page.CreateImage(II_BW);
  if (!black_and_white || !page.Attach(II_OCR, black_and_white)) return LastError();
  DumpEngineInput(page);
  return REC_OK;
}

RECERR ReadZones(CPage& page, STATISTIC& statistics) {
  RETURN_IF_FAILED(MakeOcrImage(page));
  std::optional<CellSplit> split;
  if (CellSplit::IsWanted(page)) {
    split.emplace(page);
    RETURN_IF_FAILED(MakeOcrImage(page));
  }
  DumpEngineInput(page);

  const TimedStep timed(sts_TimesRecognizeRec);
  ThreadPassCounter() = 0;
  const RECERR result = _OcrRecognize(page, statistics, page.GetLetters());
  if (split) split->MapBack(page.GetLetters());
  return result;
}

}  // namespace

RECERR OcrMainRecognize(CPage& page, STATISTIC& statistics) {
  sts_OcrMgrPages += 1;
  const auto counted = std::make_shared<STATISTIC>(statistics);
  const RECERR result =
      RunOcrJob(JobKind::kRecognition, page, [&page, counted] { return OcrRecognizeHorizontal(page, *counted); });
  if (result != API_HARDTIMEOUT_ERR) statistics = *counted;
  Trace(LogModule::kRecognition, "OcrMainRecognize return: 0x%x", result);
  return result;
}

RECERR OcrRecognizeHorizontal(CPage& page, STATISTIC& statistics) {
  page.GetLetters().Free();
  if (page.FindRecord<PostProcessed>()) {
    ZeltoFreePageData(page);
    page.DropRecord<PostProcessed>();
  }
  if (page.OCRZoneCount() == 0 && !CopyUserZonesToOCRZones(page, true)) {
    const RECERR located = kRecLocateZones(RmGetSID(), &page);
    if (located != REC_OK && located != ZONE_TEMPLATE_WARN) return located;
  }

  page.SelectZonesForRec();
  const ScopeExit restore([&] { page.RestoreZonesAfterRec(); });
  int merges = 0;
  const bool mostly_text = KeepsMostlyPdfText(page);
  const bool text_layer_alone = KeepsTextLayerAlone(page);
  for (;;) {
    const RECERR read = text_layer_alone ? ShowBlackAndWhiteAsOcrImage(page) : ReadZones(page, statistics);
    if (read == NO_TXT_WARN || EndsRecognition(read) || stop_at_beginning_postproc) return SetError(read);
    const TimedStep timed(sts_TimesRecognizePostProc);
    bool restart = false;
    const RECERR finished =
        Contained("OcrRecognizeHorizontal", [&] { return OcrMainPostprocess(page, &restart, &merges, mostly_text); });
    page.GetRecord<PostProcessed>();
    const RECERR result = Combined(read, finished);
    if (!ReadsAgain(restart, result)) return SetError(result);
    Trace(LogModule::kRecognition, "start_reckell");
  }
}

bool ReadsAgain(bool restart, RECERR result) {
  if (restart && result == API_FINISHED_ERR) {
    Trace(LogModule::kRecognition, "start_reckell not done due to API_PROCESS_FINISH");
  }
  return restart && result != API_FINISHED_ERR;
}

}  // namespace velmora
