#include "recognition/recognize.h"

#include <velmora/page_source.h>
#include <velmora/zoning.h>

#include <algorithm>

#include "core/settings/keys/mrc.h"
#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "engine/engine_times.h"
#include "engine/spell_setup.h"
#include "engine/zoning_services.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/characters/page_languages.h"
#include "page/characters/page_scripts.h"
#include "page/letters/letter_store.h"
#include "page/page_flags.h"
#include "page/zones/zone.h"
#include "recognition/dumps.h"
#include "recognition/pdf_text/pdf_text_road.h"
#include "recognition/post/display_order.h"
#include "recognition/post/post_process.h"
#include "recognition/post/text_protection.h"
#include "recognition/results.h"
#include "recognition/run/vertical_zones.h"
#include "recognition/run/zone_run.h"
#include "recognition/run/zone_setup.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

constexpr int kAll = -1;

CEnumSetting sts_ZoningMode("Kernel.OcrMgr.Recognize.ZoningMode", STS_BITS, 0,
                            {{"No_Ex_Locate", 0},
                             {"LZX_PLIXFONT", LOCATE_PRINT},
                             {"LZX_HANDPRINT", LOCATE_HANDWRITING},
                             {"LZX_BARCODE", LOCATE_BARCODES}});
CIntSetting sts_MaxPrivateBytes("Kernel.Statistics.Memory.Max.PrivateBytes",
                                STS_READONLY | STS_TRANSIENT | STS_RESOURCE, 0);

STATISTIC CollectionStatistics() {
  STATISTIC statistics{};
  kRecGetStatistics(RmGetSID(), &statistics);
  return statistics;
}

void DeleteLinesAndFrames(CPage& page) {
  page.DeleteLine(kAll);
  page.DeleteFrame(kAll);
}

bool IsWhollyIgnored(CPage& page) {
  if (page.UserZoneCount() != 1) return false;
  const CZone& zone = *page.UserZone(0);
  if (zone.type != ZT_IGNORE || zone.RectCount() != 1) return false;
  const CImage* image = page.CreateImage(II_BW);
  return image && zone.rect == image->Bounds();
}

// Anything but REC_OK ends the recognition.
RECERR ProvideZones(CPage& page, STATISTIC& statistics) {
  if (page.Has(PageFlag::kUserZonesEdited)) {
    page.FreeOCRZoneBuffer();
    page.SetPageFlag(PageFlag::kUserZonesEdited, false);
    ZeltoFreePageData(page);
  }
  if (page.OCRZoneCount() > 0) return REC_OK;

  DeleteLinesAndFrames(page);
  if (CopyUserZonesToOCRZones(page, true)) return REC_OK;
  if (IsWhollyIgnored(page)) {
    page.GetLetters().Free();
    return SetError(NO_TXT_WARN);
  }
  const int sid = RmGetSID();
  const RECERR result = sts_ZoningMode ? kRecLocateZonesEx(sid, &page, sts_ZoningMode) : kRecLocateZones(sid, &page);
  // A page taken from its text layer can be without text and still go on: its hidden layer may bring some.
  const bool text_layer_page = page.GetPreprocFlags(Preproc::kNoPixels) != 0;
  if (result == REC_OK || result == ZONE_TEMPLATE_WARN || (result == NO_TXT_WARN && text_layer_page)) {
    statistics.iDecompTime = CollectionStatistics().iDecompTime;
    return REC_OK;
  }
  if (result == API_HARDTIMEOUT_ERR) return result;  // the page is still its worker's

  FreeRecognitionData(page, false);
  if (result == API_USERABORT_ERR) DeleteLinesAndFrames(page);
  StraightenPageLines(page);
  return result;
}

// The roads without the engines report the collection's statistics as they stood before the page's zones were
// located, with the page's letters counted in.
void CountWithoutEngines(const CPage& page, const STATISTIC& before, STATISTIC& statistics) {
  statistics = before;
  statistics.iChrNumber += page.GetLetters().Count();
}

RECERR TakeStoredLetters(CPage& page, const STATISTIC& before, STATISTIC& statistics) {
  const RECERR result = page.GetStoredLetters(&page.GetLetters(), LTS_FINAL);
  if (Failed(result)) {
    NoteEngineFailure("User Stored Final");
    return result;
  }
  DumpResult(page);
  CountWithoutEngines(page, before, statistics);
  return result;
}

RECERR SetUp(CPage& page) {
  const TimedStep timed(sts_TimesRecognizeInit);
  {
    const TimedStep zones(sts_TimesRecognizeInitZones);
    SetUpZoneCharSets(page);
    SetUpZones(page);
  }
  // A page taken from its text layer is checked against the dictionaries only by the full post-processing.
  const bool text_layer_page = page.GetPreprocFlags(Preproc::kNoPixels) != 0;
  if (text_layer_page && IsFullPostProcDisabled()) return REC_OK;
  const TimedStep languages(sts_TimesRecognizeInitLang);
  const RECERR result = SetUpSpell(page);
  if (result != REC_OK) NoteEngineFailure("SetUpSpell-error");
  return result;
}

bool HasUnreadableForm(const CPage& page) {
  if (sts_bEnableFormZonesWithNonLatinLang) return false;
  if (GetPageAsianKind(page) == AsianKind::kNone && !IsArabicPage(page)) return false;
  return std::ranges::any_of(page.OCRZones(), [](const auto& zone) { return zone->type == ZT_FORM; });
}

RECERR ReadPage(CPage& page, STATISTIC& statistics) {
  const RECERR level = OcrMainRecognize(page, statistics);
  if (Failed(level) || !HasVerticalZones(page)) return level;
  const RECERR turned = RecognizeVerticalZones(page, statistics);
  if (level == NO_TXT_WARN && turned == REC_OK) return REC_OK;  // all of its text is turned
  return turned == REC_OK || turned == BAR_NOTFOUND_WARN || turned == NO_TXT_WARN ? level : turned;
}

// A PDF page can add its hidden text layer to what was recognised. Its failure replaces a success; a page that
// found no text has text once the hidden layer brought letters.
RECERR WithHiddenText(CPage& page, RECERR result) {
  if (Failed(result) || !MergesHiddenText(page)) return result;
  const RECERR hidden = MergeHiddenText(page);
  if (Failed(hidden)) return hidden;
  return result == NO_TXT_WARN && !page.GetLetters().Empty() ? REC_OK : result;
}

RECERR Finish(CPage& page, RECERR result) {
  FixBiDiLines(page);
  DropDirectionMarks(page);
  result = Combined(result, ApplyTextProtection(page));
  MarkLineStartBullets(page);
  if (Failed(result)) {
    DeleteLinesAndFrames(page);
    ZeltoFreePageData(page);
    Trace(LogModule::kRecognition, "Partial result nLetters: %d", page.GetLetters().Count());
  } else {
    DumpResult(page);
    DumpFinalZones(page);
    page.InitTxtRects();
    Trace(LogModule::kRecognition, "nLetters: %d", page.GetLetters().Count());
  }
  if (!sts_OcrMgrImagesKeepOcrImage) page.DropImage(II_OCR);
  return SetError(result);
}

}  // namespace

RECERR OcrRecognize(CPage& page, STATISTIC& statistics) {
  statistics = {};
  page.SetPdfGraphicsMode();
  if (const RECERR result = FillPageLanguage(page, LanguageLevel::kRecognition, false)) return result;
  const STATISTIC before = CollectionStatistics();
  if (const RECERR result = ProvideZones(page, statistics)) return result;
  if (page.HasStoredLetters(LTS_FINAL)) return TakeStoredLetters(page, before, statistics);

  if (const RECERR result = SetUp(page)) return result;
  if (HasUnreadableForm(page)) {
    page.FreeOCRZoneBuffer();
    return SetErrorEx(API_NOTSUPPORTED_ERR, ZT_FORM);
  }
  if (TakesPdfTextRoad(page)) {
    const RECERR result = RecognizePdfText(page);
    CountWithoutEngines(page, before, statistics);
    return SetError(result);
  }

  const RECERR result = ReadPage(page, statistics);
  if (result == API_HARDTIMEOUT_ERR) return result;  // a worker that was given up still has the page
  return Finish(page, WithHiddenText(page, result));
}

RECERR FreeRecognitionData(CPage& page, bool after_timeout) {
  if (after_timeout) return REC_OK;  // the worker may still be using all of it, which goes with the page
  page.GetLetters().Free();
  if (!sts_bMRCEnableKeepZeltodata) ZeltoFreePageData(page);
  return REC_OK;
}

}  // namespace velmora
