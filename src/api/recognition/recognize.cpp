/*
 * Runs recognition on one page, optionally writes the result as a document, and records counts and
 * time for the session. The work sits in the UTF-8 call; the A and W forms forward to it.
 * Recognition, resolution restore, conversion and statistics follow in that order, and a failed
 * recognition still reaches the statistics. The remaining calls free a page's recognition data or
 * reset the time statistics.
 */
#include "recognition/recognize.h"

#include <velmora/output.h>
#include <velmora/recognition.h>

#include <mutex>

#include "api/page_call.h"
#include "core/settings/dump.h"
#include "core/settings/keys/image.h"
#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "recognition/results.h"
#include "support/settings/collection.h"
#include "support/settings/statistics.h"
#include "support/text.h"

using namespace velmora;

namespace {

// Assigns rather than adds, so each run replaces the figures of the one before. The static mutex
// keeps two finishing recognitions from mixing their four values. With no session record nothing
// is kept, and no error is raised.
void KeepStatistics(const STATISTIC& counted, int milliseconds) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  SessionRecord* session = SessionData(RmGetSID());
  if (!session) return;
  Statistic(*session, &STATISTIC::iChrNumber) = counted.iChrNumber;
  Statistic(*session, &STATISTIC::iWordNumber) = counted.iWordNumber;
  Statistic(*session, &STATISTIC::iChrRejected) = counted.iChrRejected;
  Statistic(*session, &STATISTIC::iRecognitionTime) = milliseconds;
}

}  // namespace

RECERR kRecRecognizeU8(int sid, HPAGE hPage, const char* pFilename) {
  return ApiCall(sid, "sid=%i, hPage=%p, pFilename=%s", sid, hPage, pFilename)
      .NeedsCollection()
      .WithPage(hPage, [&](CPage& page) {
        DumpAllSettings("recognize");
        const TimedStep timed(sts_TimesRecognize);
        STATISTIC counted{};
        // The code is held in a variable instead of returned at once, because the steps below also
        // apply to a failed recognition.
        RECERR result = ApiCall::Guarded("kRecRecognizeU8", [&] { return OcrRecognize(page, counted); });
        // Done before the conversion, so the document is written with the original DPI back on the
        // page. After a hard timeout the page is left as it is.
        if (sts_ImgResolutionRestore && page.Has(PageFlag::kResolutionChanged) && result != API_HARDTIMEOUT_ERR) {
          page.SetImgResolution(page.GetOriginalDPI(), false);
        }
        // A result that does not end recognition, though it may not be REC_OK, still gets its
        // document, and the two codes are merged. The character total grows here, unlike the
        // per-run statistics.
        if (!EndsRecognition(result)) {
          if (pFilename) result = Combined(result, kRecConvert2DTXTU8(sid, &hPage, 1, pFilename));
          sts_RecChars += counted.iChrNumber;
        }
        // The timer is read after the conversion, so the recorded time includes writing the
        // document.
        KeepStatistics(counted, timed.Elapsed());
        return result;
      });
}

RECERR kRecRecognizeA(int sid, HPAGE hPage, const char* pFilename) { return kRecRecognizeU8(sid, hPage, pFilename); }

RECERR kRecRecognizeW(int sid, HPAGE hPage, const WCHAR* pFilename) {
  return kRecRecognizeU8(sid, hPage, Utf8Str(pFilename));
}

RECERR kRecFreeRecognitionData(HPAGE hPage) {
  return ApiCall("hPage=%p", hPage).WithPage(hPage, [](CPage& page) { return FreeRecognitionData(page, false); });
}

RECERR kRecFreeRecognitionDataEx(HPAGE hPage, INTBOOL timeout) {
  return ApiCall("hPage=%p, timeout=%d", hPage, timeout).WithPage(hPage, [&](CPage& page) {
    return FreeRecognitionData(page, timeout);
  });
}

RECERR kRecCleanTimeSts() { return ApiCall("").Run(CleanTimeSts); }
